#include "core/runtime/input_seen.h"

#include <atomic>

namespace {

std::atomic<bool> g_running{false};
std::atomic<bool> g_idle{false};
std::atomic<bool> g_drained{false};
std::atomic<TimeCount> g_drainedAt{0};

}  // namespace

void InputSeen_setMainLoop(bool running)
{
    g_drained = false;
    g_idle = false;
    g_running = running;
}

void InputSeen_drained(TimeCount now)
{
    g_drainedAt = now;
    g_drained = true;
    // The drain after a wait: the keys are known up to it from now on.
    g_idle = false;
}

// A wait ends before the drain that it woke for is stamped, and a poll in
// between (woken by that drain's first event) would measure a fresh press
// from the drain before the wait, up to the whole wait ago: the keys read
// as they are until the stamp comes.
void InputSeen_setIdle(bool idle)
{
    if (idle)
        g_idle = true;
}

TimeCount InputSeenUntil(TimeCount now)
{
    if (!g_running.load() || !g_drained.load() || g_idle.load())
        return now;
    const TimeCount at = g_drainedAt.load();
    // A drain stamped after `now` was read (another thread's clock read
    // came first) counts as now.
    return static_cast<int32_t>(now - at) < 0 ? now : at;
}
