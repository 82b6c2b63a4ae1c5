// The main menu's input on the manual clock with scripted input cells: the
// idle timeout, moving between the items, the custom seed 404 and the
// difficulty chooser.
#include <optional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "fakes/scoped_screen_fade.h"
#include "core/options/option_globals.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/state/game_activity.h"
#include "game/kernel/main_menu.h"
#include "graphics/frames/screen_fade.h"

namespace main_menu_test {

namespace {

using fakes::InputStep;

constexpr int kUp = MenuCell(KEY_MENU_UP);
constexpr int kDown = MenuCell(KEY_MENU_DOWN);
constexpr int kLeft = MenuCell(KEY_MENU_LEFT);
constexpr int kSelect = MenuCell(KEY_MENU_SELECT);
constexpr int kCancel = MenuCell(KEY_MENU_CANCEL);

// A press of `ms` milliseconds.
std::vector<InputStep> Press(int cell, uint32_t at, uint32_t ms = 50)
{
    return {{at, cell, true}, {at + ms, cell, false}};
}

class MainMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        fade_.emplace();
        savedActivity_ = GameActivity.load();
        savedLast_ = LastActivity.load();
        saved_[0] = g_optMainMenuMusic;
        saved_[1] = g_optCustomSeed;
        saved_[2] = g_optDifficulty;
        saved_[3] = g_difficulty;
        g_optMainMenuMusic = 0;
        g_optCustomSeed = 0;
        g_optDifficulty = 0;
        GameActivity = 0;
        LastActivity = 0;
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
    }
    void TearDown() override
    {
        GameActivity = savedActivity_;
        LastActivity = savedLast_;
        g_optMainMenuMusic = saved_[0];
        g_optCustomSeed = saved_[1];
        g_optDifficulty = saved_[2];
        g_difficulty = saved_[3];
        fade_.reset();
    }
    // Runs the menu's input loop; the item it ended on.
    int Run(MainMenuState* state)
    {
        *state = MainMenuState{};
        state->inputFunc = MainMenuInput;
        RunInputLoop(reinterpret_cast<MenuLoopState*>(state), true);
        return state->currentItem;
    }
    uint16_t savedActivity_ = 0, savedLast_ = 0;
    int32_t saved_[4] = {};
    std::optional<fakes::ScopedScreenFade> fade_;
};

TEST_F(MainMenu, IdleTimeoutAndItsReset)
{
    struct Case {
        int music;
        std::vector<InputStep> steps;
        uint32_t endsAfterMs;  // from the clock's start
    };
    const std::vector<Case> cases = {
        {0, {}, 20000},
        {1, {}, 60000},
        {0, Press(kLeft, 11000), 31000},  // any direction resets the timer
        {0, Press(kDown, 15000), 35000},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        std::vector<InputStep> steps = c.steps;
        for (InputStep& s : steps)
            s.atMs += 1000;
        input.add(steps);
        g_optMainMenuMusic = c.music;
        GameActivity = 0;
        MainMenuState state;
        Run(&state);
        EXPECT_EQ(GameActivity.load(), ACTIVITY_KERNEL_LOADING) << c.endsAfterMs;
        const uint32_t elapsed = clock.nowMs() - 1000;
        EXPECT_GE(elapsed, c.endsAfterMs) << c.endsAfterMs;
        EXPECT_LE(elapsed, c.endsAfterMs + 100) << c.endsAfterMs;
        StopMainMenuMusic();
        EXPECT_EQ(MainMenuMusic, nullptr);
    }
}

TEST_F(MainMenu, UpFromTheFirstItemReachesQuitAndDownWraps)
{
    struct Case {
        std::vector<InputStep> steps;
        int item;
        uint16_t activity;
        uint16_t last;
    };
    auto join = [](std::vector<std::vector<InputStep>> parts) {
        std::vector<InputStep> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<Case> cases = {
        // Up to quit: the program is to end.
        {join({Press(kUp, 1200), Press(kSelect, 1400)}), MENU_QUIT, CHECK_ABORT, 0},
        // Up then down: back to new game, which starts a new game.
        {join({Press(kUp, 1200), Press(kDown, 1400), Press(kSelect, 1600)}), MENU_NEW_GAME,
         ACTIVITY_SOLAR_SYSTEM, CHECK_LOAD | CHECK_RESTART},
        // Down once: load game.
        {join({Press(kDown, 1200), Press(kSelect, 1400)}), MENU_LOAD_GAME, ACTIVITY_SOLAR_SYSTEM, CHECK_LOAD},
        // Down twice: the fleet battle mode.
        {join({Press(kDown, 1200), Press(kDown, 1400), Press(kSelect, 1600)}), MENU_FLEET_BATTLE, ACTIVITY_NONE, 0},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add(c.steps);
        GameActivity = 0;
        LastActivity = 0;
        MainMenuState state;
        EXPECT_EQ(Run(&state), c.item);
        EXPECT_EQ(GameActivity.load(), c.activity) << c.item;
        EXPECT_EQ(LastActivity.load(), c.last) << c.item;
    }
    // Down from quit wraps to new game.
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add(Press(kUp, 1200));
    input.add(Press(kDown, 1400));
    input.add(Press(kDown, 1600));
    input.add(Press(kSelect, 1800));
    MainMenuState state;
    EXPECT_EQ(Run(&state), MENU_LOAD_GAME);
}

// The item under the highlight is logged when the menu is first shown and
// after each move (walks steer the menu by these lines), in the order the
// moves came, and only then.
TEST_F(MainMenu, TheCursorsItemIsLoggedWhenShownAndAfterEachMove)
{
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    uint32_t at = 1200;
    for (int cell : {kUp, kDown, kDown, kLeft, kUp, kUp, kSelect}) {
        input.add(Press(cell, at));
        at += 200;
    }
    LogCapture log;
    MainMenuState state;
    EXPECT_EQ(Run(&state), MENU_QUIT);
    const std::string head = "The main menu's cursor is on ";
    std::vector<std::string> items;
    const std::string text = log.text();
    for (size_t p = text.find(head); p != std::string::npos; p = text.find(head, p + 1))
        items.push_back(text.substr(p + head.size(), text.find('\n', p) - p - head.size()));
    EXPECT_EQ(items, (std::vector<std::string>{"New Game.", "Quit.", "New Game.", "Load Game.", "New Game.", "Quit."}));
}

TEST_F(MainMenu, CustomSeed404EndsTheProgramAfterItsMessage)
{
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add(Press(kSelect, 1200));
    input.add(Press(kSelect, 1600));  // closes the pop-up
    g_optCustomSeed = 404;
    MainMenuState state;
    Run(&state);
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
    EXPECT_EQ(LastActivity.load(), 0);
}

TEST_F(MainMenu, DifficultyChooserMapsChoicesAndCancelKeepsTheMenu)
{
    EXPECT_EQ(DifficultyOfChoice(0), 1);  // easy
    EXPECT_EQ(DifficultyOfChoice(1), 0);  // normal
    EXPECT_EQ(DifficultyOfChoice(2), 2);  // hard
    struct Case {
        std::vector<InputStep> steps;
        bool chosen;
        int difficulty;
    };
    const std::vector<Case> cases = {
        {Press(kSelect, 1200), true, 0},  // the initial choice 1
        {{{1100, kUp, true}, {1150, kUp, false}, {1300, kSelect, true}}, true, 1},
        {{{1100, kDown, true}, {1150, kDown, false}, {1300, kSelect, true}}, true, 2},
        {{{1100, kDown, true}, {1150, kDown, false}, {1200, kDown, true}, {1250, kDown, false},
          {1300, kSelect, true}}, true, 1},  // down from 2 wraps to 0
        {Press(kCancel, 1200), false, 7},
        {{{1000, kSelect, true}, {1300, kSelect, false}, {1400, kCancel, true}}, false, 7},
    };
    for (const Case& c : cases) {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add(c.steps);
        g_difficulty = 7;
        MainMenuState state{};
        state.idleTimeout = MENU_IDLE_TIMEOUT;
        EXPECT_EQ(ChooseDifficulty(&state), c.chosen);
        EXPECT_EQ(g_difficulty, c.difficulty);
    }
    // With "choose", cancelling returns to the menu on the same item.
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    g_optDifficulty = 3;
    input.add(Press(kSelect, 1200));
    input.add(Press(kCancel, 1500));
    input.add(Press(kUp, 1800));
    input.add(Press(kSelect, 2000));
    MainMenuState state;
    EXPECT_EQ(Run(&state), MENU_QUIT) << GameActivity.load() << " " << LastActivity.load() << " " << clock.nowMs();
    EXPECT_TRUE(ActivityFlagsSet(CHECK_ABORT));
}

}  // namespace

}  // namespace main_menu_test
