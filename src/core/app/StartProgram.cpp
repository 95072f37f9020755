#include "core/app/StartProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
constexpr int kPaceMs = 10;

// Keeps the last non-blank line of what has come in so far; a line still
// being written waits in `pending` for its end.
void takeErrorLines(QProcess& proc, QByteArray& pending, QString& last)
{
    pending += proc.readAllStandardError();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
        pending.remove(0, end + 1);
        if (!line.isEmpty())
            last = line;
    }
}

constexpr int kStopGraceMs = 2000;

ProgramRun runAndWait(QProcess* proc, int limitMs, bool captureErrors, bool keepOutput = true,
                      const std::atomic<bool>* stop = nullptr)
{
    ProgramRun run;
    // Output goes where ours goes; an unread pipe could fill up and stall it.
    proc->setProcessChannelMode(captureErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    if (!keepOutput) {
        proc->setProcessChannelMode(QProcess::SeparateChannels);
        proc->setStandardOutputFile(QProcess::nullDevice());
    }
    proc->setInputChannelMode(QProcess::ForwardedInputChannel);
    proc->start();
    if (!proc->waitForStarted(-1)) {
        delete proc;
        return run;
    }
    run.started = true;

    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    while (proc->state() != QProcess::NotRunning) {
        if (stop && stop->load() && !run.stopped) {
            run.stopped = true;
            proc->terminate();
            if (!proc->waitForFinished(kStopGraceMs))
                proc->kill();
            proc->waitForFinished(kStopGraceMs);
            continue;
        }
        if (clock.elapsed() >= limitMs) {
            // Not parented and not deleted while it runs: destroying a running
            // QProcess would kill the program, and a program past the limit must go on.
            if (captureErrors)
                takeErrorLines(*proc, pending, run.lastErrorLine);
            QObject::connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
            return run;
        }
        proc->waitForFinished(kPaceMs);
        if (captureErrors)
            takeErrorLines(*proc, pending, run.lastErrorLine);
        // Keeps the windows painted; clicks and keys wait until we are done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (captureErrors) {
        takeErrorLines(*proc, pending, run.lastErrorLine);
        if (const QString tail = QString::fromLocal8Bit(pending).trimmed(); !tail.isEmpty())
            run.lastErrorLine = tail;
    }
    run.finished = true;
    run.crashed = proc->exitStatus() == QProcess::CrashExit;
    run.exitCode = proc->exitCode();
    delete proc;
    return run;
}

QProcess* newProcess(const QString& program, bool hidden)
{
    auto* proc = new QProcess;
    proc->setProgram(program);
#ifdef Q_OS_WIN
    proc->setCreateProcessArgumentsModifier([hidden](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(hidden);
#endif
    return proc;
}
} // namespace

bool Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo, int limitMs)
{
    QProcess* proc = newProcess(NomeSW, tipo);
#ifdef Q_OS_WIN
    proc->setNativeArguments(Parameter);
#else
    proc->setArguments(QProcess::splitCommand(Parameter));
#endif
    return runAndWait(proc, limitMs, false).started;
}

ProgramRun Run_Program(const QString& program, const QStringList& arguments, bool hidden, int limitMs, bool keepOutput,
                       const std::atomic<bool>* stop)
{
    QProcess* proc = newProcess(program, hidden);
    proc->setArguments(arguments);
    return runAndWait(proc, limitMs, true, keepOutput, stop);
}
