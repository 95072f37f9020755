/*
 * Runs the updater program synchronously under a time limit. Standard output streams to an
 * optional callback, and the process is killed if the limit passes.
 */
#include "UpdaterProcess.h"

#include <QElapsedTimer>
#include <QProcess>

UpdaterRun runUpdater(const QStringList& args, int limitMs, const std::function<void(const QString&)>& onOutput,
                      const QProcessEnvironment& env)
{
    UpdaterRun run;
    QProcess p;
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(QStringLiteral(KX_UPDATER_EXE), args);
    // A program that does not start yields the defaults: exitCode -1 and finished false.
    if (!p.waitForStarted(5000))
        return run;
    while (p.state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
        p.waitForReadyRead(50);
        const QString more = QString::fromLocal8Bit(p.readAllStandardOutput());
        if (!more.isEmpty()) {
            run.out += more;
            // The callback always gets all output so far, not only the new part.
            if (onOutput)
                onOutput(run.out);
        }
    }
    // Not finished means the limit ran out, so the process is killed before its results are read.
    run.finished = p.waitForFinished(0) || p.state() == QProcess::NotRunning;
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.elapsedMs = clock.elapsed();
    run.out += QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    // A crash or a kill is reported as exit code -1. Standard error is read only once the process
    // has ended.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return run;
}
