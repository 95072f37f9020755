#include "core/projects/FileStamp.h"

#include "core/common/FileRead.h"

#include <QCryptographicHash>

QByteArray FileStamp::digest(const QString& path)
{
    // The content decides, not the time stamp: a copy put back unchanged is no change.
    QByteArray bytes;
    if (fileKind(path) == FileKind::Missing || !readRegularFile(path, bytes))
        return {};
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void FileStamp::take(const QString& path)
{
    m_digest = digest(path);
    m_taken = true;
}

bool FileStamp::changedSince(const QString& path) const { return m_taken && digest(path) != m_digest; }
