/*
 * Supplies the program's single steady clock, counting from the first steadyWaitClock() call;
 * negative sleeps are treated as zero.
 */
#include "core/common/WaitClock.h"

#include <QElapsedTimer>
#include <QThread>

namespace {
class SteadyWaitClock final : public WaitClock {
public:
    SteadyWaitClock() { m_since.start(); }
    qint64 nowMs() const override { return m_since.elapsed(); }
    void sleepMs(int ms) override { QThread::msleep(static_cast<unsigned long>(qMax(0, ms))); }

private:
    QElapsedTimer m_since;
};
} // namespace

WaitClock& steadyWaitClock()
{
    static SteadyWaitClock clock;
    return clock;
}
