// The global keys (abort, fullscreen, screenshot) are acted on by the main
// thread; the game thread polls the same cells.
#include <gtest/gtest.h>

#include "game/kernel/global_hotkeys.h"
#include "game/ui/input_loop.h"

namespace global_hotkeys_test {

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
        int key;
        int32_t cell;      // the cell as the drain left it
        bool gamePollsFirst;
        bool taken;        // by TakeGlobalHotkeyPresses (and then not again)
    };
    const Case cases[] = {
        {KEY_MENU_SCREENSHOT, CONTROL_PRESS_LATCH, true, true},
        {KEY_MENU_SCREENSHOT, CONTROL_PRESS_LATCH, false, true},
        {KEY_MENU_SCREENSHOT, CONTROL_PRESS_LATCH | 1, true, true},
        {KEY_MENU_SCREENSHOT, 1, false, false},  // held on, its press taken before
        {KEY_ABORT, CONTROL_PRESS_LATCH, true, true},
        {KEY_ABORT, CONTROL_PRESS_LATCH | 1, false, true},
        {KEY_ABORT, 1, true, false},
        {KEY_FULLSCREEN, CONTROL_PRESS_LATCH, true, true},
        {KEY_FULLSCREEN, CONTROL_PRESS_LATCH | 1, false, true},
        {KEY_FULLSCREEN, 1, true, false},
    };
    for (const Case& c : cases) {
        Clear();
        ImmediateInputState[MenuCell(c.key)] = c.cell;
        if (c.gamePollsFirst)
            PollInputState();
        const uint32_t taken = c.taken ? 1u << c.key : 0u;
        EXPECT_EQ(TakeGlobalHotkeyPresses(), taken)
            << "key " << c.key << ", cell " << c.cell << (c.gamePollsFirst ? " after a poll" : "");
        EXPECT_EQ(TakeGlobalHotkeyPresses(), 0u) << "key " << c.key << ", cell " << c.cell;
        // The game thread never reads the global key's press as its own.
        PollInputState();
        EXPECT_EQ(CurrentInputState.cells[MenuCell(c.key)] & CONTROL_PRESS_LATCH, 0) << "key " << c.key;
    }
    // The other keys' presses stay the game thread's.
    ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = CONTROL_PRESS_LATCH;
    EXPECT_EQ(TakeGlobalHotkeyPresses(), 0u);
    PollInputState();
    EXPECT_NE(CurrentInputState.cells[MenuCell(KEY_MENU_SELECT)] & CONTROL_PRESS_LATCH, 0);
}

}  // namespace

}  // namespace global_hotkeys_test
