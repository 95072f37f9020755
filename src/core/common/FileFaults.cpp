/*
 * Keeps one process-wide fault plan behind a mutex. It holds a step name that always fails and a
 * counter that fails the nth counted step. A call matching the always-failing name returns before
 * the counter moves.
 */
#include "core/common/FileFaults.h"

#include <cstring>
#include <mutex>

namespace {
struct Plan {
    int failAt = 0;
    int error = 0;
    int seen = 0;
    const char* always = nullptr;
    int alwaysError = 0;
};
std::mutex g_lock;
Plan g_plan;
} // namespace

void FileFaults::failStep(int nth, int error)
{
    std::lock_guard lock(g_lock);
    g_plan.seen = 0;
    g_plan.failAt = nth;
    g_plan.error = error;
}

void FileFaults::failAlways(const char* step, int error)
{
    std::lock_guard lock(g_lock);
    g_plan.always = step;
    g_plan.alwaysError = error;
}

void FileFaults::clear()
{
    std::lock_guard lock(g_lock);
    g_plan = Plan{};
}

int FileFaults::stepsSeen()
{
    std::lock_guard lock(g_lock);
    return g_plan.seen;
}

int FileFaults::injected(const char* step)
{
    std::lock_guard lock(g_lock);
    if (g_plan.always && std::strcmp(g_plan.always, step) == 0)
        return g_plan.alwaysError;
    const int n = ++g_plan.seen;
    // After failStep(3, EIO), the third counted call returns EIO and later ones return 0. A failAt
    // of 0 turns this off.
    return g_plan.failAt > 0 && n == g_plan.failAt ? g_plan.error : 0;
}
