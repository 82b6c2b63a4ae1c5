// The activity loop driven through faked screens, the game thread on missing
// content, and the services the main thread calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/tasks.h"
#include "core/runtime/threads.h"
#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "game/game_fixture.h"
#include "game/state/game_state.h"
#include "game/kernel/game_thread.h"
#include "game/kernel/global_hotkeys.h"
#include "game/kernel/main_menu.h"
#include "game/kernel/game_start.h"
#include "game/world/starmap_seeding.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"
#include "game/battle/player_input.h"
#include "media/sound/audio_driver.h"

namespace game_thread_test {

namespace {

// Each faked screen takes the next step of the script: it must be the
// screen the step names, and it leaves the activity word (and the crew) as
// the step says. When the script runs out the game is aborted.
struct Step {
    std::string screen;
    uint16_t word;
    uint16_t crew = 0;
    uint16_t next = 0;  // NextActivity, for a load
};

std::vector<Step> g_script;
size_t g_at = 0;
std::vector<std::string> g_calls;

void Take(const char* screen)
{
    g_calls.push_back(screen);
    if (g_at >= g_script.size()) {
        GameActivity |= CHECK_ABORT;
        return;
    }
    const Step& s = g_script[g_at++];
    EXPECT_EQ(s.screen, screen) << "step " << g_at;
    GameActivity = s.word;
    if (s.crew)
        GlobData.sis.crewEnlisted = s.crew;
    if (s.next)
        NextActivity = s.next;
}

void FakeConverse(void) { Take("converse"); }
void FakeStarbase(void) { Take("starbase"); }
void FakeBomb(void) { Take("bomb"); }
void FakeExplore(void) { Take("explore"); }
void FakeHyperspace(void) { Take("hyperspace"); }
int FakeConversation(int id)
{
    g_calls.push_back("conversation " + std::to_string(id));
    return 0;
}
void FakeDefeat(int kind) { g_calls.push_back("defeat " + std::to_string(kind)); }
bool FakeQuickLoad(void)
{
    if (g_at < g_script.size() && g_script[g_at].screen == "load") {
        Take("load");
        return true;
    }
    return false;
}

struct LoopCase {
    const char* name;
    uint16_t start;
    std::vector<std::pair<const char*, int>> props;
    std::vector<Step> script;
    std::vector<std::string> calls;
    uint16_t lastActivity;
    bool surrenderSlides = false;
};

class ActivityLoop : public gametest::GameTest, public testing::WithParamInterface<LoopCase> {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        ActivityServices_install(ActivityServices{FakeConverse, FakeStarbase, FakeBomb, FakeExplore, FakeHyperspace,
                                                  FakeConversation, FakeDefeat, FakeQuickLoad});
        g_at = 0;
        g_calls.clear();
        g_showSurrenderSlides = false;
        NextActivity = 0;
    }
    void TearDown() override
    {
        ActivityServices_install(DefaultActivityServices());
        GameActivity = 0;
        NextActivity = 0;
        // The loop's record of the last activity and the surrender's slides
        // would otherwise reach the next game a test starts.
        LastActivity = 0;
        g_showSurrenderSlides = false;
        gametest::GameTest::TearDown();
    }
};

TEST_P(ActivityLoop, DispatchesEachWord)
{
    const LoopCase& c = GetParam();
    for (auto& [name, value] : c.props)
        setGameState(name, value);
    g_script = c.script;
    GameActivity = c.start;
    RunActivityLoop();
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(g_at, c.script.size());
    EXPECT_EQ(LastActivity.load(), c.lastActivity);
    EXPECT_EQ(g_showSurrenderSlides, c.surrenderSlides);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ActivityLoop,
    testing::Values(
        LoopCase{"NewGameEntersSystemThenHyperspaceThenEncounter",
                 0x0804,
                 {},
                 {{"explore", 0x0003}, {"hyperspace", 0x0403}, {"converse", 0x4003}},
                 {"explore", "hyperspace", "converse"},
                 0x4003},
        LoopCase{"EncounterInSystemReentersTheSystem",
                 0x0404,
                 {},
                 {{"converse", 0x0004}, {"explore", 0x4004}},
                 {"converse", "explore"},
                 0x4004},
        LoopCase{"CrewLostEndsTheGameInHyperspace",
                 0x0003,
                 {},
                 {{"hyperspace", 0x0003, CREW_GAME_LOST}},
                 {"hyperspace"},
                 0x0003},
        LoopCase{"ActivityFiveEndsTheGame", 0x0003, {}, {{"hyperspace", 0x0005}}, {"hyperspace"}, 0x0005},
        LoopCase{"QuickLoadResumesTheSavedActivity",
                 0x0003,
                 {},
                 {{"load", 0x1003, 0, 0x0804}, {"explore", 0x4004}},
                 {"load", "explore"},
                 0x4004},
        LoopCase{"BombInstallationWinsOverEverything",
                 0x0003,
                 {{"VYLLIX_BOMB_STATE", 2}, {"STARBASE_AVAILABLE", 0}},
                 {{"bomb", 0x4004}},
                 {"bomb"},
                 0x4004},
        LoopCase{"StarbaseVisitWithBombState2",
                 0x0003,
                 {{"VYLLIX_BOMB_STATE", 2}, {"STARBASE_AVAILABLE", 1}},
                 {{"starbase", 0x4004}},
                 {"starbase"},
                 0x4004},
        LoopCase{"StarbaseVisitByGlobalFlags",
                 0x0403,
                 {{"GLOBAL_FLAGS_AND_DATA", 255}},
                 {{"starbase", 0x4004}},
                 {"starbase"},
                 0x4004},
        LoopCase{"SurrenderShowsTheSlides",
                 0x0403,
                 {},
                 {{"converse", 0x2403, CREW_GAME_LOST}},
                 {"converse"},
                 0x2003,
                 true},
        LoopCase{"LastRaceStandingEndsWithItsMessage",
                 0x0003,
                 {{"TEMU_RAK_KILLED_ALL", 1}},
                 {{"hyperspace", 0x0003, CREW_GAME_LOST}},
                 {"hyperspace", "conversation 21"},
                 0x0003}),
    [](const testing::TestParamInfo<LoopCase>& i) { return std::string(i.param.name); });

class HyperspaceFrame : public gametest::GameTest {};

TEST_F(HyperspaceFrame, PortalCounterStaysWithinZeroAndNine)
{
    StartGame();
    setGameState("QUENDEL_SPACE", 1);
    for (int i = 0; i < 20; ++i)
        HyperspaceFrameCallback();
    EXPECT_EQ(getGameState("QUENDEL_SPACE_COUNTER"), 9u);
    setGameState("QUENDEL_SPACE", 0);
    for (int i = 0; i < 20; ++i)
        HyperspaceFrameCallback();
    EXPECT_EQ(getGameState("QUENDEL_SPACE_COUNTER"), 0u);
}

// A map that no seed can make: the menu's game is not set up, nothing of it
// is left, and the activity is cleared for the main menu to come back.
class MenuGame : public gametest::GameTest {
protected:
    void TearDown() override
    {
        g_seedPlotBudgetIdle = oldIdle_;
        ClearPlayerInputAll();
        ReplaceActivityWord(ACTIVITY_NONE);
        LastActivity = 0;
        DefaaultStarmap(g_starArray);
        DefaultPlot(g_plotMap, g_starArray);
        DefaultQuasispace(g_portalMap);
        GameTest::TearDown();
    }
    uint32_t oldIdle_ = g_seedPlotBudgetIdle;
};

TEST_F(MenuGame, AMapThatCannotBeMadeStartsNoGameAndClearsTheActivity)
{
    g_optSeedType = 3;
    g_optCustomSeed = 1234;
    g_seedPlotBudgetIdle = 5;
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);  // what the menu leaves there
    LastActivity = CHECK_LOAD | CHECK_RESTART;
    const uint8_t savedControl[2] = {g_playerControl[0], g_playerControl[1]};
    g_playerControl[0] = g_playerControl[1] = 1;  // both sides played by hand
    const bool inputs = SetPlayerInputAll();
    g_playerControl[0] = savedControl[0];
    g_playerControl[1] = savedControl[1];
    ASSERT_TRUE(inputs);
    LogCapture log;
    EXPECT_FALSE(SetUpMenuGame());
    EXPECT_TRUE(log.contains("the game is not started.")) << "the failure is logged";
    EXPECT_EQ(GameActivity.load(), 0u);
    EXPECT_EQ(LastActivity.load(), 0u);
    EXPECT_EQ(GlobData.raceQueue.head, nullptr) << "no game structures are left";
    EXPECT_EQ(GlobData.encounterQueue.pool, nullptr);
    EXPECT_EQ(PlayerInput[0], nullptr);
    EXPECT_EQ(PlayerInput[1], nullptr);

    // With the work to make it, the same choice sets the game up.
    g_seedPlotBudgetIdle = oldIdle_;
    g_optCustomSeed = 1234;
    LastActivity = CHECK_LOAD | CHECK_RESTART;
    ASSERT_TRUE(SetUpMenuGame());
    EXPECT_NE(GlobData.raceQueue.head, nullptr);
    UninitGameStructures();
}

// The game thread starts the audio driver first (the silent one here), whose
// playback runs as a task.
class GameThread : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        InitThreadSystem();
        InitTaskSystem();
    }
    void TearDown() override
    {
        StopAudioDriver();
        UninitTaskSystem();
        UninitThreadSystem();
        ContentTest::TearDown();
    }
};

TEST_F(GameThread, MissingBaseContentGivesTheFourFatalLines)
{
    g_gameThreadDone = 0;
    LogCapture log;
    EXPECT_EQ(Kelvast2Main(nullptr), 1);
    EXPECT_EQ(g_gameThreadDone.load(), 1);
    EXPECT_TRUE(log.contains("*** FATAL ERROR: Could not load basic content ***"));
    EXPECT_TRUE(log.contains("This file is typically called qz-0.8.5-content.vrn.  VRN was expecting"));
    EXPECT_TRUE(log.contains("/packages directory."));
    EXPECT_TRUE(log.contains("Fix your installation and rerun VRN."));
    EXPECT_FALSE(log.contains("We've loaded the Kernel"));
    SetLogExitBox(false, false);
}

TEST(GlobalHotkeys, FullscreenFlags)
{
    struct Case {
        int flags, factor, expected;
    };
    for (Case c : {Case{0x000, 0, 0x001}, Case{0x001, 0, 0x000}, Case{0x101, 0, 0x000}, Case{0x100, 1, 0x000},
                   Case{0x000, 2, 0x009}, Case{0x109, 2, 0x000}, Case{0x040, 0, 0x041}})
        EXPECT_EQ(ToggleFullscreenFlags(c.flags, c.factor), c.expected) << std::hex << c.flags;
}

TEST(PlayerInputs, ControlBytesMakeContexts)
{
    uint8_t saved[2] = {g_playerControl[0], g_playerControl[1]};
    for (uint8_t control : {0x01, 0x02, 0x06, 0x08, 0x31}) {
        g_playerControl[0] = control;
        g_playerControl[1] = 0x02;
        EXPECT_TRUE(SetPlayerInputAll()) << int(control);
        EXPECT_NE(PlayerInput[0], nullptr);
        ClearPlayerInputAll();
        EXPECT_EQ(PlayerInput[0], nullptr);
    }
    g_playerControl[0] = saved[0];
    g_playerControl[1] = saved[1];
}

TEST(PlayerInputsDeathTest, OtherControlMethodEndsTheProgram)
{
    uint8_t saved = g_playerControl[0];
    g_playerControl[0] = 0x04;
    EXPECT_EXIT(SetPlayerInput(0), testing::ExitedWithCode(1), "Invalid control method in SetPlayerInput\\(\\)\\.");
    g_playerControl[0] = saved;
}

}  // namespace

namespace {

TEST(ActivityWord, WholeWordWritesKeepAnAbortRequest)
{
    GameActivity = 0x0804 | CHECK_ABORT;
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    EXPECT_EQ(GameActivity.load(), ACTIVITY_HYPERSPACE | CHECK_ABORT);
    GameActivity = 0x0804;
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    EXPECT_EQ(GameActivity.load(), ACTIVITY_HYPERSPACE);
    GameActivity = 0;
}

}  // namespace

}  // namespace game_thread_test
