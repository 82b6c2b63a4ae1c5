// A started game visiting the star of a plot: the special sets registered,
// the conversations, report pages, lander and loaders replaced by
// recorders, and everything the sets touch restored afterwards.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/game_fixture.h"
#include "game/world/generators/special_sets.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/link_queue.h"
#include "game/state/star_data.h"
#include "graphics/frames/drawable.h"

namespace specialtest {

// One conversation as the set started it.
struct Talk {
    // The number handed to the startConversation hook.
    int id;
    uint32_t where;  // "GLOBAL_FLAGS_AND_DATA"
    bool encounterFlag;  // 0x0800 of the activity word
    std::vector<std::pair<int, int>> ships;  // race, crew of the NPC ship queue
};

// The recorders are plain functions with no test object to write to, so what they see is kept in
// these inline globals, shared by all files that include the header. SetUp clears them because
// they outlive a single test.
inline std::vector<Talk> g_talks;
inline bool g_guardsWin = false;  // the conversation leaves the ships in the queue
// Runs inside the conversation, so a test can change the game state as the talk itself would.
inline void (*g_duringTalk)(int id) = nullptr;
inline std::vector<std::string> g_pagesShown;
inline std::map<std::string, int> g_pageCounts;  // pages of a report key (default 3)
// Pictures loaded minus pictures freed; TearDown expects it to be back at 0.
inline int g_picturesHeld = 0;

inline void RecordTalk(int id)
{
    Talk t{id, getGameState("GLOBAL_FLAGS_AND_DATA"), ActivityFlagsSet(START_INTERPLANETARY), {}};
    // The queue is read before anything can change it, so the record shows the ships as the
    // generator set placed them.
    for (QueueLink* l = GlobData.npcShipQueue.head; l; l = l->succ) {
        const ShipFragment* s = LinkAs<ShipFragment>(l);
        t.ships.emplace_back(s->raceIndex, s->crew);
    }
    g_talks.push_back(t);
    // The callback comes after the record is stored and before the queue is emptied, so its
    // changes are in force when the generator set goes on.
    if (g_duringTalk)
        g_duringTalk(id);
    // An empty queue after the talk is how the generator set learns that the guards were beaten;
    // ships still in it mean that they won.
    if (!g_guardsWin)
        ReinitQueue(&GlobData.npcShipQueue);
}

inline void RecordPage(StringEntry* page) { g_pagesShown.push_back(page ? StrEntry_text(page) : "(none)"); }

// A report of the key's page count whose page i reads "<key> <i>".
inline StringTable* FakeStrings(const char* key)
{
    // Uses find and not the index operator, so that asking for an unknown key adds no entry to the
    // map.
    const auto it = g_pageCounts.find(key);
    const int n = it == g_pageCounts.end() ? 3 : it->second;
    // A page count of 0 or less lets a test play a report that cannot be loaded.
    if (n <= 0)
        return nullptr;
    std::string packed;
    std::vector<uint32_t> lengths;
    for (int i = 0; i < n; ++i) {
        const std::string page = std::string(key) + " " + std::to_string(i);
        packed += page;
        packed.push_back('\0');
        // The length includes the closing zero: "text.ruins 0" has 12 characters and counts as 13,
        // which keeps the lengths in step with the packed text.
        lengths.push_back(uint32_t(page.size() + 1));
    }
    StringTable* t = StringTable_new(uint32_t(n), 0);
    StringTable_setEntries(t, 0, uint32_t(n), packed.data(), lengths.data());
    return t;
}

// Works as a pair with FreeFakeGraphics. A picture that is loaded and never freed leaves the count
// above 0 and fails the test in TearDown.
inline Drawable* FakeGraphics(const char*)
{
    ++g_picturesHeld;
    return NewDrawable(0, 4, 4, 1);
}
inline bool FreeFakeGraphics(Drawable* d)
{
    --g_picturesHeld;
    return DeleteDrawable(d);
}
inline Font* FakeFont(const char*)
{
    // The static byte supplies a non-null address that stays valid between calls. It is no real
    // font and must not be read as one, and FreeFakeFont leaves it alone.
    static char font;
    return reinterpret_cast<Font*>(&font);
}
inline bool FreeFakeFont(Font*) { return true; }

// Runs the generator sets in a started game. A test sets its states, calls Visit, picks a world
// with SpecialPlanet or SpecialMoon, calls Arrive and then looks at EnergyNodes or Touch. States
// that shape the system must be set before Visit, and those that steer the arrival before Arrive.
class SpecialSystemTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartGame();
        // The table is copied before the special sets are registered, so that TearDown can put
        // back the earlier entries.
        std::memcpy(savedSets_, SpecialGeneratorSets, sizeof savedSets_);
        RegisterSpecialGeneratorSets();
        savedHook_ = g_gameHooks.startConversation;
        g_gameHooks.startConversation = RecordTalk;
        savedLoaders_ = KernelLoaders_current();
        // Starts from a copy of the loaders in use, so those not replaced below keep working as
        // before.
        KernelLoaders loaders = savedLoaders_;
        loaders.loadStrings = FakeStrings;
        loaders.loadGraphics = FakeGraphics;
        loaders.freeGraphics = FreeFakeGraphics;
        loaders.loadFont = FakeFont;
        loaders.freeFont = FreeFakeFont;
        KernelLoaders_install(loaders);
        savedShower_ = SetReportShower(RecordPage);
        savedStar_ = g_currentStar;
        savedWindowType_ = WindowType;
        savedLander_ = g_optLanderStyle;
        savedInfiniteFuel_ = g_optInfiniteFuel;
        WindowType = 0;
        // Node places depend on the lander style's map, so the style is fixed for the tests that
        // compare coordinates.
        g_optLanderStyle = 0;
        InitPlanetTables();
        g_systemRandom = RandomGen_new();
        g_talks.clear();
        g_pagesShown.clear();
        g_pageCounts.clear();
        g_guardsWin = false;
        g_duringTalk = nullptr;
        g_picturesHeld = 0;
        GlobData.sis.difficulty = 0;
        GlobData.sis.extended = 0;
        GlobData.sis.nomad = 0;
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        GlobData.battleGroupRef = 0;
        side_ = PlanetSideState{};
    }
    void TearDown() override
    {
        // This has to come first: the pictures must be freed through the counting loaders, which
        // are taken out further down, before the count is checked.
        FreeSpecialWorldResources(&visit_);
        EXPECT_EQ(g_picturesHeld, 0) << "pictures loaded and never freed";
        g_planetSideState = nullptr;
        g_systemVisit = nullptr;
        RandomGen_delete(g_systemRandom);
        g_systemRandom = nullptr;
        DeleteGroupFiles();
        ReinitQueue(&GlobData.npcShipQueue);
        ReinitQueue(&GlobData.ipGroupQueue);
        ReinitQueue(&GlobData.encounterQueue);
        GlobData.battleGroupRef = 0;
        g_currentStar = savedStar_;
        WindowType = savedWindowType_;
        g_optLanderStyle = savedLander_;
        g_optInfiniteFuel = savedInfiniteFuel_;
        SetReportShower(savedShower_);
        KernelLoaders_install(savedLoaders_);
        g_gameHooks.startConversation = savedHook_;
        std::memcpy(SpecialGeneratorSets, savedSets_, sizeof savedSets_);
        GameActivity = 0;
        GameTest::TearDown();
    }

    // Enters the system of the plot: its sun, then its planets.
    void Visit(uint8_t plot, int16_t x = 1000, int16_t y = 2000,
               uint8_t type = MakeStarType(YELLOW_BODY, DWARF_STAR))
    {
        // Pictures of the earlier visit are freed before the memset below wipes the pointers to
        // them; otherwise they would be lost and the count would stay above 0.
        FreeSpecialWorldResources(&visit_);
        star_ = StarRecord{x, y, type, plot, 0, 0};
        g_currentStar = &star_;
        std::memset(&visit_, 0, sizeof visit_);
        g_systemVisit = &visit_;
        visit_.generators = GetSystemGeneratorSet(plot);
        visit_.sun.type = StarSizeOf(type);
        // The memset leaves 0 here, which would name the first planet, so both places are marked
        // as empty until the generator set chooses.
        visit_.sun.specialPlanet = NO_SPECIAL_WORLD;
        visit_.sun.specialMoon = NO_SPECIAL_WORLD;
        visit_.shownWorlds = visit_.planets;
        for (WorldDesc& p : visit_.planets)
            p.parent = &visit_.sun;
        // The generator is seeded from the star, and its first number becomes the sun's seed. Both
        // steps must precede makePlanets.
        RandomGen_seed(g_systemRandom, SeedOfStar(&star_));
        visit_.sun.seed = RandomGen_next(g_systemRandom);
        visit_.generators->makePlanets(&visit_);
    }
    // Valid after a Visit whose plot has a special planet; the index is used unchecked.
    WorldDesc* SpecialPlanet() { return &visit_.planets[visit_.sun.specialPlanet]; }
    WorldDesc* SpecialMoon()
    {
        // The visit holds the moons of one planet at a time, so they are made again here before a
        // pointer into them is given out.
        GenerateMoons(&visit_, SpecialPlanet());
        return &visit_.moons[visit_.sun.specialMoon];
    }
    // Arrives at the world: its data (the conversations, reports and keys
    // of the arrival), with what it asks the screen to draw again cleared
    // first as the flight screen does.
    void Arrive(WorldDesc* w)
    {
        visit_.noOrbit = 0;
        visit_.bevelStale = 0;
        visit_.carriedOff = 0;
        visit_.nearWorld = w;
        visit_.generators->makeWorldData(&visit_, w);
    }
    // With a null node the set gives the count alone. The count follows the game state, so it
    // falls to 0 once a single artifact is taken.
    uint16_t EnergyNodes(WorldDesc* w) { return visit_.generators->makeEnergyNodes(&visit_, w, ALL_NODES, nullptr); }
    // The lander touches node n of the kind (1 energy, 2 life) during an
    // excursion; gives the slot's result.
    int Touch(WorldDesc* w, int kind, uint16_t n)
    {
        // A fresh excursion for each touch, so that TookOff tells of the latest touch and not of
        // an earlier one.
        side_ = PlanetSideState{};
        g_planetSideState = &side_;
        const int taken = kind == 1 ? visit_.generators->takeEnergy(&visit_, w, n)
                                    : visit_.generators->takeLife(&visit_, w, n);
        // Ends the excursion by clearing the pointer alone; side_ itself keeps the result for
        // TookOff.
        g_planetSideState = nullptr;
        return taken;
    }
    // Reads the mark that RequestLanderTakeoff leaves in the excursion state.
    bool TookOff() const { return side_.inTransit != 0; }

    SystemVisit visit_{};
    StarRecord star_{};
    PlanetSideState side_{};

private:
    // TearDown copies back as many bytes as this array holds, so its size has to match the table
    // of sets.
    const SystemGeneratorSet* savedSets_[69] = {};
    void (*savedHook_)(int) = nullptr;
    KernelLoaders savedLoaders_{};
    ReportShower savedShower_ = nullptr;
    StarRecord* savedStar_ = nullptr;
    int savedWindowType_ = 0;
    int32_t savedLander_ = 0, savedInfiniteFuel_ = 0;
};

}  // namespace specialtest
