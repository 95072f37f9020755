/*
 * Lists what a language file really sets by applying it to a fresh built-in catalogue and then
 * writing one line for each entry it changed, in index order.
 */
#include "core/texts/LanguageListing.h"

#include "core/texts/Catalogue.h"
#include "core/texts/LanguageLine.h"

#include <algorithm>

Status listLanguageFile(const QString& fileName, QString& listing)
{
    Catalogue catalogue;
    catalogue.Fill_Default_Texts();
    QList<int> indexes;
    const Status status = catalogue.Load_Language_File(fileName, &indexes);
    if (!status)
        return status;
    std::sort(indexes.begin(), indexes.end());
    // An index the file sets twice is listed once, with the text the later line left in the
    // catalogue.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    listing.clear();
    for (int index : indexes)
        listing += languageLine(index, catalogue.text(index)) + QLatin1Char('\n');
    return Status::Ok();
}
