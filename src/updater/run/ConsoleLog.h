#pragma once

#include "updater/run/RunObserver.h"

#include <QList>

// Progress on standard output: every log line, and each operation's progress
// in steps of ten per cent so that a log stays short.
class ConsoleLog : public RunObserver {
public:
    void log(const QString& line) override;
    void progress(int operation, int done, int total) override;
    void operationFinished(int operation, bool ok) override;

private:
    QList<int> m_shown; // last tenth printed per operation
};

// One line on standard output (or standard error), flushed at once so that
// a parent process sees it while the run goes on.
void printLine(const QString& line, bool error = false);
