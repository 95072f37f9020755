// Stands in for the external updater: records that it was started, with its
// arguments and whether the job file was there, then ends at once.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDir here(QCoreApplication::applicationDirPath());
    QFile log(here.filePath(QStringLiteral("updater_starts.txt")));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return 1;
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool job = here.exists(QStringLiteral("Ethernet_Update.xml"));
    log.write(QStringLiteral("started job=%1 args=[%2]\n").arg(job ? "yes" : "no", args.join(',')).toUtf8());
    return 0;
}
