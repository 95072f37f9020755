#include "core/app/StartProgram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
constexpr int kPaceMs = 10;
}

bool Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo, int limitMs)
{
    // Not parented and not deleted while it runs: destroying a running QProcess
    // would kill the program, and a program past the limit must go on.
    auto* proc = new QProcess;
    proc->setProgram(NomeSW);
#ifdef Q_OS_WIN
    proc->setNativeArguments(Parameter);
    proc->setCreateProcessArgumentsModifier([tipo](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = tipo ? SW_HIDE : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(tipo);
    proc->setArguments(QProcess::splitCommand(Parameter));
#endif
    // Its output goes where ours goes; an unread pipe could fill up and stall it.
    proc->setProcessChannelMode(QProcess::ForwardedChannels);
    proc->setInputChannelMode(QProcess::ForwardedInputChannel);

    proc->start();
    if (!proc->waitForStarted(-1)) {
        delete proc;
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    while (proc->state() != QProcess::NotRunning) {
        if (clock.elapsed() >= limitMs) {
            QObject::connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
            return true;
        }
        proc->waitForFinished(kPaceMs);
        // Keeps the windows painted; clicks and keys wait until we are done.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    delete proc;
    return true;
}
