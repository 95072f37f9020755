/*
 * Keeps one catalogue of the updater's texts, filled with the default English texts on first use;
 * loading a language acts on that same catalogue, which every later lookup reads.
 */
#include "updater/run/UpdaterTexts.h"

#include "core/app/DataLocations.h"
#include "core/texts/Catalogue.h"

namespace {
Catalogue& texts()
{
    // Built on the first call only; a function-local static is initialised once, even with
    // concurrent callers.
    static Catalogue catalogue = [] {
        Catalogue c;
        c.Fill_Default_Texts();
        return c;
    }();
    return catalogue;
}
} // namespace

const Catalogue& updaterTexts() { return texts(); }

QString updaterText(int entry) { return texts().text(entry); }

Status loadUpdaterLanguage(const QString& programFolder, const QString& language)
{
    const DataLocations where = DataLocations::forProgramFolder(programFolder);
    QStringList folders{where.languageFolder()};
    if (!where.sharedLanguageFolder().isEmpty())
        folders << where.sharedLanguageFolder();
    // Load_Language may change the name it is given, so it gets a copy and `language` stays
    // untouched.
    QString name = language;
    return texts().Load_Language(folders, name);
}
