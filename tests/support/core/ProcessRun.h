#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a program started by a test left behind.
struct ProcessRun {
    int exitCode = -1; // -1 when it crashed, did not start or did not finish
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
};

// Runs `program` to its end. One that hangs is killed after `timeoutMs`, so
// that the test fails with a reason instead of running into ctest's time-out.
ProcessRun runProcess(const QString& program, const QStringList& args, int timeoutMs = 60000);

// The number of a process that has ended and been waited for: no process
// has it until the system hands it out again.
qint64 endedProcessId();
