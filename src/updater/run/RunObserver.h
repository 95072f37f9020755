#pragma once

#include <QString>

// What a run reports while it works. Called on the thread that runs it.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void log(const QString& line) = 0;
    // `operation` counts from 0; `done` of `total` steps (chunks written and read back).
    virtual void progress(int operation, int done, int total) = 0;
    virtual void operationFinished(int operation, bool ok) = 0;
};
