// The quick-load key at the red alert of a meeting: the quick save's game
// runs at once, before anything the alert leads to (the talk or the fight).
// A new game flies in hyperspace and is quick saved; then a KESSIK group
// (hostile to a new game: its alert's menu of talk, fight and game menu
// comes up) closes in and meets the flagship. The real activity loop runs
// the meeting: the conversation's start, the alert screen with its input
// loop and the key polls, the quick load and the loaded game. The talk
// runs its real script without its screen; the loaded game's flight is
// only noted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/qio/qio.h"
#include "core/qio/qio_fixtures.h"
#include "game/hyperspace/encounter_alert.h"
#include "game/hyperspace/quasispace.h"
#include "game/saves/quick_save.h"
#include "game/saves/save_fixture.h"
#include "game/saves/save_slots.h"
#include "game/state/game_hooks.h"
#include "game/story_walk.h"
#include "game/world/hyperspace_groups.h"
#include "game/world/special_systems.h"
#include "media/sound/sound_effects.h"

namespace encounter_quick_load_test {

namespace {

using storywalk::g_talks;

// A load the key marks is taken within this many passes of the input loop.
constexpr int kFewPasses = 3;
// Passes the player waits at the alert before choosing its first item.
constexpr int kPlayerGoesOn = 40;
constexpr uint32_t kQuickSavedUnits = 4321;

struct Watch {
    int alerts = 0;
    bool alertUp = false;
    int keyDownAt = -1;  // the pass at which the quick-load key went down
    int talkChosenAt = -1;
    bool loaded = false;
    int loadedAt = -1;  // the pass after which the game loop loaded
    size_t talksBeforeLoad = 0;
    int battlesBeforeLoad = 0;
    int flights = 0;  // the loaded game's first activity
    uint32_t unitsInFlight = 0;
    uint16_t wordInFlight = 0;
};
Watch g_watch;

void ReleaseMenuKeys(void)
{
    ImmediateInputState[MenuCell(KEY_MENU_QUICKLOAD)] = 0;
    ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = 0;
}

uint8_t WatchedAlert(void)
{
    ++g_watch.alerts;
    g_watch.alertUp = true;
    const uint8_t item = RunEncounterAlert();
    g_watch.alertUp = false;
    ReleaseMenuKeys();
    return item;
}

bool WatchedQuickLoad(void)
{
    const bool loaded = QuickLoad();
    if (loaded && !g_watch.loaded) {
        g_watch.loaded = true;
        g_watch.loadedAt = storywalk::g_passes;
        g_watch.talksBeforeLoad = g_talks.size();
        g_watch.battlesBeforeLoad = storywalk::g_battles;
    }
    return loaded;
}

void LoadedGameFlies(void)
{
    ++g_watch.flights;
    g_watch.unitsInFlight = GlobData.sis.resUnits;
    g_watch.wordInFlight = GameActivity.load();
    SetActivityFlags(CHECK_ABORT);  // the walk ends here
}

// Each pass of an input loop: while the alert is up, the quick-load key
// goes down once (and up on the next pass); a player who then sees nothing
// happen chooses the alert's first item, the talk.
void OnPass(void)
{
    if (!g_watch.alertUp)
        return;
    if (g_watch.keyDownAt < 0) {
        ImmediateInputState[MenuCell(KEY_MENU_QUICKLOAD)] = 1 | CONTROL_PRESS_LATCH;
        g_watch.keyDownAt = storywalk::g_passes;
        return;
    }
    ImmediateInputState[MenuCell(KEY_MENU_QUICKLOAD)] = 0;
    if (g_watch.talkChosenAt < 0 && storywalk::g_passes - g_watch.keyDownAt >= kPlayerGoesOn) {
        ImmediateInputState[MenuCell(KEY_MENU_SELECT)] = 1 | CONTROL_PRESS_LATCH;
        g_watch.talkChosenAt = storywalk::g_passes;
    }
}

class EncounterQuickLoad : public storywalk::StoryWalk {
protected:
    void SetUp() override
    {
        StoryWalk::SetUp();
        g_watch = Watch{};
        g_quickLoadPending = false;
        qio_init();
        repository_ = qio_createRepository(0);
        ASSERT_NE(qio_mountDir(repository_, "/", qio_FSTYPE_STDIO, nullptr, nullptr, saves_.path().c_str(), nullptr,
                               qio_MOUNT_TOP, nullptr),
                  nullptr);
        saveDir_ = qio_openDir(repository_, "/", 0);
        ASSERT_NE(saveDir_, nullptr);
        SetSaveDirectory(saveDir_);
        savedServices_ = g_saveLoadServices;
        g_saveLoadServices = SaveLoadServices{savetest::RecreateScriptsForTest, savetest::ReloadMasterShipsForTest,
                                              RebuildRaceQueue, nullptr, GenerateStarmap};
        savedRequest_ = g_gameHooks.requestQuickLoad;
        g_gameHooks.requestQuickLoad = RequestQuickLoad;
        CommEncounterOps ops = g_commEncounter;
        ops.runEncounterAlert = WatchedAlert;
        g_commEncounter = ops;
        ActivityServices services = DefaultActivityServices();
        services.visitStarbase = storywalk::VisitStarbaseAndStop;
        services.completeBombInstallation = storywalk::Unexpected;
        services.startConversation = storywalk::NoTalk;
        services.showDefeatSlides = storywalk::NoSlides;
        services.runHyperspace = LoadedGameFlies;
        services.quickLoad = WatchedQuickLoad;
        ActivityServices_install(services);
        storywalk::g_onPass = OnPass;
    }
    void TearDown() override
    {
        ReleaseMenuKeys();
        g_quickLoadPending = false;
        g_gameHooks.requestQuickLoad = savedRequest_;
        g_saveLoadServices = savedServices_;
        SetSaveDirectory(nullptr);
        if (saveDir_)
            qio_closeDir(saveDir_);
        if (repository_)
            qio_destroyRepository(repository_);
        qio_uninit();
        ReinitQueue(&GlobData.encounterQueue);
        LastActivity = 0;
        StoryWalk::TearDown();
    }

    // A group of the race whose sphere holds the flagship's place.
    static void AddGroup(int race, int x, int y)
    {
        Encounter* e = EncounterOf(AllocLink(&GlobData.encounterQueue));
        ASSERT_NE(e, nullptr);
        *e = Encounter{};
        e->raceIndex = uint8_t(race);
        e->sphereX = int16_t(x);
        e->sphereY = int16_t(y);
        e->sphereRadius = 200;
        AppendLink(&GlobData.encounterQueue, &e->link);
    }

    qiotest::TempDir saves_;
    qio_Repository* repository_ = nullptr;
    qio_DirHandle* saveDir_ = nullptr;
    SaveLoadServices savedServices_{};
    void (*savedRequest_)(void) = nullptr;
};

TEST_F(EncounterQuickLoad, TheKeyAtTheAlertLoadsTheQuickSaveBeforeTheTalk)
{
    // In hyperspace, far from the meeting to come, the game is quick saved.
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    PutFlagshipAt(3000, 3000);
    ReinitQueue(&GlobData.encounterQueue);
    GlobData.sis.resUnits = kQuickSavedUnits;
    ASSERT_EQ(QuickSave(), 1);

    // The game goes on: a KESSIK group closes in and meets the flagship.
    GlobData.sis.resUnits = 7;
    AddGroup(RACE_KESSIK, 3000, 3010);
    GlobData.shipFacing = 1;
    const hypertest::FlightRun run = hypertest::Fly([](int) { return uint8_t(0); }, 3000);
    ASSERT_TRUE(run.ended) << "the group never met the flagship";
    ASSERT_TRUE(ActivityFlagsSet(START_ENCOUNTER));
    ASSERT_NE(GlobData.encounterQueue.head, nullptr);
    ASSERT_EQ(EncounterOf(GlobData.encounterQueue.head)->raceIndex, RACE_KESSIK);
    ASSERT_NE(getGameState("GLOBAL_FLAGS_AND_DATA"), 255u) << "the meeting would be taken for the starbase";
    // No effect left playing: no mixer runs here to end it.
    StopAllEffectChannels();
    LastActivity = 0;
    NextActivity = 0;

    RunGame();

    ASSERT_EQ(g_watch.alerts, 1) << "the meeting showed no alert";
    ASSERT_GE(g_watch.keyDownAt, 0);
    ASSERT_TRUE(g_watch.loaded) << "the quick save was never loaded";
    EXPECT_LE(g_watch.loadedAt - g_watch.keyDownAt, kFewPasses)
        << "the quick save was loaded " << g_watch.loadedAt - g_watch.keyDownAt << " passes after the key";
    EXPECT_LT(g_watch.talkChosenAt, 0) << "the alert was still up " << kPlayerGoesOn << " passes after the key";
    EXPECT_EQ(g_watch.talksBeforeLoad, 0u) << "a talk ran before the marked load";
    EXPECT_EQ(g_watch.battlesBeforeLoad, 0) << "a battle ran before the marked load";
    // The quick save's game is the one that runs: in hyperspace, with what
    // it held, and no meeting pending.
    EXPECT_EQ(g_watch.flights, 1);
    EXPECT_EQ(g_watch.unitsInFlight, kQuickSavedUnits);
    EXPECT_EQ(g_watch.wordInFlight & (START_ENCOUNTER | CHECK_LOAD), 0);
    EXPECT_FALSE(g_quickLoadPending);
}

}  // namespace

}  // namespace encounter_quick_load_test
