// The flagship's panel screens driven through their input functions: the
// cargo hold, the devices on board and their use, and the crew roster.
#include <optional>
#include <gtest/gtest.h>

#include <vector>

#include "fakes/scoped_screen_fade.h"
#include "core/options/option_globals.h"
#include "fakes/manual_clock.h"
#include "game/game_fixture.h"
#include "game/story_map.h"
#include "game/world/battle_groups.h"
#include "game/orbit/cargo_screen.h"
#include "game/orbit/crew_roster.h"
#include "game/world/device_use.h"
#include "game/orbit/devices_screen.h"
#include "game/world/system_visit.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "graphics/frames/screen_fade.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/ui/flagship_panel.h"

namespace flagship_screens_test {

namespace {

// Checks the flagship's cargo, devices and crew screens without drawing them or running their menu
// loops. The fixture starts a new game in hyperspace for each test, and a test then fills the
// global game state with the ship, star or queue it needs. A key press is put into the shared
// input cells for a single call of a screen's input function, which answers 1 to stay open and 0
// to close. The results are read back from the menu state and the game globals. Some tests skip
// the screens and call the device or crew functions directly, so the same rules are checked at
// both levels.
class FlagshipScreens : public gametest::GameTest {
protected:
    // The infinite fuel option is saved before it is cleared, because the fuel costs checked below
    // show only while it is off. The base class runs first, and the hyperspace activity is set
    // last so that it replaces whatever starting the game left in the activity word.
    void SetUp() override
    {
        GameTest::SetUp();
        StartGame();
        savedInfiniteFuel_ = g_optInfiniteFuel;
        g_optInfiniteFuel = 0;
        ReleaseKeys();
        ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    }
    // Keys, activity and the fuel option are put back before the base class tears down, so that
    // nothing set by one test reaches the next through these globals.
    void TearDown() override
    {
        ReleaseKeys();
        ReplaceActivityWord(ACTIVITY_NONE);
        NextActivity = 0;
        g_optInfiniteFuel = savedInfiniteFuel_;
        GameTest::TearDown();
    }
    static void ReleaseKeys(void)
    {
        for (int k = 0; k < NUM_MENU_KEYS; ++k)
            RepeatedInputState.cells[MenuCell(k)] = 0;
    }
    // Runs one pass of an input function with exactly one key down. State must have a
    // MenuLoopState member called base, since that is all the function is handed. The cells are
    // cleared before the call so no other menu key counts, and after it so that a later direct
    // call sees no key at all.
    template <typename State>
    static int Press(State* state, int key, int (*input)(MenuLoopState*))
    {
        ReleaseKeys();
        RepeatedInputState.cells[MenuCell(key)] = 1;
        const int r = input(&state->base);
        ReleaseKeys();
        return r;
    }
    int32_t savedInfiniteFuel_ = 0;
};

// The rows tried are the first, the last, and one with nothing in it, which must stay at 0 instead
// of wrapping below zero.
TEST_F(FlagshipScreens, CargoJettisonsOneUnitOfTheSelectedCategory)
{
    struct Case {
        uint8_t row;
        uint16_t amount;
        uint16_t amountAfter;
    };
    GlobData.sis.moduleSlots[0] = 4;  // a storage bay: 500 units
    for (const Case c : {Case{0, 3, 2}, Case{7, 1, 0}, Case{4, 0, 0}}) {
        GlobData.sis.elementAmounts[c.row] = c.amount;
        // The total is kept 10 above the row's own amount, as if other cargo were aboard, so the
        // empty row is refused for its own amount and not because the hold is empty.
        GlobData.sis.totalElementMass = uint16_t(c.amount + 10);
        const int freeBefore = StorageBayCapacity() - GlobData.sis.totalElementMass;
        CargoMenuState state{};
        state.row = c.row;
        EXPECT_EQ(Press(&state, KEY_MENU_SELECT, CargoInput), 1);
        EXPECT_EQ(GlobData.sis.elementAmounts[c.row], c.amountAfter);
        const int freeAfter = StorageBayCapacity() - GlobData.sis.totalElementMass;
        // Only the change in free space is compared, so the hold's capacity drops out: with 3
        // units the mass goes from 13 to 12 and one unit of space is gained.
        EXPECT_EQ(freeAfter - freeBefore, c.amount - c.amountAfter);
    }
}

TEST_F(FlagshipScreens, CargoSelectionWrapsAndCancelLeaves)
{
    struct Case {
        uint8_t from;
        int key;
        uint8_t to;
    };
    // The eight rows form a ring, 0 up to 7 and 7 down to 0. Left and right act as up and down,
    // and a key without a meaning here leaves the row alone and the screen open.
    for (const Case c : {Case{0, KEY_MENU_UP, 7}, Case{0, KEY_MENU_LEFT, 7}, Case{7, KEY_MENU_DOWN, 0},
                         Case{3, KEY_MENU_RIGHT, 4}, Case{5, KEY_MENU_PAGE_UP, 5}}) {
        CargoMenuState state{};
        state.row = c.from;
        EXPECT_EQ(Press(&state, c.key, CargoInput), 1);
        EXPECT_EQ(state.row, c.to);
    }
    CargoMenuState state{};
    EXPECT_EQ(Press(&state, KEY_MENU_CANCEL, CargoInput), 0);
    // Press has released the keys, so here the abort flag alone must close the screen.
    SetActivityFlags(CHECK_ABORT);
    EXPECT_EQ(CargoInput(&state.base), 0);
}

TEST_F(FlagshipScreens, DevicesOnBoardAreListedInOrder)
{
    // With no devices the list is empty and the screen returns 0 at once, without waiting for a
    // key.
    uint8_t list[NUM_DEVICES];
    EXPECT_EQ(ListShipDevices(list, NUM_DEVICES), 0u);
    EXPECT_EQ(RunDevicesScreen(), 0);
    setGameState("PORTAL_SPAWNER_ON_SHIP", 1);
    // This property is a stage and not a yes or no flag; at stage 3 it still adds just one entry
    // to the list.
    setGameState("QUARREX_CONDITION", 3);
    setGameState("MOONBASE_ON_SHIP", 1);
    setGameState("EGG_CASE1_ON_SHIP", 1);
    const uint16_t n = ListShipDevices(list, NUM_DEVICES);
    EXPECT_EQ(std::vector<int>(list, list + n), (std::vector<int>{0, 9, 19, 27}));
    // The second argument limits how many entries are written: four devices are aboard, but only
    // two are listed and counted.
    EXPECT_EQ(ListShipDevices(list, 2), 2u);
}

TEST_F(FlagshipScreens, ThePortalSpawnerCostsFuelByDifficulty)
{
    struct Case {
        uint8_t difficulty;
        uint32_t fuel;
        bool infinite;
        int result;
        uint32_t fuelAfter;
    };
    // The rows bracket each price: 1000 at difficulty 0, 500 at 1 and 2000 at 2, so 2500 leaves
    // 500 and 1999 is refused untouched. With infinite fuel the use succeeds and 3000 stays 3000.
    const Case cases[] = {
        {0, 1000, false, 1, 0},    {0, 999, false, 0, 999},   {1, 500, false, 1, 0},  {1, 499, false, 0, 499},
        {2, 2500, false, 1, 500},  {2, 1999, false, 0, 1999}, {0, 3000, true, 1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.difficulty) << " " << c.fuel);
        // The counter is cleared before each use, so that a 1 afterwards can only come from this
        // use.
        setGameState("PORTAL_COUNTER", 0);
        GlobData.sis.difficulty = c.difficulty;
        GlobData.sis.fuel = c.fuel;
        g_optInfiniteFuel = c.infinite;
        EXPECT_EQ(UseDevice(0), c.result);
        EXPECT_EQ(GlobData.sis.fuel, c.fuelAfter);
        EXPECT_EQ(getGameState("PORTAL_COUNTER"), uint32_t(c.result));
        // The hot key answers 1 when nothing happened.
        setGameState("PORTAL_COUNTER", 0);
        // The first use may have spent the fuel, so it is filled again for the hot key to face the
        // same case.
        GlobData.sis.fuel = c.fuel;
        EXPECT_EQ(UsePortalSpawner(), c.result ? 0 : 1);
    }
    // Not in hyperspace (quasispace without the extended rules, or a system).
    GlobData.sis.fuel = 5000;
    GlobData.sis.difficulty = 0;
    setGameState("PORTAL_COUNTER", 0);
    // Fuel is ample here, so a refusal comes from the place alone. The same value is accepted once
    // the extended rules are on.
    setGameState("QUENDEL_SPACE_SIDE", 2);
    EXPECT_EQ(UseDevice(0), 0);
    GlobData.sis.extended = 1;
    EXPECT_EQ(UseDevice(0), 1);
    // Back to the value that allowed the use earlier, which leaves the solar system activity as
    // the one reason to refuse.
    setGameState("QUENDEL_SPACE_SIDE", 0);
    ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
    setGameState("PORTAL_COUNTER", 0);
    EXPECT_EQ(UseDevice(0), 0);
    EXPECT_EQ(getGameState("PORTAL_COUNTER"), 0u);
}

TEST_F(FlagshipScreens, TheQuarrexPiecesAdvanceTheCondition)
{
    EXPECT_EQ(UseDevice(4), 0);
    // A piece works only at the right stage: using it moves the condition from 1 to 2, takes the
    // piece off the ship and clears the discussed mark.
    setGameState("QUARREX_CONDITION", 1);
    setGameState("AQUA_HELIX_ON_SHIP", 1);
    setGameState("DISCUSSED_QUARREX", 1);
    EXPECT_EQ(UseDevice(5), 1);
    EXPECT_EQ(getGameState("QUARREX_CONDITION"), 2u);
    EXPECT_EQ(getGameState("AQUA_HELIX_ON_SHIP"), 0u);
    EXPECT_EQ(getGameState("DISCUSSED_QUARREX"), 0u);
    // Devices without a use.
    for (uint8_t d : {7, 11, 17, 24, 27, 99})
        EXPECT_EQ(UseDevice(d), 0) << int(d);
}

TEST_F(FlagshipScreens, TheBombEndsTheGameAndTellsTheMainMenu)
{
    // The flag lives outside the game state, so it is cleared before the use, to prove the bomb
    // sets it, and again at the end for later tests.
    g_bombDetonated = false;
    setGameState("HOLLEK_BOMB", 1);
    SetActivityFlags(IN_BATTLE);
    EXPECT_EQ(UseDevice(2), 1);
    EXPECT_EQ(getGameState("HOLLEK_BOMB"), 0u);
    // The crew count doubles as the sign of a lost game, holding a special value in place of a
    // number of crew.
    EXPECT_EQ(GlobData.sis.crewEnlisted, CREW_GAME_LOST);
    EXPECT_TRUE(g_bombDetonated);
    EXPECT_FALSE(ActivityFlagsSet(IN_BATTLE));
    g_bombDetonated = false;
}

TEST_F(FlagshipScreens, TheSunDeviceWorksInOrbitAndFreesTheVyllixAtTheirPrison)
{
    fakes::ManualClock clock;
    fakes::ScopedScreenFade fade;
    SystemVisit visit{};
    // The special planet is given by its index, so planets[1] is the prison world and planets[0]
    // an ordinary one. Each planet's parent is the sun, which marks them as worlds and not moons.
    visit.sun.specialPlanet = 1;
    for (WorldDesc& p : visit.planets)
        p.parent = &visit.sun;
    // The VYLLIX prison of the map the new game seeded.
    StarRecord* prison = storymap::StarOfPlot(storymap::PLOT_VYLLIX);
    ASSERT_NE(prison, nullptr);
    StarRecord* savedStar = g_currentStar;
    g_currentStar = prison;
    struct Case {
        const char* what;
        uint8_t activity;
        bool inSystem, inOrbit;
        int planet;
        int result;
        bool encounter;
    };
    const Case cases[] = {
        {"in hyperspace", ACTIVITY_HYPERSPACE, false, false, 0, 0, false},
        {"flying in a system", ACTIVITY_SOLAR_SYSTEM, true, false, 1, 0, false},
        {"orbiting another world", ACTIVITY_SOLAR_SYSTEM, true, true, 0, 2, false},
        {"orbiting the prison world", ACTIVITY_SOLAR_SYSTEM, true, true, 1, 2, true},
    };
    // Any orbit gives 2, but only the special planet also starts an encounter and queues one ship.
    // The activity, property and queue are reset in each pass, so a row can't pass on what an
    // earlier one left.
    for (const Case& c : cases) {
        ReplaceActivityWord(c.activity);
        setGameState("VYLLIX_EMERGING", 0);
        ReinitQueue(&GlobData.npcShipQueue);
        visit.inOrbit = c.inOrbit;
        visit.nearWorld = &visit.planets[c.planet];
        g_systemVisit = c.inSystem ? &visit : nullptr;
        EXPECT_EQ(UseDevice(3), c.result) << c.what;
        EXPECT_EQ(ActivityFlagsSet(START_ENCOUNTER), c.encounter) << c.what;
        EXPECT_EQ(getGameState("VYLLIX_EMERGING"), c.encounter ? 1u : 0u) << c.what;
        EXPECT_EQ(CountLinks(&GlobData.npcShipQueue), c.encounter ? 1u : 0u) << c.what;
        if (c.encounter && GlobData.npcShipQueue.head) {
            EXPECT_EQ(LinkAs<ShipFragment>(GlobData.npcShipQueue.head)->raceIndex, 1) << "a VYLLIX ship comes";
        }
    }
    // The visit is a local variable, so the global pointer must be cleared before it goes out of
    // scope.
    g_systemVisit = nullptr;
    g_currentStar = savedStar;
    ReinitQueue(&GlobData.npcShipQueue);
}

// The broadcasters and the talking pet at the story's places of the map a
// new game seeded, in a system with and without groups.
TEST_F(FlagshipScreens, TheBroadcastersAndThePetWorkAtTheStoryPlacesOfTheRealMap)
{
    fakes::ManualClock clock;
    SystemVisit visit{};
    visit.sun.specialPlanet = 1;
    for (WorldDesc& p : visit.planets)
        p.parent = &visit.sun;
    StarRecord* savedStar = g_currentStar;
    struct Case {
        const char* what;
        uint8_t plot;
        uint8_t device;
        bool groups;   // a group of race 3 is in the system
        bool inOrbit;  // of the special planet
        int result;
        const char* property;
        uint32_t value;
    };
    // The last two columns name the property to read and its value after the use. The refused row
    // expects 7, the value set before each use, which shows that nothing was written. The pet at
    // the prison succeeds yet leaves its property at 0, so the result alone does not tell what
    // happened.
    const Case cases[] = {
        {"broadcasters at the VYLLIX prison", storymap::PLOT_VYLLIX, 12, false, true, 1, "GLOBAL_FLAGS_AND_DATA", 128},
        {"broadcasters at the GOSTRANE home, no groups", storymap::PLOT_GOSTRANE, 13, false, false, 1,
         "GLOBAL_FLAGS_AND_DATA", 16},
        {"broadcasters at the GOSTRANE home, groups", storymap::PLOT_GOSTRANE, 13, true, false, 1,
         "GLOBAL_FLAGS_AND_DATA", 16},
        {"broadcasters at the VALDECOR base", storymap::PLOT_VALDECOR, 12, false, true, 0, "GLOBAL_FLAGS_AND_DATA", 7},
        {"the pet at the VALDECOR base", storymap::PLOT_VALDECOR, 1, true, true, 1, "READY_TO_CONFUSE_XANDREL", 1},
        {"the pet at the VYLLIX prison", storymap::PLOT_VYLLIX, 1, false, true, 1, "READY_TO_CONFUSE_XANDREL", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarRecord* star = storymap::StarOfPlot(c.plot);
        ASSERT_NE(star, nullptr);
        g_currentStar = star;
        ReplaceActivityWord(ACTIVITY_SOLAR_SYSTEM);
        NextActivity = 0;
        setGameState("GLOBAL_FLAGS_AND_DATA", 7);
        setGameState("READY_TO_CONFUSE_XANDREL", 0);
        setGameState("VYLLIX_UNLEASHED", 0);
        // The GOSTRANE fleet is not yet tracked.
        GetRaceFleet(14)->known = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        if (c.groups) {
            ASSERT_NE(AddIpGroup(&GlobData.ipGroupQueue, 3), nullptr);
        }
        visit.inOrbit = c.inOrbit;
        visit.nearWorld = &visit.planets[1];
        g_systemVisit = &visit;
        EXPECT_EQ(UseDevice(c.device), c.result);
        EXPECT_EQ(getGameState(c.property), c.value);
        // A result of 1 goes together with a started encounter in each row, and a refusal must
        // leave the flag unset.
        EXPECT_EQ(ActivityFlagsSet(START_ENCOUNTER), c.result == 1);
        if (c.result == 1) {
            EXPECT_EQ(GlobData.ipGroupQueue.head, nullptr) << "the groups are stored and let go";
        }
    }
    g_systemVisit = nullptr;
    g_currentStar = savedStar;
    ReinitQueue(&GlobData.ipGroupQueue);
    // Storing the groups leaves files behind, which are removed so that later tests don't find
    // them.
    DeleteGroupFiles();
}

TEST_F(FlagshipScreens, AFailedUseKeepsTheDevicesScreenOpenAndASuccessClosesIt)
{
    DevicesMenuState state{};
    setGameState("PORTAL_SPAWNER_ON_SHIP", 1);
    state.count = ListShipDevices(state.devices, NUM_DEVICES);
    // An empty tank makes the spawner fail, so select keeps the screen open. The 1000 set next
    // covers the price at difficulty 0 or 1, but would not at 2.
    GlobData.sis.fuel = 0;
    EXPECT_EQ(Press(&state, KEY_MENU_SELECT, DevicesInput), 1);
    GlobData.sis.fuel = 1000;
    EXPECT_EQ(Press(&state, KEY_MENU_SELECT, DevicesInput), 0);
    EXPECT_NE(getGameState("PORTAL_COUNTER"), 0u);
}

TEST_F(FlagshipScreens, DevicesMoveWithinTheListAndByPages)
{
    for (const char* p : {"PORTAL_SPAWNER_ON_SHIP", "TALKING_PET_ON_SHIP", "SUN_DEVICE_ON_SHIP", "ROSY_SPHERE_ON_SHIP",
                          "MAIDENS_ON_SHIP", "EGG_CASE0_ON_SHIP", "GANZ_BEAST_ON_SHIP", "MOONBASE_ON_SHIP"})
        setGameState(p, 1);
    DevicesMenuState state{};
    state.count = ListShipDevices(state.devices, NUM_DEVICES);
    ASSERT_EQ(state.count, 8u);
    struct Step {
        int key;
        uint16_t selected, pageTop;
    };
    // The steps run in order on one state, each starting where the last ended. Pages hold five
    // devices and pageTop is the first of the selected one's page. Page down from 1 gives 6 on the
    // page at 5; from 5 it would give 10 and stops at 7, the last. Unlike the cargo rows, the ends
    // do not wrap.
    const Step steps[] = {
        {KEY_MENU_UP, 0, 0},   {KEY_MENU_DOWN, 1, 0},      {KEY_MENU_PAGE_DOWN, 6, 5}, {KEY_MENU_DOWN, 7, 5},
        {KEY_MENU_DOWN, 7, 5}, {KEY_MENU_LEFT, 6, 5},       {KEY_MENU_UP, 5, 5},        {KEY_MENU_UP, 4, 0},
        {KEY_MENU_PAGE_UP, 0, 0}, {KEY_MENU_PAGE_DOWN, 5, 5}, {KEY_MENU_PAGE_DOWN, 7, 5},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Press(&state, s.key, DevicesInput), 1);
        EXPECT_EQ(state.selected, s.selected);
        EXPECT_EQ(state.pageTop, s.pageTop);
    }
}

TEST_F(FlagshipScreens, TheRosterNeedsEscortsAndWalksTwoColumns)
{
    ReinitQueue(&GlobData.escortQueue);  // a new game starts with one escort
    RosterMenuState state;
    // Without escorts there is nothing to select, so the state is refused and the screen returns 0
    // without opening.
    EXPECT_FALSE(InitRosterState(&state));
    EXPECT_EQ(RunRosterScreen(), 0);
    ASSERT_EQ(AddEscortShips(3, 3), 3);
    ASSERT_TRUE(InitRosterState(&state));
    ASSERT_EQ(state.count, 3);
    // Left column: (3, 62), (3, 78); right column: (45, 62).
    EXPECT_EQ(state.points[0].x, 3);
    EXPECT_EQ(state.points[1].y, 78);
    EXPECT_EQ(state.points[2].x, 45);
    struct Step {
        uint8_t from;
        int key;
        uint8_t to;
    };
    // Ships 0 and 1 stand in the left column and 2 alone in the right. Up and down wrap within a
    // column, so 2 stays on itself, while left and right wrap between columns: left from 1 reaches
    // 2, and right from 2 lands on 0, the top.
    for (const Step s : {Step{0, KEY_MENU_RIGHT, 2}, Step{1, KEY_MENU_LEFT, 2}, Step{1, KEY_MENU_DOWN, 0},
                         Step{0, KEY_MENU_DOWN, 1}, Step{0, KEY_MENU_UP, 1}, Step{2, KEY_MENU_UP, 2},
                         Step{2, KEY_MENU_RIGHT, 0}}) {
        // Index and selected point describe the same ship and have to be set together.
        state.index = s.from;
        state.selected = state.points[s.from];
        EXPECT_EQ(Press(&state, s.key, RosterInput), 1);
        EXPECT_EQ(state.index, s.to) << int(s.from) << " " << s.key;
    }
    EXPECT_EQ(Press(&state, KEY_MENU_CANCEL, RosterInput), 0);
}

TEST_F(FlagshipScreens, CrewMovesWithinTheEscortsAndTheFlagshipsLimits)
{
    ReinitQueue(&GlobData.escortQueue);
    ASSERT_EQ(AddEscortShips(3, 1), 1);
    ShipFragment* escort = LinkAs<ShipFragment>(GlobData.escortQueue.head);
    RosterMenuState state;
    ASSERT_TRUE(InitRosterState(&state));
    const uint16_t maxCrew = escort->maxCrew ? escort->maxCrew : 10;
    GlobData.sis.moduleSlots[0] = 3;  // a crew pod: room for 50 more
    GlobData.sis.crewEnlisted = 20;

    // The last crew member stays aboard.
    escort->crew = 1;
    // A negative count takes crew from the escort to the flagship, a positive one sends them out,
    // and the return value is how many moved.
    EXPECT_EQ(ChangeShipCrew(&state, -1), 0);
    EXPECT_EQ(escort->crew, 1);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 20);

    // A full escort takes no more.
    escort->crew = maxCrew;
    EXPECT_EQ(ChangeShipCrew(&state, 1), 0);
    EXPECT_EQ(escort->crew, maxCrew);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 20);

    // Ten at a time, in transfer mode, stopping at the limits.
    escort->crew = 1;
    EXPECT_EQ(Press(&state, KEY_MENU_SELECT, RosterInput), 1);
    ASSERT_TRUE(state.transfer);
    EXPECT_EQ(Press(&state, KEY_MENU_ZOOM_IN, RosterInput), 1);
    // With room for 20, for example, ten go out and the escort has 11; with room for 6, only five
    // can go.
    const int moved = std::min<int>(10, maxCrew - 1);
    EXPECT_EQ(escort->crew, 1 + moved);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 20 - moved);
    EXPECT_EQ(Press(&state, KEY_MENU_ZOOM_OUT, RosterInput), 1);
    // The first press has brought back everyone but the last crew member, so this second one must
    // move nobody.
    EXPECT_EQ(Press(&state, KEY_MENU_ZOOM_OUT, RosterInput), 1);
    EXPECT_EQ(escort->crew, 1);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 20);
    // The flagship's pods full: nothing comes back.
    escort->crew = 5;
    // The count is set to the capacity itself, so even one returning crew member would be too
    // many.
    GlobData.sis.crewEnlisted = CrewPodCapacity();
    ASSERT_GT(GlobData.sis.crewEnlisted, 0);
    EXPECT_EQ(Press(&state, KEY_MENU_DOWN, RosterInput), 1);
    EXPECT_EQ(escort->crew, 5);
    // No crew left on the flagship: nothing goes out.
    GlobData.sis.crewEnlisted = 0;
    EXPECT_EQ(Press(&state, KEY_MENU_UP, RosterInput), 1);
    EXPECT_EQ(escort->crew, 5);
    // Cancel leaves transfer mode first, then the screen.
    EXPECT_EQ(Press(&state, KEY_MENU_CANCEL, RosterInput), 1);
    EXPECT_FALSE(state.transfer);
    EXPECT_EQ(Press(&state, KEY_MENU_CANCEL, RosterInput), 0);
}

}  // namespace

}  // namespace flagship_screens_test
