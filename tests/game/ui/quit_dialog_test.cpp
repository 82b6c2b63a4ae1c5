// The quit confirmation and the waits for input, with scripted input cells
// on the manual clock.
#include <gtest/gtest.h>

#include "fakes/manual_clock.h"
#include "fakes/scoped_music_fades.h"
#include "fakes/scripted_input.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"
#include "game/ui/input_waits.h"
#include "game/ui/popup_window.h"
#include "game/ui/quit_dialog.h"

namespace quit_dialog_test {

namespace {

using fakes::InputStep;

class QuitDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = GameActivity.load();
        GameActivity = 0;
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
    }
    void TearDown() override
    {
        GameActivity = saved_;
        QuitConfirmRequested = 0;
        PauseRequested = 0;
        // A scripted key may still be held when a test ends.
        ResetInputSnapshots();
    }
    uint16_t saved_ = 0;
};

constexpr int kLeft = MenuCell(KEY_MENU_LEFT);
constexpr int kRight = MenuCell(KEY_MENU_RIGHT);
constexpr int kSelect = MenuCell(KEY_MENU_SELECT);
constexpr int kCancel = MenuCell(KEY_MENU_CANCEL);

TEST_F(QuitDialog, AnswersFollowTheChoice)
{
    struct Case {
        const char* name;
        std::vector<InputStep> steps;  // times relative to 1000 ms
        int result;
    };
    const std::vector<Case> cases = {
        {"cancel", {{1100, kCancel, true}}, 0},
        {"select on the initial no", {{1100, kSelect, true}}, 0},
        {"right then select", {{1100, kRight, true}, {1200, kRight, false}, {1300, kSelect, true}}, 1},
        {"right, left, select", {{1100, kRight, true}, {1150, kRight, false}, {1200, kLeft, true},
                                 {1250, kLeft, false}, {1300, kSelect, true}}, 0},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add(c.steps);
        GameActivity = 0;
        QuitConfirmRequested = 1;
        EXPECT_EQ(RunQuitConfirmDialog(), c.result) << c.name;
        EXPECT_EQ(ActivityFlagsSet(CHECK_ABORT), c.result == 1) << c.name;
        EXPECT_EQ(PopupActive, 0) << c.name;
        EXPECT_EQ(QuitConfirmRequested.load(), 0) << c.name;
        EXPECT_LT(clock.nowMs(), 2000u) << c.name;
    }
}

// A screen animating by the clock (the dialogue's portrait) is told how long
// a cancelled quit confirmation held the game still.
TEST_F(QuitDialog, CancelTellsHowLongTheGameStoodStill)
{
    static uint32_t held = 0;
    held = 0;
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add({{1500, kCancel, true}});
    g_gameStillHook = [](uint32_t ticks) { held += ticks; };
    EXPECT_EQ(RunQuitConfirmDialog(), 0);
    g_gameStillHook = nullptr;
    // 500 ms at least, and about one poll more.
    EXPECT_GE(held, 420u);
    EXPECT_LE(held, 420u + 60u);
}

TEST_F(QuitDialog, PopupClosesOnANewPressOnly)
{
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    // The press that opened it is still held: the pop-up stays up.
    ImmediateInputState[kSelect] = 1;
    input.add({{1300, kSelect, false}, {2000, kCancel, true}});
    ShowPopupWindow("line one\nline two");
    EXPECT_GE(clock.nowMs(), 2000u);
    EXPECT_EQ(PopupActive, 0);
}

// Opened while the music fades in (the main menu's music after start-up),
// the box fades it down; No fades it back to where that fade was taking
// it, not to where it had come so far.
TEST_F(QuitDialog, CancelFadesTheMusicBackToWhereItsFadeWasHeading)
{
    fakes::ScopedMusicFades fades;
    struct Case {
        const char* what;
        int now, fadingTo;  // -1: no fade runs
        int endsAt;
    };
    const Case cases[] = {
        {"fading in", 40, 230, 230},
        {"fading out", 200, 0, 0},
        {"no fade", 160, -1, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add({{1500, kCancel, true}});
        ApplyMusicVolume(c.now);
        if (c.fadingTo >= 0)
            StartMusicFade(c.fadingTo, 2520);
        EXPECT_EQ(RunQuitConfirmDialog(), 0);
        EXPECT_EQ(StreamDecoder_fadeEndVolume(), c.endsAt) << "the music's fade after the box";
    }
}

TEST_F(QuitDialog, AnAbortWhileOpenQuits)
{
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    Alarm_addAt(1200, [](void*) { SetActivityFlags(CHECK_ABORT); }, nullptr);
    EXPECT_EQ(RunQuitConfirmDialog(), 1);
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
}

TEST_F(QuitDialog, WaitsStopAtAbortAndDeadline)
{
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    SetActivityFlags(CHECK_ABORT);
    EXPECT_EQ(AwaitAnyInput(true, -1, true), 0);
    EXPECT_EQ(clock.nowMs(), 1000u);
    ClearActivityFlags(CHECK_ABORT);

    ImmediateInputState[kSelect] = 1;
    const uint32_t before = clock.nowMs();
    EXPECT_EQ(AwaitInputRelease(0, false), 0);
    EXPECT_LE(clock.nowMs() - before, 30u);  // at most one poll of 21 ticks

    input.add({{1500, kSelect, false}});
    EXPECT_EQ(AwaitInputRelease(-1, true), 1);
    EXPECT_GE(clock.nowMs(), 1500u);

    input.add({{2000, kCancel, true}});
    EXPECT_EQ(AwaitActionInput(true, 840 * 5, false), 1);
    EXPECT_GE(clock.nowMs(), 2000u);
}

}  // namespace

}  // namespace quit_dialog_test
