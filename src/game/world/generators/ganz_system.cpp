// The GANZ worlds: NORK's colony with the RINDAK maidens (plot 3), the
// world of the GANZ beast (plot 28) and the GANZ home with its ruins
// (plot 39).
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"

namespace {

// Handles three plots with one set of hooks, each branching on CurrentPlotId once the special
// planet is recognised. GanzMakePlanets chooses that planet, GanzMakeWorldData runs any guard
// encounter and prepares the report or artifact, and the node and take hooks then offer and
// collect it. Progress lives in the game state: RINDAK_MAIDENS, NORK_IS_DEAD and GANZ_BEAST decide
// what is still there, and the beast's pickup leads to a second step at NORK's colony.
constexpr uint8_t kNorkPlot = 3, kBeastPlot = 28, kGanzPlot = 39;
constexpr uint8_t kRedux = 37, kWater = 42;

bool Has(const char* key) { return getGameState(key) != 0; }

int GanzMakePlanets(SystemVisit* v)
{
    const uint8_t plot = CurrentPlotId();
    MakeDefaultPlanets(v);
    v->sun.specialPlanet = 0;
    // Seed type 1 treats all three plots alike: planet 0 stays special and only its orbit and type
    // change.
    if (g_optSeedType == 1) {
        PullInnerPlanetIn(v);
        v->planets[0].type = RandomTemperateType();
        return 1;
    }
    if (g_optSeedType >= 2) {
        v->sun.specialPlanet = PlaceTemperatePlanet(v);
        // Falls back to planet 0 when the chosen index lies beyond the planets present.
        if (v->sun.specialPlanet >= v->sun.moonCount)
            v->sun.specialPlanet = 0;
        v->planets[v->sun.specialPlanet].type = RandomTemperateType();
        return 1;
    }
    WorldDesc* p = &v->planets[0];
    if (plot == kNorkPlot) {
        MakeDefaultPlanets(v);  // a second making, further along the sequence
        p->type = kRedux;
        PlaceOnFixedOrbit(p, 1085, false);
    } else if (plot == kGanzPlot) {
        p->type = kRedux;
        p->moonCount = 1;
        PlaceAtAngle(p, 215, 40);
    } else if (plot == kBeastPlot) {
        // The insertion comes before the settings because p points at slot 0, and it is the planet
        // left there afterwards that must receive them.
        InsertPlanetCopyFirst(v);
        p->type = kWater;
        p->moonCount = 0;
        PlaceAtAngle(p, 563, 24);
    }
    return 1;
}

int GanzMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    const uint8_t plot = CurrentPlotId();
    // At plot 39 tracking alone decides; at plot 3 NORK must also be alive, so after his death the
    // world is open without an encounter.
    if ((plot == kGanzPlot || (plot == kNorkPlot && !Has("NORK_IS_DEAD"))) && StartRaceTracking(RACE_GANZ)) {
        const GuardEncounter guards{RACE_GANZ, 0, true, true, plot == kGanzPlot ? AT_HOMEWORLD : AT_SPECIAL_WORLD,
                                    RACE_GANZ};
        RunGuardEncounter(v, guards);
        // NORK_IS_DEAD is read again because the encounter may have set it. Landing goes on only
        // at plot 3 with NORK now dead and no load or abort pending; plot 39 therefore always ends
        // here with noOrbit.
        if (ActivityFlagsSet(CHECK_LOAD | CHECK_ABORT) || !(plot == kNorkPlot && Has("NORK_IS_DEAD"))) {
            v->noOrbit = 1;
            return 1;
        }
        v->bevelStale = 1;
    }
    if (plot == kGanzPlot) {
        PrepareRuins(v, "text.ruins", 0);
    } else if (plot == kBeastPlot && !Has("GANZ_BEAST")) {
        // The beast gets a report but no energy node picture, since it is taken as a life form
        // through GanzTakeLife.
        LoadLanderFont(v);
        SetEnergyNodePicture(v, nullptr);
        LoadReport(v, "text.ganzbeast", 0);
    } else if (plot == kNorkPlot && !Has("RINDAK_MAIDENS")) {
        PrepareArtifact(v, "graphics.maidens", "text.maidens", 0);
    }
    MakeDefaultWorldData(v, world);
    // Works on the finished world data, so it has to come after the default making.
    SoftenHazards(v, 0, 2);
    return 1;
}

uint16_t GanzMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (!AtSpecialPlanet(v, world))
        return 0;
    const uint8_t plot = CurrentPlotId();
    if (plot == kNorkPlot && !Has("RINDAK_MAIDENS")) {
        const int f = ResolutionFactor;
        // The node record is filled only for a real request of node 0; a call with a null node
        // just gets the count of 1.
        if (n == 0 && node)
            MakeNodeRecord(node, 0, 0,
                           uint32_t(uint16_t((SurfaceMapBaseWidth() << f) / 3)) |
                               uint32_t(uint16_t((67 << f) * 5 / 8)) << 16);
        return 1;
    }
    if (plot == kGanzPlot)
        return MakeSixteenEnergyNodes(v, world, n, node);
    return 0;
}

uint16_t GanzMakeLifeNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (AtSpecialPlanet(v, world)) {
        // Each list holds one creature type per node and ends in -1. The position matters as well
        // as the type: GanzTakeLife recognises special creatures by node number.
        static const int8_t kMaidenWorld[] = {9, 9, 9, 9, 14, 14, 14, 14, 18, 18, 18, 18, -1};
        // Type 25 stands at index 10, after five of type 9 and five of type 18, which is the n ==
        // 10 that GanzTakeLife looks for. Adding or removing entries before it breaks that match.
        static const int8_t kMaidenWorldExtended[] = {9, 9, 9, 9, 9, 18, 18, 18, 18, 18, 25, -1};
        // Type 25 comes first here, matching the n == 0 test in GanzTakeLife.
        static const int8_t kBeastWorld[] = {25, 3, 3, 3, 3, 3, 8, 8, 8, 8, 8, -1};
        const uint8_t plot = CurrentPlotId();
        if (plot == kNorkPlot)
            return GenerateLifeOf(&v->worldData, IsExtendedGame() ? kMaidenWorldExtended : kMaidenWorld, n, node);
        if (plot == kBeastPlot)
            return GenerateLifeOf(&v->worldData, kBeastWorld, n, node);
    }
    return MakeDefaultLife(v, world, n, node);
}

int GanzTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (!AtSpecialPlanet(v, world))
        return 0;
    const uint8_t plot = CurrentPlotId();
    if (plot == kNorkPlot)
        return TakeArtifact(v, "RINDAK_MAIDENS", "MAIDENS_ON_SHIP");
    if (plot == kGanzPlot)
        return TakeRuinsPage(v);
    return 0;
}

int GanzTakeLife(SystemVisit* v, WorldDesc* world, uint16_t n)
{
    if (!AtSpecialPlanet(v, world))
        return 1;
    const uint8_t plot = CurrentPlotId();
    // Node 0 is the beast. With seed type 2 or more, a beast already taken is passed over; with
    // lower types it can be taken again.
    if (plot == kBeastPlot && n == 0 && !(Has("GANZ_BEAST") && g_optSeedType >= 2)) {
        ShowReportAndFree(v);
        RequestLanderTakeoff();
        // The beast taken again never undoes the later step of its story.
        if (getGameState("GANZ_BEAST") < 1)
            setGameState("GANZ_BEAST", 1);
        if (getGameState("GANZ_BEAST_ON_SHIP") < 1)
            setGameState("GANZ_BEAST_ON_SHIP", 1);
    } else if (plot == kNorkPlot && IsExtendedGame() && Has("GANZ_BEAST") && n == 10) {
        if (LoadReport(v, "text.ganzbeast", 1))
            ShowReportAndFree(v);
        RequestLanderTakeoff();
        setGameState("GANZ_BEAST", 2);
        setGameState("GANZ_BEAST_ON_SHIP", 2);
        // The beast's report has just been loaded for this world, so the maidens' picture and text
        // are prepared again while they still wait to be collected.
        if (!Has("RINDAK_MAIDENS"))
            PrepareArtifact(v, "graphics.maidens", "text.maidens", 0);
    }
    return 1;
}

}  // namespace

const SystemGeneratorSet GanzGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   GanzMakePlanets,   MakeDefaultMoons,
    MakeDefaultName,    GanzMakeWorldData,    MakeDefaultMinerals, GanzMakeEnergyNodes, GanzMakeLifeNodes,
    KeepNode,           GanzTakeEnergy,       GanzTakeLife,
};
