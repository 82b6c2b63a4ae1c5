// The outfit screen and the shipyard driven through their input functions
// over the generated default content: what each screen loads stays loaded
// while it is up and goes when it is left; the spin presentation of a ship
// brings nothing new in; the hot spots of the part pictures put the cursor
// where the flagship's slots begin.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "core/resources/resource_index.h"
#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/battle/battle_harness.h"
#include "game/battle/ship_descriptor.h"
#include "game/kernel/game_start.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/lua_glue.h"
#include "game/ui/panel_menus.h"
#include "game/starbase/outfit_screen.h"
#include "game/starbase/outfit_trade.h"
#include "game/starbase/shipyard_screen.h"
#include "game/starbase/shipyard_trade.h"
#include "game/menus/slide_shows.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/starbase/starbase_visit.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/input_loop.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"

namespace starbase_screens_test {

namespace {

int g_spins = 0;
int CountSpin(const char* key)
{
    if (std::string(key).rfind("slides.spins.", 0) == 0)
        ++g_spins;
    return 1;
}

// The generated content as the battle tests mount it (with the resource
// types of pictures, sounds and music), a Lua state and a new game.
class StarbaseScreens : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(battletest::OpenBattleContent());
        luaVrn_init();
        luaVrn_initState();
        ASSERT_NE(GameLuaState, nullptr);
        CommLuaState = GameLuaState;
        luaVrn_resetGlobals(GameLuaState);
        luaVrn_openLibraries(GameLuaState, luaVrn_eventLibs);
        ASSERT_EQ(LoadMasterShipList(nullptr), 1);
        savedDifficulty_ = g_difficulty;
        savedShipStore_ = g_optShipStore;
        savedFleetPoints_ = g_optFleetPointSys;
        savedFactor_ = ResolutionFactor;
        g_difficulty = 0;
        g_optShipStore = 0;
        g_optFleetPointSys = 0;
        ResolutionFactor = 0;
        ASSERT_NE(InitGameStructures(), 0);
        ASSERT_EQ(InitGameClock(), 1);
        started_ = true;
        // The spin presentations are slide shows that wait for the player:
        // they are counted instead of shown. The colour maps bring the
        // screen fade the presentations finish with.
        g_spins = 0;
        SetPresentationPlayer(CountSpin);
        madeColorMaps_ = ColorMapsLock() == nullptr;
        if (madeColorMaps_)
            InitColorMaps();
        savedWindow_ = WindowType;
        savedDos_ = g_optDosMenus;
        WindowType = 2;
        g_optDosMenus = 0;
        setGameState("VYLLIX_BOMB_STATE", 0);
        ReinitQueue(&GlobData.escortQueue);
        ReleaseKeys();
    }
    void TearDown() override
    {
        ReleaseKeys();
        SetPresentationPlayer(nullptr);
        if (madeColorMaps_)
            UninitColorMaps();
        SetOptionsRedrawHook(nullptr);
        SetInputLoopHook(nullptr);
        StopGameMusic();
        ReplaceActivityWord(ACTIVITY_NONE);
        WindowType = savedWindow_;
        g_optDosMenus = savedDos_;
        if (started_) {
            UninitGameClock();
            UninitGameStructures();
        }
        FreeMasterShipList();
        g_difficulty = savedDifficulty_;
        g_optShipStore = savedShipStore_;
        g_optFleetPointSys = savedFleetPoints_;
        ResolutionFactor = savedFactor_;
        if (GameLuaState)
            luaVrn_uninitState();
    }
    static void ReleaseKeys(void)
    {
        for (auto& c : RepeatedInputState.cells)
            c = 0;
        for (auto& c : HeldInputState.cells)
            c = 0;
    }
    static int Press(StarbaseMenuState* m, int key)
    {
        ReleaseKeys();
        if (key >= 0)
            RepeatedInputState.cells[MenuCell(key)] = 1;
        const int r = m->base.inputFunc(&m->base);
        ReleaseKeys();
        return r;
    }
    fakes::ManualClock clock_;
    int savedWindow_ = 0, savedDos_ = 0, savedFactor_ = 0;
    int32_t savedDifficulty_ = 0, savedShipStore_ = 0, savedFleetPoints_ = 0;
    bool madeColorMaps_ = false, started_ = false;
};

// Twenty spins of a ship in its bay: the hangar picture, its colour maps and
// the module font are the ones loaded when the shipyard came up; leaving
// frees them (LeakSanitizer reports any copy left behind).
TEST_F(StarbaseScreens, SpinningShipsLoadsNothingAnew)
{
    GlobData.sis.resUnits = 1000000;
    GetRaceFleet(1)->allianceState = 1;
    ASSERT_NE(BuyNewEscort(1, 0), nullptr) << "a ship in bay 0";
    StarbaseMenuState m{};
    m.base.inputFunc = DoShipyard;
    m.fromStarbaseMenu = true;
    ASSERT_EQ(Press(&m, -1), 1);
    ASSERT_NE(m.picture, nullptr);
    ASSERT_NE(m.hangarMaps, nullptr);
    ASSERT_NE(m.moduleFont, nullptr) << "\"font.module\" outside the DOS look";
    EXPECT_EQ(OptionsRedrawHook(), &RedrawOutfitShipName);
    Drawable* const picture = m.picture;
    StringTable* const maps = m.hangarMaps;
    Font* const font = m.moduleFont;

    ASSERT_EQ(Press(&m, KEY_MENU_SELECT), 1);  // ships and crew
    ASSERT_EQ(m.base.inputFunc, &ShipyardFleetInput);
    Press(&m, KEY_MENU_DOWN);  // the crew place to bay 0
    ASSERT_EQ(m.bay, 0);
    for (int spin = 0; spin < 20; ++spin) {
        Press(&m, KEY_MENU_SPECIAL);
        Press(&m, -1);
    }
    EXPECT_EQ(g_spins, 20);
    EXPECT_EQ(m.picture, picture);
    EXPECT_EQ(m.hangarMaps, maps);
    EXPECT_EQ(m.moduleFont, font);
    EXPECT_EQ(m.base.inputFunc, &ShipyardFleetInput);

    // A spin from the list of new ships keeps the list picked at its entry.
    Press(&m, KEY_MENU_RIGHT);  // bay 1, empty
    ASSERT_EQ(m.bay, 1);
    Press(&m, KEY_MENU_SELECT);
    ASSERT_EQ(m.pick, 0x100);
    Press(&m, KEY_MENU_SPECIAL);
    Press(&m, -1);
    EXPECT_EQ(m.pick, 0x100) << "the pick survives the spin";
    EXPECT_EQ(m.picture, picture);

    Press(&m, KEY_MENU_CANCEL);  // the pick
    Press(&m, KEY_MENU_CANCEL);  // the bays
    ASSERT_EQ(m.base.inputFunc, &DoShipyard);
    EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);
    EXPECT_EQ(m.picture, nullptr);
    EXPECT_EQ(m.hangarMaps, nullptr);
    EXPECT_EQ(m.moduleFont, nullptr);
    EXPECT_EQ(OptionsRedrawHook(), nullptr);
}

// Coming into the shipyard the escort ships slide into their bays: 18
// steps of 35 ticks at resolution factor 0 (held keys end it at once).
TEST_F(StarbaseScreens, ShipsSlideIntoTheirBays)
{
    EXPECT_EQ(ShipyardSlideSteps(), 18);
    EXPECT_EQ(ShipyardSlideStepTicks(), 35u);
    auto enter = [&] {
        StarbaseMenuState m{};
        m.base.inputFunc = DoShipyard;
        const uint64_t before = clock_.delayedMs();
        Press(&m, -1);
        const uint64_t waited = clock_.delayedMs() - before;
        Press(&m, KEY_MENU_CANCEL);
        return waited;
    };
    const uint64_t empty = enter();
    GlobData.sis.resUnits = 1000000;
    GetRaceFleet(1)->allianceState = 1;
    ASSERT_NE(BuyNewEscort(1, 3), nullptr);
    const uint64_t withShip = enter();
    // 17 waits of 35 ticks (1/24 second) each.
    EXPECT_GE(withShip - empty, 17u * 35u * 1000u / 840u);
}

std::vector<int> g_menuEffects;
void RecordMenuEffect(int index) { g_menuEffects.push_back(index); }

// A fill of the flagship's crew that the money cuts short ends with the
// refusal sound, as a single refused unit does.
TEST_F(StarbaseScreens, ACrewFillCutShortSoundsTheRefusal)
{
    StarbaseMenuState m{};
    m.base.inputFunc = DoShipyard;
    Press(&m, -1);
    Press(&m, KEY_MENU_SELECT);  // ships and crew: the crew place
    ASSERT_EQ(m.bay, SHIPYARD_CREW_PLACE);
    Press(&m, KEY_MENU_SELECT);  // picked
    GlobData.sis.crewEnlisted = 0;
    GlobData.sis.resUnits = GlobData.crewCost * 3;
    g_menuEffects.clear();
    SetMenuEffectObserver(RecordMenuEffect);
    Press(&m, KEY_MENU_ZOOM_IN);
    SetMenuEffectObserver(nullptr);
    EXPECT_EQ(GlobData.sis.crewEnlisted, 3);
    EXPECT_EQ(g_menuEffects, (std::vector<int>{3, 2})) << "the fill's sound, then the refusal";
    Press(&m, KEY_MENU_CANCEL);
    Press(&m, KEY_MENU_CANCEL);
    EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);
}

// A fill or an empty of the flagship's crew that is done whole ends with the
// zoom's own sound only; one with nothing to do is refused.
TEST_F(StarbaseScreens, ACompleteCrewFillOrEmptyIsNoRefusal)
{
    struct Case {
        const char* what;
        int key, crewBefore, crewAfter;  // -1: the pods' capacity
        std::vector<int> sounds;
    } cases[] = {
        {"fill", KEY_MENU_ZOOM_IN, 0, -1, {3}},
        {"fill of full pods", KEY_MENU_ZOOM_IN, -1, -1, {3, 2}},
        {"empty", KEY_MENU_ZOOM_OUT, 7, 0, {3}},
        {"empty of no crew", KEY_MENU_ZOOM_OUT, 0, 0, {3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarbaseMenuState m{};
        m.base.inputFunc = DoShipyard;
        Press(&m, -1);
        Press(&m, KEY_MENU_SELECT);
        ASSERT_EQ(m.bay, SHIPYARD_CREW_PLACE);
        Press(&m, KEY_MENU_SELECT);
        const int capacity = int(CrewPodCapacity());
        ASSERT_GT(capacity, 7);
        GlobData.sis.crewEnlisted = uint16_t(c.crewBefore < 0 ? capacity : c.crewBefore);
        GlobData.sis.resUnits = 1000000;
        g_menuEffects.clear();
        SetMenuEffectObserver(RecordMenuEffect);
        Press(&m, c.key);
        SetMenuEffectObserver(nullptr);
        EXPECT_EQ(GlobData.sis.crewEnlisted, c.crewAfter < 0 ? capacity : c.crewAfter);
        EXPECT_EQ(g_menuEffects, c.sounds);
        Press(&m, KEY_MENU_CANCEL);
        Press(&m, KEY_MENU_CANCEL);
        EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);
    }
}

// The same for an escort's crew in its bay: a fill to the ship's limit and
// an empty, also one that sells the ship with its last crew, end with the
// zoom's sound only. A fill of a ship sold in the same pick buys it back
// and fills it. Nothing to do, or money that runs out, is refused.
TEST_F(StarbaseScreens, ACompleteEscortCrewFillOrEmptyIsNoRefusal)
{
    struct Case {
        const char* what;
        int key, crewBefore, crewAfter;  // -1: the ship's crew limit
        uint32_t crewPricesHeld;         // 0: plenty
        std::vector<int> sounds;
        bool staysInBay;
    } cases[] = {
        {"fill", KEY_MENU_ZOOM_IN, 1, -1, 0, {3}, true},
        {"fill of a full ship", KEY_MENU_ZOOM_IN, -1, -1, 0, {3, 2}, true},
        {"fill cut short by the money", KEY_MENU_ZOOM_IN, 1, 3, 2, {3, 2}, true},
        {"fill of a ship sold in this pick", KEY_MENU_ZOOM_IN, 0, -1, 0, {3}, true},
        {"empty, selling the ship", KEY_MENU_ZOOM_OUT, 5, 0, 0, {3}, false},
        {"empty of the last crew, selling the ship", KEY_MENU_ZOOM_OUT, 1, 0, 0, {3}, false},
        {"empty of a ship sold in this pick", KEY_MENU_ZOOM_OUT, 0, 0, 0, {3, 2}, false},
    };
    GetRaceFleet(1)->allianceState = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReinitQueue(&GlobData.escortQueue);
        GlobData.sis.resUnits = 1000000;
        ShipFragment* ship = BuyNewEscort(1, 0);
        ASSERT_NE(ship, nullptr) << "a ship in bay 0";
        // The limit is where single crew bought one by one stop.
        while (BuyEscortCrew(ship) == EscortCrewResult::Changed) {
        }
        const int limit = int(ship->crew);
        ASSERT_GT(limit, 5);
        StarbaseMenuState m{};
        m.base.inputFunc = DoShipyard;
        Press(&m, -1);
        Press(&m, KEY_MENU_SELECT);  // ships and crew: the crew place
        Press(&m, KEY_MENU_DOWN);    // bay 0
        ASSERT_EQ(m.bay, 0);
        Press(&m, KEY_MENU_SELECT);  // picked
        ship->crew = uint16_t(c.crewBefore < 0 ? limit : c.crewBefore);
        GlobData.sis.resUnits = c.crewPricesHeld ? GlobData.crewCost * c.crewPricesHeld : 1000000;
        g_menuEffects.clear();
        SetMenuEffectObserver(RecordMenuEffect);
        Press(&m, c.key);
        SetMenuEffectObserver(nullptr);
        EXPECT_EQ(ship->crew, c.crewAfter < 0 ? limit : c.crewAfter);
        EXPECT_EQ(g_menuEffects, c.sounds);
        Press(&m, KEY_MENU_CANCEL);  // the pick ends: a ship without crew leaves its bay
        EXPECT_EQ(FindEscortBySlot(0) != nullptr, c.staysInBay);
        Press(&m, KEY_MENU_CANCEL);
        EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);
    }
    ReinitQueue(&GlobData.escortQueue);
}

// Back from a sub-screen the starbase menu stands on the item that opened
// it, wherever the sub-screen's own cursor was left (the flagship's crew
// hired, a bay of either row, a module slot), and moves on from there.
TEST_F(StarbaseScreens, TheStarbaseMenuKeepsItsItemThroughTheSubScreens)
{
    enum Key { SELECT = KEY_MENU_SELECT, CANCEL = KEY_MENU_CANCEL, UP = KEY_MENU_UP, DOWN = KEY_MENU_DOWN,
               LEFT = KEY_MENU_LEFT, RIGHT = KEY_MENU_RIGHT };
    struct Case {
        const char* what;
        uint8_t item;
        std::vector<int> keys;
        int cursor;  // where the sub-screen's cursor was left
    } cases[] = {
        {"the flagship's crew hired", STARBASE_SHIPYARD, {SELECT, SELECT, UP, SELECT, CANCEL, CANCEL},
         SHIPYARD_CREW_PLACE},
        {"bay 1", STARBASE_SHIPYARD, {SELECT, DOWN, RIGHT, CANCEL, CANCEL}, 1},
        {"bay 5", STARBASE_SHIPYARD, {SELECT, DOWN, LEFT, CANCEL, CANCEL}, 5},
        {"bay 10", STARBASE_SHIPYARD, {SELECT, UP, LEFT, LEFT, CANCEL, CANCEL}, 10},
        {"module slot 2", STARBASE_OUTFIT, {DOWN, SELECT, RIGHT, RIGHT, CANCEL, CANCEL}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobData.sis.resUnits = 1000000;
        GlobData.sis.crewEnlisted = 0;
        StarbaseMenuState m{};
        m.base.inputFunc = DoStarbaseMenu;
        m.initialised = 1;
        m.item = c.item;
        {
            // The sub-screen's keys, one press at a time once it is up; an
            // abort ends a script that went astray.
            fakes::ScriptedInput input;
            const uint32_t start = clock_.nowMs() + 2000;
            std::vector<fakes::InputStep> steps;
            for (size_t k = 0; k < c.keys.size(); ++k) {
                steps.push_back({uint32_t(start + 200 * k), MenuCell(c.keys[k]), true});
                steps.push_back({uint32_t(start + 200 * k + 100), MenuCell(c.keys[k]), false});
            }
            input.add(steps);
            Alarm_addAt(start + 60000, [](void*) { SetActivityFlags(CHECK_ABORT); }, nullptr);
            ResetInputSnapshots();
            ASSERT_EQ(Press(&m, KEY_MENU_SELECT), 1);
        }
        ASSERT_FALSE(ActivityFlagsSet(CHECK_ABORT)) << "the sub-screen did not end by its keys";
        EXPECT_EQ(c.item == STARBASE_SHIPYARD ? int(m.bay) : int(m.slotCursor), c.cursor);
        if (c.cursor == SHIPYARD_CREW_PLACE) {
            EXPECT_EQ(GlobData.sis.crewEnlisted, 1);
        }
        EXPECT_EQ(m.item, c.item);
        EXPECT_EQ(m.base.inputFunc, &DoStarbaseMenu);
        ASSERT_EQ(Press(&m, -1), 1);  // the menu drawn anew
        ASSERT_EQ(Press(&m, KEY_MENU_UP), 1);
        EXPECT_EQ(m.item, c.item - 1);
        m.item = STARBASE_LEAVE;  // its picture and music go
        EXPECT_EQ(Press(&m, KEY_MENU_SELECT), 0);
        EXPECT_EQ(m.music, nullptr);
    }
}

// The outfit screen hands the game options menu its redraw of the ship's
// name and loads "font.module" outside the DOS look; leaving takes both
// back.
TEST_F(StarbaseScreens, TheOutfitScreenInstallsItsRedrawAndItsFont)
{
    for (int window : {2, 0}) {
        SCOPED_TRACE(testing::Message() << "look " << window);
        WindowType = window;
        StarbaseMenuState m{};
        m.base.inputFunc = DoOutfit;
        ASSERT_EQ(Press(&m, -1), 1);
        EXPECT_EQ(OptionsRedrawHook(), &RedrawOutfitShipName);
        EXPECT_EQ(m.moduleFont != nullptr, window != 0);
        EXPECT_EQ(Press(&m, KEY_MENU_CANCEL), 0);
        EXPECT_EQ(OptionsRedrawHook(), nullptr);
        EXPECT_EQ(m.moduleFont, nullptr);
        EXPECT_EQ(m.picture, nullptr);
    }
}

// The cursor is the part picture filled at its slot: the pictures' hot
// spots put its corner where the slot outlines of each row begin, drives
// (31, 56), jets (71, 48), modules (17, 14), 12 apart.
TEST_F(StarbaseScreens, TheCursorOutlinesBeginWhereTheSlotsDo)
{
    Drawable* parts = static_cast<Drawable*>(LoadGfxResource("graphics.outfitmodules"));
    ASSERT_NE(parts, nullptr);
    struct Case {
        int kind, slot, x, y;
    };
    const Case cases[] = {{PART_THRUSTER, 0, 31, 56},  {PART_EMPTY_DRIVE, 3, 31 + 36, 56},
                          {PART_TURNING_JET, 0, 71, 48}, {PART_EMPTY_JET, 7, 71 + 84, 48},
                          {PART_CREW_POD, 0, 17, 14},   {PART_EMPTY_MODULE, 15, 17 + 180, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " slot " << c.slot);
        int x = 0;
        int y = 0;
        FlagshipPartPlace(c.kind, c.slot, &x, &y);
        Frame* f = GetFrameAt(GetFirstFrame(parts), static_cast<uint16_t>(c.kind - 1));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(x - f->hotSpot.x, c.x);
        EXPECT_EQ(y - f->hotSpot.y, c.y);
    }
    DeleteDrawable(parts);
}

}  // namespace

}  // namespace starbase_screens_test
