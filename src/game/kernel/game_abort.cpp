#include "game/kernel/game_abort.h"

#include "core/runtime/timing.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

void RequestGameAbort(void)
{
    GameActivity.fetch_or(CHECK_ABORT);
    PauseRequested = 0;
    // A screen resting until input sees the abort now, not at its next wake.
    InputWake_post();
    Thread_yield();
}
