// A language file as the catalogue loads it (any encoding the decoder
// guesses), the entries it sets filled in as messages are, and each entry
// written back as a line that sets exactly its text.
#include "FuzzCheck.h"
#include "ScratchFolder.h"

#include "core/texts/Catalogue.h"
#include "core/texts/LanguageLine.h"
#include "core/texts/TextDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder folder;
    static const Catalogue builtIn = [] {
        Catalogue c;
        c.Fill_Default_Texts();
        return c;
    }();
    Catalogue catalogue = builtIn;
    QList<int> set;
    fuzzCheck(bool(catalogue.Load_Language_File(folder.write("t.lng", data, size), &set)),
              "a written file cannot be read");
    fuzzCheck(catalogue.size() == builtIn.size(), "a language file changed the catalogue's size");
    for (int index : set) {
        fuzzCheck(catalogue.isReplaceable(index), "a language file set a fixed entry");
        // Messages fill more or fewer numbers than the translated text has "%d".
        (void)catalogue.format(CheckFailure{index, {-1, 0, 4294967296LL, 7}});
    }

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const LanguageEntry& entry : parseLanguageText(decodeTextFile(bytes), Catalogue::kSize)) {
        const std::optional<LanguageEntry> back = parseLanguageLine(languageLine(entry.index, entry.text),
                                                                    Catalogue::kSize);
        fuzzCheck(back && *back == entry, "a written language line reads back another text");
    }
    return 0;
}
