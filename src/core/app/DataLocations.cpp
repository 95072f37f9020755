#include "core/app/DataLocations.h"

#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString cleanFolder(const QString& path)
{
    QString folder = QDir::toNativeSeparators(QDir::cleanPath(path));
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

// Generic, not per application: the updater has a name of its own and must
// find the same job file as the configurator.
QString userFolder(const QString& given, QStandardPaths::StandardLocation location)
{
    const QString base = given.isEmpty() ? QStandardPaths::writableLocation(location) : given;
    return cleanFolder(QDir(base).filePath(ProjectLayout::installFolderName()));
}

bool holdsFirmware(const QString& master) { return QFileInfo(ProjectLayout::firmwareFile(master)).isFile(); }
} // namespace

DataLocations DataLocations::forProgramFolder(const QString& exePath, const UserFolders& user)
{
    DataLocations l;
    l.m_program = cleanFolder(exePath);
    const QFileInfo shared(QDir(exePath).filePath(ProjectLayout::sharedFolderFromProgram()));
    // isWritable asks the system (access()), so a read-only mount counts as
    // read-only even for root; root on a writable prefix relies on the shared folder.
    l.m_installed = shared.isDir() || !QFileInfo(exePath).isWritable();
    if (!l.m_installed) {
        l.m_data = l.m_config = l.m_shared = l.m_program;
        return l;
    }
    l.m_data = userFolder(user.data, QStandardPaths::GenericDataLocation);
    l.m_config = userFolder(user.config, QStandardPaths::GenericConfigLocation);
    // A read-only program folder without an install around it ships its files itself.
    l.m_shared = shared.isDir() ? cleanFolder(shared.absoluteFilePath()) : l.m_program;
    return l;
}

QString DataLocations::projectsFolder() const { return joinPath(m_data, ProjectLayout::projectsFolderName()); }

QString DataLocations::languageFolder() const { return joinPath(m_data, ProjectLayout::languageFolderName()); }

QString DataLocations::sharedLanguageFolder() const
{
    const QString shared = joinPath(m_shared, ProjectLayout::languageFolderName());
    return shared == languageFolder() ? QString() : shared;
}

QString DataLocations::masterFolder() const
{
    const QString own = joinPath(m_data, ProjectLayout::masterFolderName());
    const QString shared = joinPath(m_shared, ProjectLayout::masterFolderName());
    if (holdsFirmware(own) || !holdsFirmware(shared))
        return own;
    return shared;
}

QStringList DataLocations::foldersToCreate() const
{
    QStringList folders{joinPath(m_data, ProjectLayout::masterFolderName()), projectsFolder(), languageFolder()};
    if (m_config != m_data)
        folders << m_config;
    return folders;
}

QString DataLocations::settingsFile() const { return joinPath(m_config, ProjectLayout::settingsFileName()); }

QString DataLocations::jobFile() const { return joinPath(m_data, ProjectLayout::jobFileName()); }
