#include "core/texts/BuiltinTexts.h"

#include "core/texts/Catalogue.h"
#include "core/texts/LanguageLine.h"
#include "core/texts/TextDecoding.h"

#include <QFile>

// The English texts are kept in one language file compiled into the program;
// the same file is shipped as LANGUAGE/English.lng for translators.
QStringList builtinEnglishTexts()
{
    static const QStringList texts = [] {
        QStringList list(Catalogue::kSize, QStringLiteral(" "));
        QFile file(QStringLiteral(":/resources/texts/English.lng"));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("built-in English texts are missing");
            return list;
        }
        // Entries from 5500 on are only ever set from here, so no bound below the size.
        for (const LanguageEntry& entry : parseLanguageText(decodeTextFile(file.readAll()), Catalogue::kSize))
            list[entry.index] = entry.text;
        return list;
    }();
    return texts;
}
