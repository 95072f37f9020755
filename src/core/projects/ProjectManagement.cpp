#include "core/projects/ProjectManagement.h"

#include "core/app/AppState.h"
#include "core/common/AtomicFile.h"
#include "core/common/FileRead.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"
#include "core/projects/ProjectNames.h"
#include "core/projects/Projects.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isConfiguration(const AppState& state, const QString& name)
{
    return isSafeProjectName(name) && Search_Open_Conf(Load_Existing_Configuration(state.Projects_Path), name) >= 0;
}

// Copies every file below `from` into `to`, each through the atomic writer,
// but the update log of the top folder. On failure the copies made so far are
// removed again, file by file.
bool copyTree(const QString& from, const QString& to, const QString& linkRefused, QString* reason)
{
    QStringList madeFiles;
    QStringList madeDirs{to};
    const QString skipped = ProjectLayout::updateLogFile(from);
    bool ok = makeFolder(to, reason);
    if (!ok)
        madeDirs.clear(); // not ours to remove
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = joinPath(to, QDir(from).relativeFilePath(source));
        if (source == skipped)
            continue;
        if (isWriteTempName(info.fileName()) && info.isFile() && !info.isSymLink())
            continue; // the leftover of an interrupted write, not part of the configuration
        if (ProjectLayout::isLockFileName(info.fileName())) {
            continue; // held by this program, not part of the configuration
        } else if (info.isSymLink()) {
            ok = false; // a link could lead out of the configuration
            if (reason)
                *reason = source + QStringLiteral(": ") + linkRefused;
        } else if (info.isDir()) {
            ok = makeFolder(target, reason);
            if (ok)
                madeDirs << target;
        } else {
            // Through the checked reader: a FIFO or device in the folder is refused, not read.
            QByteArray bytes;
            const Status read = readRegularFile(source, bytes);
            ok = read.ok;
            if (!ok) {
                if (reason)
                    *reason = read.error;
            } else if (const Status written = writeFileAtomically(target, bytes); !written) {
                ok = false;
                if (reason)
                    *reason = written.error;
            }
            if (ok)
                madeFiles << target;
        }
    }
    if (!ok) {
        for (const QString& f : std::as_const(madeFiles))
            QFile::remove(f);
        for (auto d = madeDirs.crbegin(); d != madeDirs.crend(); ++d)
            QDir().rmdir(*d);
    }
    return ok;
}
} // namespace

CheckFailure Check_Project_Name(const QString& projectsPath, const QString& name)
{
    if (name.isEmpty())
        return {kErrNameEmpty, {}};
    if (!isSafeProjectName(name))
        return {kErrNameNotValid, {}};
    if (QFileInfo::exists(joinPath(projectsPath, name))
        || Search_Open_Conf(Load_Existing_Configuration(projectsPath), name) >= 0)
        return {kErrNameExists, {}};
    return {};
}

CheckFailure Rename_Project(AppState& state, const QString& from, const QString& to, QString* reason)
{
    if (!isConfiguration(state, from))
        return {kErrRenameFailed, {}};
    // Only the case changes: the folder is the same one, which is no clash.
    if (!(sameName(from, to) && from != to)) {
        if (const CheckFailure f = Check_Project_Name(state.Projects_Path, to); f.entry >= 0)
            return f;
    }
    const bool wasOpen = sameName(openConfigurationName(state), from) && state.projectOpen();
    // The open lock is let go first, or it would move along as a stranger's.
    if (wasOpen)
        releaseOpenLock();
    // QDir::rename gives no reason; a read-only folder must say so.
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(joinPath(state.Projects_Path, from)).toStdString(),
                            QFile::encodeName(joinPath(state.Projects_Path, to)).toStdString(), ec);
    if (ec) {
        if (reason)
            *reason = QString::fromLocal8Bit(ec.message());
        if (wasOpen)
            Open_Configuration(state, from);
        return {kErrRenameFailed, {}};
    }
    if (wasOpen)
        Open_Configuration(state, to);
    return {};
}

CheckFailure Duplicate_Project(const AppState& state, const QString& from, const QString& to, QString* reason)
{
    if (!isConfiguration(state, from))
        return {kErrDuplicateFailed, {}};
    if (const CheckFailure f = Check_Project_Name(state.Projects_Path, to); f.entry >= 0)
        return f;
    if (!copyTree(joinPath(state.Projects_Path, from), joinPath(state.Projects_Path, to),
                  state.catalogue.text(kWhyLinkRefused), reason))
        return {kErrDuplicateFailed, {}};
    return {};
}

bool isOpenConfiguration(const AppState& state, const QString& name)
{
    return state.projectOpen() && sameName(openConfigurationName(state), name);
}

CheckFailure Delete_Project(const AppState& state, const QString& name, const TrashMover& toTrash, QString* reason)
{
    if (!isConfiguration(state, name))
        return {kErrTrashFailed, {}};
    if (isOpenConfiguration(state, name))
        return {kErrOpenNotDeletable, {}};
    // Into the trash, never deleted outright: a configuration can be got back.
    const QString folder = joinPath(state.Projects_Path, name);
    const bool moved = toTrash ? toTrash(folder, reason) : [&folder, reason] {
        QFile f(folder);
        if (f.moveToTrash())
            return true;
        if (reason)
            *reason = f.errorString();
        return false;
    }();
    if (!moved)
        return {kErrTrashFailed, {}};
    return {};
}
