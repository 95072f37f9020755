#include "core/image/ImagePairWriter.h"

#include "core/common/CheckedFileOps.h"
#include "core/common/Paths.h"
#include "core/common/ProjectLayout.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The invariant kept here: once a first pair exists, bin/bank1.bin and
// bin/bank2.bin are both there at every moment, and they are either both the
// old images or both the new ones, whatever fails and wherever the process is
// killed.
//
// The new pair is written, synced, into a folder beside bin (.bin.swap), which
// then trades places with bin in one atomic exchange (renameat2 with
// RENAME_EXCHANGE); the old pair, now in .bin.swap, is removed afterwards or
// by the next write. The very first pair is renamed into place as the folder.
//
// A bin that is a link or a mount point is refused: the images stay inside
// the configuration.
//
// Fallback, where bin cannot be exchanged (a system or file system without
// the exchange, or bin holding something that cannot be carried over): the pair is written into bin/.pair.new, which
// is renamed to bin/.pair.ready once both files are complete and synced; then
// the two files are renamed into bin. The gap between those two renames is the
// only moment of a mixed pair; a write interrupted there is completed by the
// next one (a .pair.ready folder is always a complete pair).

using namespace CheckedFileOps;

namespace {
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

bool isEntry(const QString& path)
{
    struct stat st {};
    return ::lstat(encoded(path).constData(), &st) == 0;
}

// Held while a pair is written; released by the system if the process dies.
class ProjectLock {
public:
    explicit ProjectLock(const QString& project)
        : m_fd(::open(encoded(project).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~ProjectLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

private:
    int m_fd;
};

class PairWriter {
public:
    PairWriter(const QString& projectPath, const QByteArray& bank1, const QByteArray& bank2)
        : m_project(projectPath)
        , m_bin(ProjectLayout::binFolder(projectPath))
        , m_swap(ProjectLayout::binSwapFolder(projectPath))
        , m_bank1(bank1)
        , m_bank2(bank2)
    {
    }

    Status write()
    {
        // One writer per project at a time (the window's build and the command
        // line's may meet): the folders in between are shared by name.
        const ProjectLock lock(m_project);
        if (const Status st = finishInFolder(); !st)
            return st;
        removeTree(encoded(m_swap)); // an old pair left by an earlier write
        // Something else under an image's name is not the user's old image: refused, not replaced.
        for (const QString& name : {ProjectLayout::bank1FileName(), ProjectLayout::bank2FileName()}) {
            struct stat st {};
            const QString path = joinPath(m_bin, name);
            if (::stat(encoded(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
                return Status::Fail(QStringLiteral("Cannot write %1: it is %2, not a file")
                                        .arg(QDir::toNativeSeparators(path), entryKindText(st.st_mode)));
        }

        struct stat bin {};
        if (::lstat(encoded(m_bin).constData(), &bin) != 0) {
            if (errno != ENOENT)
                return fail(m_bin, errno);
            return firstPair();
        }
        if (!canExchange(bin))
            return inFolder();
        switch (exchange()) {
        case Exchange::Done: removeTree(encoded(m_swap)); return Status::Ok();
        case Exchange::Unsupported: return inFolder();
        case Exchange::Failed: break;
        }
        return m_failure;
    }

private:
    // The images are written only inside the configuration: a bin that is a
    // link, or a mount of another file system, would put them somewhere else
    // (and replace whatever lies there), as Duplicate refuses to follow links.
    Status binInsideProject() const
    {
        struct stat bin {};
        if (::lstat(encoded(m_bin).constData(), &bin) != 0)
            return Status::Ok(); // missing: made here; any other fault is reported by the write
        const auto refuse = [this](const char* what) {
            return Status::Fail(QStringLiteral("Cannot write %1: it is %2; the images are written only inside the "
                                               "configuration folder")
                                    .arg(QDir::toNativeSeparators(m_bin), QLatin1String(what)));
        };
        if (S_ISLNK(bin.st_mode))
            return refuse("a symbolic link");
        if (S_ISDIR(bin.st_mode) && isMountPoint(bin))
            return refuse("a mount of another place");
        return Status::Ok();
    }

    // Also a bind mount of a folder of the same file system, where the system tells.
    bool isMountPoint(const struct stat& bin) const
    {
        struct statx sx {};
        if (::statx(AT_FDCWD, encoded(m_bin).constData(), AT_SYMLINK_NOFOLLOW, 0, &sx) == 0
            && (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0)
            return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        struct stat project {};
        return ::stat(encoded(m_project).constData(), &project) == 0 && project.st_dev != bin.st_dev;
    }

    // Records the fault of one step; the steps after it are skipped and m_failure is returned at the end.
    void noteFailure(const QString& path, int error)
    {
        m_failure = Status::Fail(
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), systemError(error)));
    }
    Status fail(const QString& path, int error)
    {
        noteFailure(path, error);
        return m_failure;
    }

    // Both images into a new folder (made by the caller), each synced.
    int fillFolder(const QString& folder)
    {
        const struct {
            QString name;
            const QByteArray& data;
        } files[2] = {{ProjectLayout::bank1FileName(), m_bank1}, {ProjectLayout::bank2FileName(), m_bank2}};
        for (const auto& f : files) {
            const QString path = joinPath(folder, f.name);
            int fd = -1;
            int e = createNew(encoded(path), 0666, fd);
            if (!e) {
                e = writeAll(fd, f.data.constData(), f.data.size());
                if (!e)
                    e = syncFile(fd);
                const int closed = closeFile(fd);
                if (!e)
                    e = closed;
            }
            if (e) {
                noteFailure(joinPath(m_bin, f.name), e);
                return e;
            }
        }
        return 0;
    }

    // Makes `staging`, writes the pair into it and renames it to `target`,
    // syncing it and then `parent`: 0, or the error of the first step that
    // failed (noted).
    int stageAndRename(const QString& staging, const QString& target, const QString& parent)
    {
        int e = makeFolder(encoded(staging));
        if (e)
            noteFailure(staging, e);
        else
            e = fillFolder(staging);
        if (!e && (e = syncFolder(encoded(staging))))
            noteFailure(staging, e);
        if (!e && (e = renameEntry(encoded(staging), encoded(target))))
            noteFailure(target, e);
        if (!e && (e = syncFolder(encoded(parent))))
            noteFailure(parent, e);
        return e;
    }

    Status firstPair()
    {
        if (stageAndRename(m_swap, m_bin, m_project)) {
            removeTree(encoded(m_swap));
            return m_failure;
        }
        return Status::Ok();
    }

    // bin trades places only when it is a plain folder on the project's file
    // system whose other entries (if any) are files that can be linked across.
    bool canExchange(const struct stat& bin) const
    {
        struct stat project {};
        if (!S_ISDIR(bin.st_mode) || ::stat(encoded(m_project).constData(), &project) != 0
            || project.st_dev != bin.st_dev)
            return false;
        const QStringList others = otherEntries();
        for (const QString& name : others) {
            struct stat st {};
            if (::lstat(encoded(joinPath(m_bin, name)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
                return false;
        }
        return true;
    }

    QStringList otherEntries() const
    {
        QStringList names = QDir(m_bin).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                  | QDir::NoDotAndDotDot);
        names.removeAll(ProjectLayout::bank1FileName());
        names.removeAll(ProjectLayout::bank2FileName());
        return names;
    }

    enum class Exchange { Done, Unsupported, Failed };

    // On Failed, m_failure holds the text.
    Exchange exchange()
    {
        int e = makeFolder(encoded(m_swap));
        // A project folder that is not ours to change still leaves bin itself.
        if (e == EACCES || e == EPERM || e == EROFS)
            return Exchange::Unsupported;
        if (e)
            noteFailure(m_swap, e);
        else
            e = fillFolder(m_swap);
        // Whatever else the user keeps in bin stays there.
        for (const QString& name : otherEntries()) {
            if (e)
                break;
            if (::link(encoded(joinPath(m_bin, name)).constData(), encoded(joinPath(m_swap, name)).constData()) != 0)
                noteFailure(joinPath(m_bin, name), e = errno);
        }
        if (!e && (e = syncFolder(encoded(m_swap))))
            noteFailure(m_swap, e);
        if (!e) {
            e = exchangeEntries(encoded(m_swap), encoded(m_bin));
            if (e == ENOSYS || e == EINVAL || e == ENOTSUP || e == EXDEV || e == EBUSY) {
                removeTree(encoded(m_swap));
                return Exchange::Unsupported;
            }
            if (e)
                noteFailure(m_bin, e);
        }
        if (e) {
            removeTree(encoded(m_swap));
            return Exchange::Failed;
        }
        // The new pair is in place; a failure here leaves only its durability in doubt.
        if ((e = syncFolder(encoded(m_project)))) {
            noteFailure(m_project, e);
            return Exchange::Failed;
        }
        return Exchange::Done;
    }

    Status inFolder()
    {
        const QString staging = joinPath(m_bin, ProjectLayout::pairStagingFolderName());
        const QString ready = joinPath(m_bin, ProjectLayout::pairReadyFolderName());
        removeTree(encoded(staging));
        if (stageAndRename(staging, ready, m_bin)) {
            if (!isEntry(ready))
                removeTree(encoded(staging));
            return m_failure;
        }
        return finishInFolder();
    }

public:
    // Moves a complete pair from bin/.pair.ready into bin (also the rest of
    // one that an earlier write could not finish).
    Status finishInFolder()
    {
        if (const Status st = binInsideProject(); !st)
            return st;
        const QString ready = joinPath(m_bin, ProjectLayout::pairReadyFolderName());
        if (!isEntry(ready))
            return Status::Ok();
        for (const QString& name : {ProjectLayout::bank1FileName(), ProjectLayout::bank2FileName()}) {
            const QString from = joinPath(ready, name);
            if (!isEntry(from))
                continue; // moved already
            if (const int e = renameEntry(encoded(from), encoded(joinPath(m_bin, name))))
                return fail(joinPath(m_bin, name), e);
        }
        if (const int e = syncFolder(encoded(m_bin)))
            return fail(m_bin, e);
        ::rmdir(encoded(ready).constData());
        return Status::Ok();
    }

private:
    QString m_project;
    QString m_bin;
    QString m_swap;
    const QByteArray& m_bank1;
    const QByteArray& m_bank2;
    Status m_failure;
};
} // namespace

Status writeImagePair(const QString& projectPath, const QByteArray& bank1, const QByteArray& bank2)
{
    return PairWriter(projectPath, bank1, bank2).write();
}

Status finishImagePair(const QString& projectPath)
{
    const ProjectLock lock(projectPath);
    return PairWriter(projectPath, QByteArray(), QByteArray()).finishInFolder();
}
