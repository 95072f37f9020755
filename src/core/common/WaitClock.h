#pragma once

#include <QtGlobal>

// The time that rules with waits and limits read. The program uses the steady
// system clock; a test puts in a clock it moves on at once, so no test waits.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    // Milliseconds from a fixed point; never goes back.
    virtual qint64 nowMs() const = 0;
    // Returns once `ms` have passed.
    virtual void sleepMs(int ms) = 0;
};

// The steady system clock; one for the whole program.
WaitClock& steadyWaitClock();
