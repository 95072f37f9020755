#include "core/common/AtomicFile.h"

#include <QDir>
#include <QSaveFile>

Status writeFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Status::Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why));
    }
    if (!file.commit())
        return Status::Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return Status::Ok();
}
