// The abort request from the main thread: the abort flag goes up and a
// pending pause request is dropped, so that no pause screen holds up the
// game thread's way out.
#include "game/kernel/game_abort.h"

#include <gtest/gtest.h>

#include "core/runtime/timing.h"
#include "fakes/manual_clock.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

namespace game_abort_test {

namespace {

TEST(RequestGameAbort, SetsTheAbortFlagAndClearsThePauseRequest)
{
    const auto savedActivity = GameActivity.load();
    GameActivity = 0x0105;
    PauseRequested = 1;
    QuitConfirmRequested = 1;
    RequestGameAbort();
    EXPECT_EQ(GameActivity.load(), 0x0105 | CHECK_ABORT);
    EXPECT_EQ(PauseRequested.load(), 0);
    EXPECT_EQ(QuitConfirmRequested.load(), 1);  // served by the poll, not here
    EXPECT_TRUE(InputWake_take()) << "the request wakes the game thread";
    QuitConfirmRequested = 0;
    GameActivity = savedActivity;
}

// A screen resting until input (a menu) sees the abort at once: the
// request wakes the game thread's wait for input.
TEST(RequestGameAbort, WakesAScreenRestingUntilInput)
{
    const auto savedActivity = GameActivity.load();
    fakes::ManualClock clock(1000);
    RequestGameAbort();
    const uint32_t before = clock.nowMs();
    EXPECT_TRUE(Thread_sleepUntilInput(TimeCount_now() + 10 * ONE_SECOND));
    EXPECT_EQ(clock.nowMs(), before) << "no wait at all";
    GameActivity = savedActivity;
}

}  // namespace

}  // namespace game_abort_test
