/*
 * Moves one timer through the check's schedule: setUp leaves it stopped at the first interval,
 * follow runs it only while Version_Check_Enabled holds, and startRepeating sets the two-hour
 * interval.
 */
#include "core/version/UpdateCheckTimer.h"

#include "core/app/Startup.h"

#include <QTimer>

namespace UpdateCheckTimer {

void setUp(QTimer& timer)
{
    timer.stop();
    timer.setInterval(kFirstMs);
}

void follow(QTimer& timer, const AppState& state)
{
    if (!Version_Check_Enabled(state))
        timer.stop();
    else if (!timer.isActive())
        timer.start();
}

void startRepeating(QTimer& timer)
{
    timer.setInterval(kRepeatMs);
    timer.start();
}

} // namespace UpdateCheckTimer
