#include "game/kernel/game_abort.h"

#include "core/runtime/timing.h"
#include "game/kernel/game_activity.h"

void RequestGameAbort(void)
{
    GameActivity.fetch_or(CHECK_ABORT);
    Thread_yield();
}
