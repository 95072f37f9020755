#pragma once

#include "updater/run/ConsoleLog.h"

#include <QObject>

// Hands a run's reports from the worker thread to the window (queued
// signals) and prints them on standard output as well.
class WindowObserver : public QObject, public RunObserver {
    Q_OBJECT
public:
    void log(const QString& line) override
    {
        m_console.log(line);
        emit logged(line);
    }
    void progress(int operation, int done, int total) override
    {
        m_console.progress(operation, done, total);
        emit progressed(operation, done, total);
    }
    void operationFinished(int operation, bool ok) override
    {
        m_console.operationFinished(operation, ok);
        emit finishedOperation(operation, ok);
    }

signals:
    void logged(const QString& line);
    void progressed(int operation, int done, int total);
    void finishedOperation(int operation, bool ok);

private:
    ConsoleLog m_console;
};
