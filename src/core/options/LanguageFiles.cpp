/*
 * Lists the ".lng" files of one or several folders, picks a language's flag bitmap and turns a
 * file name back into a language name. Listings are filtered on the file system, rechecked per
 * entry and sorted without regard to case.
 */
#include "core/options/LanguageFiles.h"

#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
void sortWithoutCase(QStringList& names)
{
    // Stable, so names equal without regard to case keep the order they were listed in.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}
} // namespace

QStringList listLanguageFiles(const QString& languagePath)
{
    QDir dir(languagePath);
    dir.setNameFilters({QStringLiteral("*.lng")});
    // On a case-sensitive system the loader opens "<name>.lng", so "X.LNG" is no language file there.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::Readable;
#ifndef Q_OS_WIN
    filters |= QDir::CaseSensitive;
#endif
    dir.setFilter(filters);
    QStringList names;
    for (const QFileInfo& info : dir.entryInfoList()) {
        // Checked again per entry so that only entries that are files and readable make it into
        // the list.
        if (info.isFile() && info.isReadable())
            names << info.fileName();
    }
    sortWithoutCase(names);
    return names;
}

QStringList listLanguageFiles(const QStringList& languagePaths)
{
    QStringList names;
    for (const QString& folder : languagePaths)
        for (const QString& name : listLanguageFiles(folder))
            if (!names.contains(name))
                names << name;
    sortWithoutCase(names);
    return names;
}

QString languageFlagFile(const QStringList& languagePaths, const QString& language)
{
    // The language's own flag is sought in every folder before the default one in any: with
    // folders A (DefaultFlag.bmp) and B (Italiano.bmp), Italiano gets B's file.
    for (const QString& name : {language + QStringLiteral(".bmp"), ProjectLayout::defaultFlagFileName()})
        for (const QString& folder : languagePaths)
            if (const QString file = joinPath(folder, name); QFileInfo(file).isFile())
                return file;
    return QString();
}

// Cuts the last four characters unchecked: "Italiano.lng" gives "Italiano"; a name shorter than
// four comes back whole, as left() with a negative count returns the entire string.
QString languageOfFile(const QString& fileName) { return fileName.left(fileName.size() - 4); }
