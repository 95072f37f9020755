// Stands in for the external updater: records that it was started, with its
// arguments and whether the job file was there, then ends. A file
// fake_updater_mode.txt beside it can make it behave otherwise:
// "EXIT_CODE SLEEP_MS [LINE FOR STDERR]".
#include "core/common/ProjectLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDir here(QCoreApplication::applicationDirPath());
    QFile log(here.filePath(QStringLiteral("updater_starts.txt")));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return 1;
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool job = here.exists(ProjectLayout::jobFileName());
    log.write(QStringLiteral("started job=%1 args=[%2]\n").arg(job ? "yes" : "no", args.join(',')).toUtf8());
    log.close();

    QFile mode(here.filePath(QStringLiteral("fake_updater_mode.txt")));
    if (!mode.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(mode.readAll()).trimmed();
    const int exitCode = text.section(QLatin1Char(' '), 0, 0).toInt();
    const int sleepMs = text.section(QLatin1Char(' '), 1, 1).toInt();
    const QString errorLine = text.section(QLatin1Char(' '), 2);
    if (!errorLine.isEmpty()) {
        // An earlier line, so that only the last one counts.
        std::fputs("starting\n", stderr);
        std::fputs((errorLine + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    QThread::msleep(static_cast<unsigned long>(sleepMs));
    return exitCode;
}
