// The shattered worlds of the WEZZET: the sun device (plot 24) under their
// guard, the WEZZET home (plot 31) and the three egg cases (plots 32-34).
// No life survives on any world of these systems.
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/state_files.h"

namespace {

constexpr uint8_t kDevicePlot = 24, kHomePlot = 31, kFirstEggPlot = 32, kLastEggPlot = 34;
constexpr uint8_t kShattered = 33;
constexpr int kEggCaseWorldName = 447;

bool IsSetPlot(uint8_t plot) { return plot == kDevicePlot || (plot >= kHomePlot && plot <= kLastEggPlot); }
bool IsEggPlot(uint8_t plot) { return plot >= kFirstEggPlot && plot <= kLastEggPlot; }

// The "HM_ENCOUNTERS" bit of the hard fight at an egg case.
uint32_t EggFightBit(uint8_t plot) { return 1u << (plot - 29); }

// Energy node `node` of the world in orbit was taken on an earlier landing.
bool EnergyNodeTaken(uint8_t node)
{
    // When no scan record can be loaded, the node counts as not taken.
    WorldScanData scan{};
    return LoadWorldScanInfo(&scan) && (scan.retrievedMasks[ENERGY_NODES] & (1u << node)) != 0;
}

// Makes the first planet, or in a seeded game a temperate one, the shattered world. Plots outside
// the set and stars without planets keep the default layout.
int SunDeviceMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (!IsSetPlot(CurrentPlotId()) || v->sun.moonCount == 0)
        return 1;
    v->sun.specialPlanet = 0;
    if (IsSeeded()) {
        uint8_t special = PlaceTemperatePlanet(v);
        // The chosen index may lie beyond the planets that exist, and the first planet is used
        // then.
        if (special >= v->sun.moonCount)
            special = 0;
        v->sun.specialPlanet = special;
        v->planets[special].type = kShattered;
        return 1;
    }
    WorldDesc* p = &v->planets[0];
    // The planet keeps its own moon count up to two: one stays one, three becomes two.
    MakeFixedSpecial(v, kShattered, p->moonCount > 2 ? 2 : p->moonCount, 409);
    return 1;
}

int SunDeviceMakeName(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultName(v, planet);
    if (CurrentPlotId() == kFirstEggPlot && AtSpecialPlanet(v, planet))
        SetSpecialPlanetName(planet, kEggCaseWorldName);
    return 1;
}

uint16_t SunDeviceMakeLifeNodes(SystemVisit*, WorldDesc*, uint16_t, SurfaceNode*) { return 0; }

// The WEZZET at the device or at their home. False when they kept the
// flagship from the world.
bool PassWezzetGuard(SystemVisit* v, uint8_t plot)
{
    // At their home the WEZZET are met whenever the tracking succeeds, at the device just until it
    // is marked unguarded. StartRaceTracking stands first in the test, so it is called in both
    // cases.
    if (!(StartRaceTracking(RACE_WEZZET) && (plot == kHomePlot || !HasKey("SUN_DEVICE_UNGUARDED"))))
        return true;
    uint16_t ships = 0;
    // The count of ships stays 0 except at the device after the ambush, where it depends on the
    // difficulty.
    if (plot == kDevicePlot && HasKey("WEZZET_FELL_FOR_AMBUSH"))
        ships = ByDifficulty(5, 3, 12);
    const uint32_t where = plot == kHomePlot ? AT_HOMEWORLD : AT_SPECIAL_WORLD;
    if (RunGuardEncounter(v, GuardEncounter{RACE_WEZZET, ships, true, true, where, RACE_WEZZET}) ==
        GUARDS_STOPPED_US)
        return false;
    // This is reached from both plots, so passing the guard at the home also leaves the device
    // unguarded. A flagship that was stopped has returned before it, and the guard remains.
    setGameState("SUN_DEVICE_UNGUARDED", 1);
    v->bevelStale = 1;
    return true;
}

// The hard fight at an egg case. False when WEZZET ships are left.
bool PassEggGuard(SystemVisit* v, uint8_t plot)
{
    // Below the hard difficulty the first test already fails, so the race isn't even tracked. A
    // fight already won at this plot is skipped through its own bit.
    if (!(IsHardDifficulty() && StartRaceTracking(RACE_WEZZET)) || (getGameState("HM_ENCOUNTERS") & EggFightBit(plot)))
        return true;
    // The conversation keeps where it was last held.
    const uint32_t where = getGameState("GLOBAL_FLAGS_AND_DATA");
    if (RunGuardEncounter(v, GuardEncounter{RACE_WEZZET, 4, false, true, where, RACE_WEZZET}) == GUARDS_STOPPED_US)
        return false;
    // Plots 32, 33 and 34 use bits 3, 4 and 5, so each egg case has its own fight. The bit is set
    // after the guard is passed, which makes a lost approach repeat the fight.
    SetKeyBits("HM_ENCOUNTERS", EggFightBit(plot));
    v->bevelStale = 1;
    return true;
}

// Runs the guard first, then prepares the report, then makes the world data. A flagship that is
// stopped gets no orbit, and the function ends before the report and the data.
int SunDeviceMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const uint8_t plot = CurrentPlotId();
    if (!IsSetPlot(plot) || !AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    if (plot == kDevicePlot || plot == kHomePlot) {
        if (!PassWezzetGuard(v, plot)) {
            v->noOrbit = 1;
            return 1;
        }
        if (plot == kDevicePlot && !HasKey("SUN_DEVICE"))
            PrepareArtifact(v, "graphics.sundevice", "text.sundevice", 0);
    } else {
        // Set before the guard is met, so the captain learns of the shattered worlds even when he
        // is turned back.
        setGameState("KNOW_ABOUT_SHATTERED", 1);
        if (!PassEggGuard(v, plot)) {
            v->noOrbit = 1;
            return 1;
        }
        // The report doubles as a sign for SunDeviceMakeEnergyNodes: where it is missing, because
        // the egg case was taken earlier, no node is placed.
        if (!EnergyNodeTaken(0))
            PrepareArtifact(v, "graphics.eggcase", "text.eggcase", 0);
    }
    MakeDefaultWorldData(v, world);
    // Replaces the default temperature, and so has to follow the default data. Seeded games draw
    // it from 100 to 300, but the first egg case world keeps its default when the difficulty is
    // below 2.
    if (IsSeeded() && !(plot == kFirstEggPlot && GlobData.sis.difficulty < 2))
        v->worldData.temperature = int16_t(RandomInRange(100, 300, SystemDraw()));
    return 1;
}

// The device's node depends on its game-state key, an egg case's on the prepared report. The home
// world has no energy node.
uint16_t SunDeviceMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    const uint8_t plot = CurrentPlotId();
    if (!AtSpecialPlanet(v, world))
        return 0;
    if (plot == kDevicePlot && !HasKey("SUN_DEVICE"))
        return MakeOneEnergyNode(v, world, n, node);
    if (IsEggPlot(plot) && v->reportText)
        return MakeOneEnergyNode(v, world, n, node);
    return 0;
}

int SunDeviceTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    const uint8_t plot = CurrentPlotId();
    if (!AtSpecialPlanet(v, world))
        return 0;
    if (plot == kDevicePlot) {
        TakeArtifact(v, "SUN_DEVICE", "SUN_DEVICE_ON_SHIP");
        setGameState("WEZZET_VISITS", 0);
        return 1;
    }
    // Besides turning away the home plot, this keeps the index into the key names below within 0
    // to 2: plot 33 gives 1, the second name.
    if (!IsEggPlot(plot))
        return 0;
    static const char* const kOnShip[] = {"EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP"};
    ShowReportAndFree(v);
    RequestLanderTakeoff();
    // The plot alone tells which of the three egg cases is now aboard, as each world holds a
    // single one.
    setGameState(kOnShip[plot - kFirstEggPlot], 1);
    return 1;
}

}  // namespace

const SystemGeneratorSet SunDeviceGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups,   SaveDefaultGroups,   SunDeviceMakePlanets,     MakeDefaultMoons,
    SunDeviceMakeName,  SunDeviceMakeWorldData, MakeDefaultMinerals, SunDeviceMakeEnergyNodes, SunDeviceMakeLifeNodes,
    KeepNode,           SunDeviceTakeEnergy,    KeepNode,
};
