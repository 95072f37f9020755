#include "core/projects/Projects.h"
#include "core/common/ProjectLayout.h"

#include "core/app/AppState.h"
#include "core/common/Paths.h"
#include "core/projects/ProjectLock.h"
#include "core/projects/ProjectNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {
// Names are compared as the Windows file system does (without case), on every
// platform, so that "Plant" and "plant" never become two configurations.
bool folderExistsIgnoringCase(const QString& projectsPath, const QString& name)
{
    if (QFileInfo(joinPath(projectsPath, name)).exists())
        return true;
    return Search_Open_Conf(Load_Existing_Configuration(projectsPath), name) >= 0;
}

// The lock of the configuration open here; a program has one open at a time.
std::unique_ptr<QLockFile>& openLock()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// Makes `path` the open configuration if no other configurator has it open;
// the lock of the one open before is let go either way.
bool openFolder(AppState& state, const QString& path)
{
    openLock().reset();
    std::unique_ptr<QLockFile> lock;
    if (!path.isEmpty())
        lock = takeOpenLock(path);
    const bool taken = path.isEmpty() || lock;
    state.Project_Path = taken ? path : QString();
    openLock() = std::move(lock);
    state.Set_Files();
    return taken;
}
} // namespace

bool makeFolder(const QString& path, QString* reason)
{
    // QDir::mkdir gives no reason; a read-only or full disk must say which it is.
    std::error_code ec;
    const bool made = std::filesystem::create_directory(QFile::encodeName(path).toStdString(), ec);
    if (made)
        return true;
    if (reason)
        *reason = ec ? QString::fromLocal8Bit(ec.message())
                     : QString::fromLocal8Bit(std::make_error_code(std::errc::file_exists).message());
    return false;
}

CheckFailure Create_Project(AppState& state, const QString& name, QString* reason)
{
    if (name.isEmpty())
        return {kErrNameEmpty, {}};
    if (!isSafeProjectName(name))
        return {kErrNameNotValid, {}};
    if (folderExistsIgnoringCase(state.Projects_Path, name))
        return {kErrNameExists, {}};
    // No parents: a missing PROJECTS folder is an error, not something to create here.
    const QString path = joinPath(state.Projects_Path, name);
    if (!makeFolder(path, reason))
        return {kErrFolderNotMade, {}};
    // A bin folder that cannot be made only shows later, when the images are written.
    QDir().mkpath(ProjectLayout::binFolder(path));
    state.Project_Name = name;
    openFolder(state, path);
    return {};
}

QStringList Load_Existing_Configuration(const QString& projectsPath)
{
    if (projectsPath.isEmpty())
        return {};
    return QDir(projectsPath)
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
}

int Search_Open_Conf(const QStringList& list, const QString& snc)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(snc, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString openConfigurationName(const AppState& state)
{
    if (state.Project_Path.isEmpty())
        return {};
    const QString prefix = state.Projects_Path + QDir::separator();
    if (state.Project_Path.startsWith(prefix))
        return state.Project_Path.mid(prefix.size());
    return {};
}

bool Open_Configuration(AppState& state, const QString& name)
{
    state.Project_Name = name;
    return openFolder(state, isSafeProjectName(name) ? joinPath(state.Projects_Path, name) : QString());
}

void releaseOpenLock() { openLock().reset(); }

bool Restore_Configuration(AppState& state)
{
    const QString folder = joinPath(state.Projects_Path, state.Project_Name);
    const bool there = isSafeProjectName(state.Project_Name) && QFileInfo(folder).isDir();
    return openFolder(state, there ? folder : QString());
}
