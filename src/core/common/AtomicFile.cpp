#include "core/common/AtomicFile.h"

#include <QDir>
#include <QSaveFile>

Status writeFileAtomically(const QString& path, const QByteArray& data)
{
    return writeFileAtomically(path, [&data](QIODevice& out) { return out.write(data) == data.size(); });
}

Status writeFileAtomically(const QString& path, const std::function<bool(QIODevice& out)>& write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (!write(file)) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Status::Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why));
    }
    if (!file.commit())
        return Status::Fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return Status::Ok();
}
