/*
 * Mounts a size-limited tmpfs on a folder and fills it to the last byte, so tests meet a real full
 * disk; when the mount fails, the reason is kept instead.
 */
#include "SmallTmpfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

SmallTmpfs::SmallTmpfs(const QString& folder, const QByteArray& size)
    : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + size;
    // MS_NOSUID and MS_NODEV stop set-user-ID bits and device nodes from taking effect there; the
    // size option bounds the space, 600k by default.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData())
        == 0)
        m_mounted = true;
    else
        m_whyNot = QStringLiteral("cannot mount a tmpfs (%1); it needs root with mount allowed")
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallTmpfs::~SmallTmpfs()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallTmpfs::fill() const
{
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    int error = 0;
    // Whole blocks first, then single bytes for the rest of the last page.
    for (qsizetype chunk : {qsizetype(4096), qsizetype(1)}) {
        for (;;) {
            // Each inner loop ends only when write fails. The 4096-byte pass grows the file until
            // no whole block fits, then the 1-byte pass takes what is left.
            if (::write(fd, block.constData(), size_t(chunk)) < 0) {
                error = errno;
                break;
            }
        }
    }
    ::close(fd);
    // Only running out of space counts as full; any other write failure gives false.
    return error == ENOSPC;
}
