// The FENLIMBOP home (plot 6) with its ruins once they are gone, the four
// FENLIMBOP colonies of the extended game (plots 63-66), and the scout that
// waits at plot 30 until the player has met them.
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/link_queue.h"

namespace {

// Serves two generator sets: one for the home and colony plots, one for the scout's plot. In the
// first, CurrentPlotId selects the layout, FenlimMakePlanets records the special planet and, at
// the gas giant, the special moon, and the later hooks test those marks to place ruins and nodes.
// In the second, only the battle groups differ from the defaults, with MET_FENLIM deciding whether
// the scout is stored.
constexpr uint8_t kHomePlot = 6, kFirstColony = 63, kGasColony = 65, kLastColony = 66;
constexpr uint8_t kWater = 42;

bool IsColonyPlot(uint8_t plot) { return plot >= kFirstColony && plot <= kLastColony; }

// The colony world of plots 63-66 (extended game): the special planet, or
// the special moon at the gas-giant colony.
bool AtColonyWorld(const SystemVisit* v, const WorldDesc* w)
{
    const uint8_t plot = CurrentPlotId();
    if (!IsExtendedGame() || !IsColonyPlot(plot))
        return false;
    // Plot 65 puts the colony on a moon, so the gas giant itself does not match here.
    return plot == kGasColony ? AtSpecialMoon(v, w) : AtSpecialPlanet(v, w);
}

int FenlimSetUpGroups(SystemVisit* v)
{
    // Only the value 1 empties the system of ships; the arrival code in FenlimMakeWorldData takes
    // any nonzero value as distress.
    if (getGameState("FENLIM_DISTRESS") == 1) {
        GlobData.battleGroupRef = 0;
        ReinitQueue(&GlobData.ipGroupQueue);
        if (g_spaceMusicOn)
            FindSystemOwnerRace();
        return 1;
    }
    return SetUpDefaultGroups(v);
}

int FenlimMakePlanets(SystemVisit* v)
{
    const uint8_t plot = CurrentPlotId();
    MakeDefaultPlanets(v);
    if (v->sun.moonCount == 0)
        return 1;
    if (plot == kHomePlot) {
        if (IsSeeded()) {
            uint8_t special = PlaceTemperatePlanet(v);
            // Keeps the index inside the planets that exist: with 5 planets, an answer of 5 or
            // more becomes 0.
            if (special >= v->sun.moonCount)
                special = 0;
            v->sun.specialPlanet = special;
            v->planets[special].type = RandomTemperateType();
        } else {
            v->sun.specialPlanet = 0;
            WorldDesc* p = &v->planets[0];
            p->type = kWater;
            p->moonCount = 1;
            PlaceOnFixedOrbit(p, 706, false);
        }
        return 1;
    }
    // Plots outside the home and colonies, and the colony plots outside the extended game, keep
    // the default planets as made.
    if (!IsExtendedGame() || !IsColonyPlot(plot))
        return 1;
    uint8_t special = PlaceTemperatePlanet(v);
    if (special >= v->sun.moonCount)
        special = 0;
    v->sun.specialPlanet = special;
    WorldDesc* p = &v->planets[special];
    if (plot == kGasColony) {
        // The colony needs a moon to stand on, so the count is set before the moon index is
        // chosen.
        p->moonCount = 1;
        // Moon 0 is the choice for an unseeded game; a seeded one replaces it after the giant's
        // type has been drawn.
        v->sun.specialMoon = 0;
        p->type = RandomGasGiantType();
        if (IsSeeded())
            v->sun.specialMoon = RandomMoonIndex(p);
    } else {
        p->type = RandomTemperateType();
    }
    return 1;
}

int FenlimMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    // The default moons come first so that this type replaces theirs, and the index check avoids
    // typing a moon the planet does not have.
    if (IsExtendedGame() && CurrentPlotId() == kGasColony && AtSpecialPlanet(v, planet) &&
        v->sun.specialMoon < planet->moonCount)
        v->moons[v->sun.specialMoon].type = RandomTemperateType();
    return 1;
}

int FenlimMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const uint8_t plot = CurrentPlotId();
    const bool home = plot == kHomePlot && AtSpecialPlanet(v, world);
    if (home) {
        // While tracking starts for the race, this branch returns with noOrbit set whatever the
        // encounters bring, so the ruins below are reached only when it does not.
        if (StartRaceTracking(RACE_FENLIMBOP)) {
            if (getGameState("FENLIM_DISTRESS")) {
                // The TEMU-RAK besiege them first; once beaten, the
                // FENLIMBOP speak at once.
                const GuardOutcome o = RunGuardEncounter(v, GuardEncounter{RACE_TEMURAK, 1, false, true, AT_HOMEWORLD,
                                                                          RACE_TEMURAK});
                // Stopped by the first guards, the visit ends here; otherwise it runs straight on
                // to the FENLIMBOP encounter.
                if (o == GUARDS_STOPPED_US) {
                    v->noOrbit = 1;
                    return 1;
                }
            }
            RunGuardEncounter(v, GuardEncounter{RACE_FENLIMBOP, 0, false, true, AT_HOMEWORLD, RACE_FENLIMBOP});
            v->noOrbit = 1;
            return 1;
        }
        PrepareRuins(v, "text.ruins", 0);
    } else if (AtColonyWorld(v, world)) {
        PrepareRuins(v, "text.flbcolony", 0);
    }
    MakeDefaultWorldData(v, world);
    // Applied after the default world data, which would otherwise overwrite these milder values.
    // Hard difficulty keeps what was generated.
    if ((home || AtColonyWorld(v, world)) && !IsHardDifficulty()) {
        WorldData* d = &v->worldData;
        d->tectonics = 1;
        d->weather = 1;
        // The temperature is picked between -10 and 40 rather than fixed, using a seed from the
        // system's own generator.
        d->temperature = int16_t(RandomInRange(-10, 40, RandomGen_getSeed(g_systemRandom)));
    }
    return 1;
}

uint16_t FenlimMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, world))
        return MakeSixteenEnergyNodes(v, world, n, node);
    // A colony asks for 4 nodes, where the home uses the sixteen-node maker.
    if (AtColonyWorld(v, world))
        return MakeEnergyNodes(v, 4, n, node);
    return 0;
}

int FenlimTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    // The same tests as in FenlimMakeEnergyNodes, so a node placed there has a page to give here;
    // keep the two in step.
    if ((CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, world)) || AtColonyWorld(v, world))
        return TakeRuinsPage(v);
    return 0;
}

int ScoutSetUpGroups(SystemVisit* v)
{
    // Cleared first so that, once MET_FENLIM is set, the default set-up runs with no stored group.
    GlobData.battleGroupRef = 0;
    if (!getGameState("MET_FENLIM"))
        GlobData.battleGroupRef = StoreDefinedGroup("FENLIM_GRPOFFS", RACE_FENLIMBOP, 0, 0);
    return SetUpDefaultGroups(v);
}

int ScoutRestoreGroups(SystemVisit* v)
{
    RestoreDefaultGroups(v);
    // Must follow the default restore, which brings back the groups this call works on.
    SendFirstGroupAway(RACE_FENLIMBOP);
    return 1;
}

}  // namespace

const SystemGeneratorSet FenlimbopGeneratorSet = {
    FenlimSetUpGroups, RestoreDefaultGroups, SaveDefaultGroups,   FenlimMakePlanets,     FenlimMakeMoons,
    MakeDefaultName,   FenlimMakeWorldData,  MakeDefaultMinerals, FenlimMakeEnergyNodes, MakeDefaultLife,
    KeepNode,          FenlimTakeEnergy,     KeepNode,
};

const SystemGeneratorSet FenlimbopScoutGeneratorSet = {
    ScoutSetUpGroups, ScoutRestoreGroups,   SaveDefaultGroups,   MakeDefaultPlanets, MakeDefaultMoons,
    MakeDefaultName,  MakeDefaultWorldData, MakeDefaultMinerals, MakeNoNodes,        MakeDefaultLife,
    KeepNode,         TakeNoNode,           KeepNode,
};
