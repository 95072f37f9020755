#include "core/app/StartProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
constexpr int kPaceMs = 10;

// Splits what has come in so far into lines; a line still being written
// waits in `pending` for its end. `tail` keeps the last non-blank ones.
class LineTail {
public:
    // Returns the last complete non-blank line of what came in, or an empty string.
    QString take(const QByteArray& bytes, QStringList& tail)
    {
        m_pending += bytes;
        QString last;
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            if (!line.isEmpty()) {
                keep(line, tail);
                last = line;
            }
        }
        return last;
    }
    // A last line without its end, once the program has ended.
    QString rest(QStringList& tail)
    {
        const QString line = QString::fromLocal8Bit(m_pending).trimmed();
        m_pending.clear();
        if (!line.isEmpty())
            keep(line, tail);
        return line;
    }

private:
    static void keep(const QString& line, QStringList& tail)
    {
        tail << line;
        if (tail.size() > kProgramTailLines)
            tail.removeFirst();
    }
    QByteArray m_pending;
};

// Both channels read as they come in: standard output goes on to ours, and
// the lines of both join the run's tail.
struct Channels {
    LineTail out;
    LineTail err;

    void read(QProcess& proc, ProgramRun& run, bool forward)
    {
        const QByteArray bytes = proc.readAllStandardOutput();
        if (forward && !bytes.isEmpty()) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        }
        out.take(bytes, run.lastLines);
        if (const QString line = err.take(proc.readAllStandardError(), run.lastLines); !line.isEmpty())
            run.lastErrorLine = line;
    }
    void finish(ProgramRun& run)
    {
        out.rest(run.lastLines);
        if (const QString line = err.rest(run.lastLines); !line.isEmpty())
            run.lastErrorLine = line;
    }
};

constexpr int kStopGraceMs = 2000;

ProgramRun runAndWait(QProcess* proc, int limitMs, bool captureErrors, bool keepOutput = true,
                      const std::atomic<bool>* stop = nullptr)
{
    ProgramRun run;
    // Output we do not read goes where ours goes: an unread pipe could fill up and stall it.
    proc->setProcessChannelMode(captureErrors ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    if (captureErrors && !keepOutput)
        proc->setStandardOutputFile(QProcess::nullDevice());
    proc->setInputChannelMode(QProcess::ForwardedInputChannel);
    proc->start();
    if (!proc->waitForStarted(-1)) {
        delete proc;
        return run;
    }
    run.started = true;

    Channels channels;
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
                channels.read(*proc, run, keepOutput);
            QObject::connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
            return run;
        }
        proc->waitForFinished(kPaceMs);
        if (captureErrors)
            channels.read(*proc, run, keepOutput);
        // Keeps the windows painted; clicks and keys wait until we are done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (captureErrors) {
        channels.read(*proc, run, keepOutput);
        channels.finish(run);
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
