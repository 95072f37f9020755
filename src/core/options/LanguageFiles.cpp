#include "core/options/LanguageFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
        if (info.isFile() && info.isReadable())
            names << info.fileName();
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString languageOfFile(const QString& fileName) { return fileName.left(fileName.size() - 4); }
