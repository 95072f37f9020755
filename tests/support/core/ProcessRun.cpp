/*
 * Runs a program to its end under a time-out and returns its exit code and output, or produces a
 * process number that no running process holds.
 */
#include "ProcessRun.h"

#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

ProcessRun runProcess(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    ProcessRun run;
    // False on time-out or when the program never started; the process is then killed and reaped,
    // and exitCode stays -1.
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

qint64 endedProcessId()
{
    // The child exits at once and the parent reaps it, so the returned number belongs to no
    // running process.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}
