// The global keys (abort, fullscreen, screenshot) are acted on by the main
// thread; the game thread polls the same cells.
#include <gtest/gtest.h>

#include "game/kernel/global_hotkeys.h"
#include "game/ui/input_loop.h"

namespace {

class GlobalHotkeyPresses : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        for (int i = 0; i < NUM_INPUT_CELLS; ++i)
            ImmediateInputState[i] = 0;
        ResetInputSnapshots();
    }
};

// A tap whose press and release one drain of the events read leaves only the
// press latch; the game thread's poll may come before the main thread looks.
// The press is the main thread's all the same, and is taken once; a key held
// on without a new press is not taken again.
TEST_F(GlobalHotkeyPresses, ATapIsTakenOnceByTheMainThreadEvenAfterTheGameThreadPolled)
{
    struct Case {
        int32_t cell;      // the cell as the drain left it
        bool gamePollsFirst;
        uint32_t taken;    // TakeGlobalHotkeyPresses, then again
    };
    const uint32_t shot = 1u << KEY_MENU_SCREENSHOT;
    const Case cases[] = {
        {CONTROL_PRESS_LATCH, true, shot},
        {CONTROL_PRESS_LATCH, false, shot},
        {CONTROL_PRESS_LATCH | 1, true, shot},
        {1, false, 0},  // held on, its press taken before
    };
    for (const Case& c : cases) {
        Clear();
        ImmediateInputState[MenuCell(KEY_MENU_SCREENSHOT)] = c.cell;
        if (c.gamePollsFirst)
            PollInputState();
        EXPECT_EQ(TakeGlobalHotkeyPresses(), c.taken) << c.cell << (c.gamePollsFirst ? " after a poll" : "");
        EXPECT_EQ(TakeGlobalHotkeyPresses(), 0u) << c.cell;
        // The game thread never reads the global key's press as its own.
        PollInputState();
        EXPECT_EQ(CurrentInputState.cells[MenuCell(KEY_MENU_SCREENSHOT)] & CONTROL_PRESS_LATCH, 0);
    }
    // The other keys' presses stay the game thread's.
    ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = CONTROL_PRESS_LATCH;
    EXPECT_EQ(TakeGlobalHotkeyPresses(), 0u);
    PollInputState();
    EXPECT_NE(CurrentInputState.cells[MenuCell(KEY_MENU_SELECT)] & CONTROL_PRESS_LATCH, 0);
}

}  // namespace
