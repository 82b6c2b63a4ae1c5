// The words the main thread and the game thread share: the main thread's
// abort request and input flush race the game thread's polls and activity
// steps without a lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/runtime/timing.h"
#include "game/kernel/game_abort.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

namespace kernel_threads_test {

namespace {

TEST(KernelThreads, AbortAndFlushFromTheMainThreadRaceTheGameThread)
{
    GameActivity = 0;
    std::atomic<bool> stop{false};
    std::thread game([&] {
        while (!stop) {
            PollInputState();
            ReplaceActivityWord(ACTIVITY_HYPERSPACE);
            SetActivityFlags(START_ENCOUNTER);
            ClearActivityFlags(START_ENCOUNTER);
        }
    });
    for (int i = 0; i < 200; ++i) {
        ImmediateInputState[MenuCell(KEY_MENU_UP)] = i & 1;
        RequestInputFlush();
    }
    RequestGameAbort();
    // The abort survives every whole-word write the game thread makes.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    stop = true;
    game.join();
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    GameActivity = 0;
    ImmediateInputState[MenuCell(KEY_MENU_UP)] = 0;
    ResetInputSnapshots();
    (void)InputWake_take();
}

}  // namespace

}  // namespace kernel_threads_test
