#include "ProcessRun.h"

#include <QProcess>

ProcessRun runProcess(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    ProcessRun run;
    if (!process.waitForFinished(timeoutMs)) {
        const QString why = process.errorString();
        process.kill();
        process.waitForFinished();
        run.err = "did not finish: " + why.toUtf8();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
