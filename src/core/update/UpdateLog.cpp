#include "core/update/UpdateLog.h"

#include "core/common/AtomicFile.h"
#include "core/common/ProjectLayout.h"
#include "core/update/DeviceUpdate.h"

#include <QDir>
#include <QMutex>

Status appendLine(const QString& path, const QString& line)
{
    // Appended, never rewritten: a failed append is cut back, so no half line stays.
    return appendToFile(path, (line + QLatin1Char('\n')).toUtf8());
}

QString isoLocalTime(const QDateTime& when)
{
    const QDateTime local = when.toLocalTime();
    // Written out by hand: ISODate gives "Z" or nothing instead of the offset.
    const int offset = local.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
           + QStringLiteral("%1%2:%3")
                 .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString updateLogLine(const UpdateAttempt& attempt, const QDateTime& when)
{
    // A reason is free text: it must not break the line or its fields.
    QString reason = updateResultReason(attempt);
    for (QChar& c : reason)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    QStringList fields{isoLocalTime(when), QStringLiteral("address=") + attempt.job.IP_Address_Dev,
                       QStringLiteral("option=") + updateOptionName(attempt.job.Update_Option),
                       QStringLiteral("read-back=")
                           + (attempt.job.Read_Back ? QStringLiteral("yes") : QStringLiteral("no")),
                       QStringLiteral("result=") + reason};
    for (const ImageDigest& image : attempt.images)
        fields << image.name + QStringLiteral("=sha256:")
                      + (image.sha256.isEmpty() ? QStringLiteral("unreadable") : QString::fromLatin1(image.sha256));
    return fields.join(QLatin1Char('\t'));
}

Status appendUpdateLog(const QString& projectPath, const UpdateAttempt& attempt)
{
    // Without a configuration the name would land in the root folder.
    if (projectPath.isEmpty())
        return Status::Fail(QStringLiteral("No configuration is open for %1").arg(ProjectLayout::updateLogFileName()));
    // Updates run side by side end at the same moment; their lines come one after the other.
    static QMutex serial;
    const QMutexLocker hold(&serial);
    return appendLine(ProjectLayout::updateLogFile(projectPath), updateLogLine(attempt, QDateTime::currentDateTime()));
}
