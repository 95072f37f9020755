/*
 * Reads a whole regular file after checking its kind twice, by name and then on the opened
 * descriptor. Folders, FIFOs, devices and sockets are refused with a message naming them. The
 * QByteArray form is built on the callback form: the callback grows the caller's buffer and
 * returns where the bytes go. The reader calls it again whenever the file proves longer than its
 * stat size.
 */
#include "core/common/FileRead.h"

#include "core/common/CheckedFileOps.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

Status notAFile(const QString& path, mode_t mode)
{
    return Status::Fail(
        QStringLiteral("Cannot read %1: it is %2, not a file").arg(shown(path), CheckedFileOps::entryKindText(mode)));
}

Status failed(const QString& path, int error)
{
    return Status::Fail(QStringLiteral("Cannot read %1: %2").arg(shown(path), CheckedFileOps::systemError(error)));
}
} // namespace

// A dangling link, or a missing folder on the way, counts as Missing. Any other stat failure, such
// as EACCES, is Other.
FileKind fileKind(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileKind::Missing : FileKind::Other;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

Status readRegularFile(const QString& path, QByteArray& bytes, qint64 maxBytes)
{
    bytes.clear();
    qsizetype size = 0;
    const Status read = readRegularFile(
        path,
        [&bytes](qsizetype n) {
            // resize keeps the bytes already read. The pointer it returns is only good until the
            // next resize, which is why the reader takes it anew each time.
            bytes.resize(n);
            return bytes.data();
        },
        size, maxBytes);
    // On success the buffer holds a spare byte past the content, which truncate drops. On failure
    // nothing partial is left.
    if (read)
        bytes.truncate(size);
    else
        bytes.clear();
    return read;
}

Status readRegularFile(const QString& path, const std::function<char*(qsizetype)>& resize, qsizetype& size,
                       qint64 maxBytes)
{
    size = 0;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before opening: opening a FIFO for reading waits for a writer.
    if (::stat(name.constData(), &st) != 0)
        return failed(path, errno);
    if (!S_ISREG(st.st_mode))
        return notAFile(path, st.st_mode);
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failed(path, errno);
    // Closes the descriptor on every return below, failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Again on what was opened: the name may have been replaced in between.
    if (::fstat(fd, &st) != 0)
        return failed(path, errno);
    if (!S_ISREG(st.st_mode))
        return notAFile(path, st.st_mode);
    // A negative or too large bound falls back to kMaxReadBytes, so -1 means the default.
    if (maxBytes < 0 || maxBytes > kMaxReadBytes)
        maxBytes = kMaxReadBytes;
    if (st.st_size > maxBytes)
        return Status::Fail(QStringLiteral("Cannot read %1: it has %2 bytes, more than the %3 allowed")
                                .arg(shown(path))
                                .arg(qint64(st.st_size))
                                .arg(maxBytes));

    // The size is a hint only: a file that grows while read is read to its end (or to the bound).
    const qint64 limit = maxBytes;
    // One byte more than expected, so the read that returns 0 at end of file needs no resize. A
    // 100-byte file gets room 101, reads 100, then reads 0 and stops.
    qsizetype room = static_cast<qsizetype>(std::min<qint64>(st.st_size, limit)) + 1;
    char* data = resize(room);
    qsizetype used = 0;
    for (;;) {
        if (used == room) {
            // used is at most limit + 1, so a full buffer past limit means the file has more than
            // maxBytes.
            if (used > limit)
                return Status::Fail(QStringLiteral("Cannot read %1: it has more than the %2 bytes allowed")
                                        .arg(shown(path))
                                        .arg(maxBytes));
            // Room doubles, growing by at least 4096, and is capped at limit + 1. With limit 10000
            // and used 101, it becomes 4197, then 8394, then 10001.
            room = static_cast<qsizetype>(std::min<qint64>(used + std::max<qsizetype>(used, 4096), limit + 1));
            data = resize(room);
        }
        const ssize_t n = ::read(fd, data + used, static_cast<size_t>(room - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(path, errno);
        }
        if (n == 0)
            break;
        used += n;
    }
    size = used;
    return Status::Ok();
}
