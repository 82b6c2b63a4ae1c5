#include "game/ui/input_waits.h"

#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

namespace {

constexpr TimeCount kPollTicks = 21;

// A load the quick-load key marked ends a wait as an abort does: the screen
// waiting is left at once, and the game loop loads.
bool Interrupted(TimeCount deadline)
{
    return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) || QuitRequested.load() != 0 ||
           (deadline != WAIT_NO_DEADLINE && TimeCount_now() >= deadline);
}

int AwaitUntil(bool (*done)(void), TimeCount deadline, bool flush)
{
    int result = 0;
    for (;;) {
        if (Interrupted(deadline))
            break;
        if (done()) {
            result = 1;
            break;
        }
        Thread_sleep(kPollTicks);
    }
    if (flush)
        FlushInput();
    return result;
}

bool NothingHeld(void) { return !AnyKeyHeld(); }

TimeCount DeadlineFrom(int timeout)
{
    return timeout < 0 ? WAIT_NO_DEADLINE : TimeCount_now() + static_cast<TimeCount>(timeout);
}

}  // namespace

int AwaitInputReleaseUntil(TimeCount deadline, bool flush) { return AwaitUntil(NothingHeld, deadline, flush); }

int AwaitAnyInputUntil(bool fresh, TimeCount deadline, bool flush)
{
    if (fresh && !AwaitInputReleaseUntil(deadline, false)) {
        if (flush)
            FlushInput();
        return 0;
    }
    return AwaitUntil(AnyKeyHeld, deadline, flush);
}

int AwaitActionInputUntil(bool fresh, TimeCount deadline, bool flush)
{
    if (fresh && !AwaitInputReleaseUntil(deadline, false)) {
        if (flush)
            FlushInput();
        return 0;
    }
    return AwaitUntil(ActionKeyHeld, deadline, flush);
}

int AwaitAnyInput(bool fresh, int timeout, bool flush) { return AwaitAnyInputUntil(fresh, DeadlineFrom(timeout), flush); }

int AwaitActionInput(bool fresh, int timeout, bool flush)
{
    return AwaitActionInputUntil(fresh, DeadlineFrom(timeout), flush);
}

int AwaitInputRelease(int timeout, bool flush) { return AwaitInputReleaseUntil(DeadlineFrom(timeout), flush); }
