// Ethernet_Update: reads Ethernet_Update.xml from the configurator's data
// folder (its own folder unless installed) and writes
// the files it names into the device over UDP. Exit code 0 only when every
// operation, read-back included, succeeded; 1 for a refused job; 2 for a
// failed transfer.
#include "core/app/DataLocations.h"
#include "core/common/ProjectLayout.h"
#include "core/update/UpdaterExitCodes.h"
#include "updater/job/JobReader.h"
#include "updater/run/ConsoleLog.h"
#include "updater/run/UpdateRunner.h"
#include "updater/run/UpdaterTexts.h"
#include "updater/ui/UpdateWindow.h"
#include "updater/ui/WindowObserver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QPoint>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {
enum ExitCode {
    Success = kUpdaterExitOk,
    JobRefused = kUpdaterExitJobRefused,
    TransferFailed = kUpdaterExitTransferFailed
};

// Without a display (and no platform asked for) the run stays on the console.
bool wantsWindow(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0
            || qstrcmp(argv[i], "--no-window") == 0)
            return qstrcmp(argv[i], "--no-window") != 0;
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

struct Options {
    QString jobPath;
    HostLink::Options link;
    std::optional<QPoint> centre;
};

// "X,Y" in desktop coordinates.
std::optional<QPoint> parsePoint(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    bool okX = false;
    bool okY = false;
    if (parts.size() == 2) {
        const int x = parts[0].trimmed().toInt(&okX);
        const int y = parts[1].trimmed().toInt(&okY);
        if (okX && okY)
            return QPoint(x, y);
    }
    return std::nullopt;
}

Options parseOptions(const QCoreApplication& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes firmware and configuration into the device over UDP."));
    parser.addHelpOption();
    const QCommandLineOption job(QStringLiteral("job"),
                                 QStringLiteral("Job file (default: Ethernet_Update.xml beside the program, or in the "
                                                "user's data folder when installed)."),
                                 QStringLiteral("file"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout-ms"),
        QStringLiteral("First answer time-out, until round trips are measured (default 500)."), QStringLiteral("ms"));
    const QCommandLineOption retries(
        QStringLiteral("attempts"),
        QStringLiteral("Transmissions per request at most (default: no cap; a run gives up after 10 s of silence)."),
        QStringLiteral("n"));
    const QCommandLineOption noWindow(QStringLiteral("no-window"), QStringLiteral("Work on the console only."));
    const QCommandLineOption centre(QStringLiteral("centre"), QStringLiteral("Open the window centred on this point."),
                                    QStringLiteral("x,y"));
    // On the console the window system's own option is left to us: accept it.
    QCommandLineOption platform(QStringLiteral("platform"), QStringLiteral("Window system plugin."),
                                QStringLiteral("name"));
    platform.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("Language of the window and its messages, as the configurator names it (default English)."),
        QStringLiteral("name"));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({job, timeout, retries, noWindow, centre, platform, language});
    parser.process(app);
    // The configurator's language files, beside it; a missing one leaves English,
    // and one that cannot be read is said on the console, the run goes on.
    if (parser.isSet(language))
        if (const Status loaded = loadUpdaterLanguage(QCoreApplication::applicationDirPath(), parser.value(language));
            !loaded)
            printLine(loaded.error, true);
    Options o;
    // The same rule as the configurator's, which writes the job and starts us.
    o.jobPath = parser.isSet(job) ? parser.value(job)
                                  : DataLocations::forProgramFolder(QCoreApplication::applicationDirPath()).jobFile();
    if (parser.isSet(timeout))
        o.link.timeoutMs = std::clamp(parser.value(timeout).toInt(), 1, 60000);
    if (parser.isSet(retries))
        o.link.attempts = std::clamp(parser.value(retries).toInt(), 1, 1000);
    if (parser.isSet(centre))
        o.centre = parsePoint(parser.value(centre));
    return o;
}

int runOnConsole(const TransferJob& job, const Options& options)
{
    ConsoleLog console;
    console.log(job.title);
    UpdateRunner runner(job, options.link, console);
    if (runner.run())
        return Success;
    printLine(updaterText(UpdaterText::kUpdateFailed).arg(runner.error()), true);
    return TransferFailed;
}

int runInWindow(QApplication& app, const TransferJob& job, const Options& options)
{
    // No one can read a window on these platforms: end as soon as the run does.
    const QString platform = QGuiApplication::platformName();
    const bool invisible = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    UpdateWindow window(&job);
    if (options.centre)
        window.centreOn(*options.centre);
    window.show();
    WindowObserver observer;
    QObject::connect(&observer, &WindowObserver::logged, &window, &UpdateWindow::appendLog);
    QObject::connect(&observer, &WindowObserver::progressed, &window, &UpdateWindow::setProgress);
    QObject::connect(&observer, &WindowObserver::finishedOperation, &window, &UpdateWindow::operationFinished);
    std::atomic<bool> cancel = false;
    QObject::connect(&window, &UpdateWindow::cancelRequested, [&cancel] { cancel = true; });

    bool ok = false;
    QString error;
    observer.log(job.title);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        UpdateRunner runner(job, options.link, observer, &cancel);
        ok = runner.run();
        error = runner.error();
    }));
    QObject::connect(worker.get(), &QThread::finished, &window, [&] {
        window.finish(ok, error);
        if (!ok)
            printLine(updaterText(UpdaterText::kUpdateFailed).arg(error), true);
        // A visible window stays until the user has read its log and closes it.
        if (invisible || cancel)
            app.quit();
    });
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&] {
        if (window.isFinished())
            app.quit();
    });
    app.setQuitOnLastWindowClosed(false);
    worker->start();
    app.exec();
    worker->wait();
    return ok ? Success : TransferFailed;
}

int refuse(QApplication* app, const QString& error, const Options& options)
{
    printLine(error, true);
    if (!app)
        return JobRefused;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return JobRefused;
    UpdateWindow window(nullptr);
    window.appendLog(error);
    window.finish(false, error);
    if (options.centre)
        window.centreOn(*options.centre);
    window.show();
    app->exec();
    return JobRefused;
}
} // namespace

int main(int argc, char** argv)
{
#ifdef Q_OS_LINUX
    // A configurator or command line that is gone can no longer wait for the
    // result: end with it rather than go on writing a device no one watches.
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return TransferFailed;
#endif
    std::unique_ptr<QCoreApplication> app;
    QApplication* gui = nullptr;
    if (wantsWindow(argc, argv))
        app.reset(gui = new QApplication(argc, argv));
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(ProjectLayout::updaterBaseName());
    const Options options = parseOptions(*app);

    TransferJob job;
    if (const Status s = readTransferJob(options.jobPath, job); !s)
        return refuse(gui, s.error, options);
    return gui ? runInWindow(*gui, job, options) : runOnConsole(job, options);
}
