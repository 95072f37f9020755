/*
 * Wraps each file system step the writers take so that it first asks FileFaults::injected whether
 * to fail, and only then makes the system call. The outcome is always 0 or an errno value. Opens
 * are retried while a signal interrupts them, and writeAll loops over short writes. closeFile
 * never retries. A writer passes one descriptor from createNew or openForAppend through writeAll,
 * syncFile and closeFile, then uses renameEntry and syncFolder on names.
 */
#include "core/common/CheckedFileOps.h"

#include "core/common/FileFaults.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CheckedFileOps {

// fd is set to -1 first, so a caller sees -1 on every failure, an injected one included. With
// O_CREAT, O_EXCL fails with EEXIST when the name exists, even as a dangling link, so a leftover
// is never written into.
int createNew(const QByteArray& path, mode_t mode, int& fd)
{
    fd = -1;
    if (const int e = FileFaults::injected("create"))
        return e;
    do
        fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

// With O_CREAT, a missing file is made with 0666 less the umask. A FIFO with no reader, opened
// write-only and non-blocking, fails with ENXIO instead of waiting.
int openForAppend(const QByteArray& path, int& fd)
{
    fd = -1;
    if (const int e = FileFaults::injected("open"))
        return e;
    // Non-blocking, so that a FIFO in the file's place cannot hang the writer.
    do
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? errno : 0;
}

// Each pass moves data forward and lowers size by what write() took. So 10000 bytes accepted as
// 4096 and then 5904 end after two calls. An injected fault is reported before any byte is
// written.
int writeAll(int fd, const char* data, qint64 size)
{
    if (const int e = FileFaults::injected("write"))
        return e;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC; // no progress and no error: nothing more will fit
        data += n;
        size -= n;
    }
    return 0;
}

int syncFile(int fd)
{
    if (const int e = FileFaults::injected("sync"))
        return e;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The fault is looked up before close(), yet the descriptor is closed even when a fault is
// injected. EINTR from close() is reported as success.
int closeFile(int fd)
{
    const int injected = FileFaults::injected("close");
    // Closed in any case: retrying close() after EINTR may close another file.
    const int rc = ::close(fd);
    if (injected)
        return injected;
    return rc == 0 || errno == EINTR ? 0 : errno;
}

// On POSIX systems std::rename replaces an existing target in one step.
int renameEntry(const QByteArray& from, const QByteArray& to)
{
    if (const int e = FileFaults::injected("rename"))
        return e;
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Only where renameat2 with RENAME_EXCHANGE is built in. Elsewhere it reports ENOSYS and touches
// neither entry.
int exchangeEntries(const QByteArray& a, const QByteArray& b)
{
    if (const int e = FileFaults::injected("exchange"))
        return e;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
    Q_UNUSED(a);
    Q_UNUSED(b);
    return ENOSYS;
#endif
}

// An existing entry of that name gives EEXIST.
int makeFolder(const QByteArray& path)
{
    if (const int e = FileFaults::injected("mkdir"))
        return e;
    return ::mkdir(path.constData(), 0777) == 0 ? 0 : errno;
}

int syncFolder(const QByteArray& path)
{
    if (const int e = FileFaults::injected("sync-folder"))
        return e;
    // fsync needs a descriptor, so the folder itself is opened read-only, and that descriptor is
    // closed before returning.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder; their renames are then as safe as they get.
    return rc == EINVAL || rc == ENOTSUP ? 0 : rc;
}

// The bool from removeRecursively is dropped, so failures go unreported.
void removeTree(const QByteArray& path) { QDir(QFile::decodeName(path)).removeRecursively(); }

QString entryKindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    // Links, and any kind not tested above, land here.
    return QStringLiteral("a special file");
}

// The text is decoded as locale-encoded, so localized messages keep their characters.
QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace CheckedFileOps
