#include "core/common/AtomicFile.h"

#include "core/common/CheckedFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace CheckedFileOps;

namespace {
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

Status cannotWrite(const QString& path, int error)
{
    return Status::Fail(QStringLiteral("Cannot write %1: %2").arg(shown(path), systemError(error)));
}

// The file a link leads to, so that replacing it keeps the link.
QString finalTarget(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

// What tempName() makes: the target's name, the writer's process, a counter.
const QRegularExpression& tempNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(.+)\\.tmp([1-9][0-9]{0,9})\\.[1-9][0-9]{0,9}$"));
    return pattern;
}

// A name beside the target that no other writer (thread or process) picks.
QByteArray tempName(const QByteArray& target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".tmp" + QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(++counter);
}

// Another process that still runs may be writing the file right now; this
// one's own temporaries belong to writes in progress on other threads.
bool processGone(qint64 pid)
{
    if (pid == ::getpid())
        return false;
    if (pid > std::numeric_limits<pid_t>::max())
        return true; // no process has such a number
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}
} // namespace

bool isWriteTempName(const QString& fileName) { return tempNamePattern().match(fileName).hasMatch(); }

void removeStaleWriteTemps(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = tempNamePattern().match(name);
        if (!m.hasMatch() || (!fileName.isEmpty() && m.captured(1) != fileName))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        // Only files: a folder or link of that name is not ours.
        if (processGone(m.captured(2).toLongLong()) && ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(path.constData());
    }
}

Status writeFileAtomically(const QString& path, const QByteArray& data)
{
    return writeFileAtomicallyInPieces(path, [&data](const FilePieceWriter& write) { write(data); });
}

Status writeFileAtomicallyInPieces(const QString& path, const std::function<void(const FilePieceWriter&)>& produce)
{
    const QString target = finalTarget(path);
    const QByteArray name = QFile::encodeName(target);
    mode_t mode = 0666; // less the umask, as for any new file
    bool keepMode = false;
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return Status::Fail(
                QStringLiteral("Cannot write %1: it is %2, not a file").arg(shown(path), entryKindText(st.st_mode)));
        // A file made read-only stays as it is, though the folder would allow replacing it.
        if (::access(name.constData(), W_OK) != 0)
            return cannotWrite(path, errno);
        mode = st.st_mode & 07777;
        keepMode = true;
    }

    const QFileInfo targetInfo(target);
    removeStaleWriteTemps(targetInfo.absolutePath(), targetInfo.fileName());
    const QByteArray temp = tempName(name);
    int fd = -1;
    int error = createNew(temp, mode, fd);
    if (error)
        return cannotWrite(path, error);
    if (keepMode)
        ::fchmod(fd, mode); // the umask may have taken bits the old file had
    try {
        produce([fd, &error](QByteArrayView piece) {
            if (!error)
                error = writeAll(fd, piece.data(), piece.size());
            return !error;
        });
    } catch (...) {
        // Out of memory while making a piece: no half file stays beside the target.
        ::close(fd);
        ::unlink(temp.constData());
        throw;
    }
    if (!error)
        error = syncFile(fd);
    const int closed = closeFile(fd);
    if (!error)
        error = closed;
    if (!error)
        error = renameEntry(temp, name);
    if (error) {
        ::unlink(temp.constData());
        return cannotWrite(path, error);
    }
    // The rename itself is only durable once the folder is.
    if (const int e = syncFolder(QFile::encodeName(QFileInfo(target).absolutePath())))
        return cannotWrite(path, e);
    return Status::Ok();
}

Status appendToFile(const QString& path, const QByteArray& data)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    const bool existed = ::stat(name.constData(), &st) == 0;
    if (existed && !S_ISREG(st.st_mode))
        return Status::Fail(
            QStringLiteral("Cannot write %1: it is %2, not a file").arg(shown(path), entryKindText(st.st_mode)));
    int fd = -1;
    int error = openForAppend(name, fd);
    if (error)
        return cannotWrite(path, error);
    if (::fstat(fd, &st) != 0) {
        error = errno;
        ::close(fd);
        return cannotWrite(path, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::Fail(
            QStringLiteral("Cannot write %1: it is %2, not a file").arg(shown(path), entryKindText(st.st_mode)));
    }
    error = writeAll(fd, data.constData(), data.size());
    if (!error)
        error = syncFile(fd);
    if (error && ::ftruncate(fd, st.st_size) == 0)
        ::fsync(fd);
    const int closed = closeFile(fd);
    if (!error)
        error = closed;
    if (!error && !existed)
        error = syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return error ? cannotWrite(path, error) : Status::Ok();
}
