// The VYLLIX home (plot 17): a shielded gem world whose moon holds their
// base (the XANDREL's once the VYLLIX are dead), guarded by the GOSTRANE
// while the sun device is aboard; and the mother ark of the extended game
// (plot 62).
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kHomePlot = 17, kArkPlot = 62;
constexpr uint8_t kSapphire = 34;
constexpr uint8_t kDeadBase = 253, kLiveBase = 255;

bool Has(const char* key) { return getGameState(key) != 0; }

// Keeps a planet index inside the filled part of the list. An index of 3 in a system of three
// planets gives 2, and an empty system gives 0, so the result can still be used to index the
// planets array.
uint8_t ClampedPlanet(const SystemVisit* v, unsigned index)
{
    if (v->sun.moonCount == 0)
        return 0;
    return uint8_t(index < v->sun.moonCount ? index : v->sun.moonCount - 1u);
}

// The seed type picks the layout of the home: type 1 draws its own planet count and orbits, the
// others start from the default planets, and types from 2 up also draw which planet is special.
// The steps draw from the generator in sequence, so reordering them changes the system a seed
// gives.
int VyllixMakePlanets(SystemVisit* v)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot) {
        v->sun.specialPlanet = 1;
        v->sun.specialMoon = 0;
        if (g_optSeedType == 1) {
            const uint32_t r = SystemDraw();
            // The remainder is 0 to 6, so the system gets two to eight planets.
            const uint8_t count = uint8_t(2 + r % 7);
            v->sun.moonCount = count;
            FillOrbits(v, count, v->planets, 0);
            AssignMoonCounts(v);
        } else {
            MakeDefaultPlanets(v);
            if (g_optSeedType >= 2)
                v->sun.specialPlanet = RandomMoonIndex(&v->sun);
        }
        // The preset index 1 or the drawn one may lie past the last planet, so it is clamped
        // before it is used as an index.
        v->sun.specialPlanet = ClampedPlanet(v, v->sun.specialPlanet);
        WorldDesc* p = &v->planets[v->sun.specialPlanet];
        if (IsSeeded()) {
            p->type = RandomGemType();
            // The base stands on moon 0. Without at least one moon here VyllixMakeMoons would find
            // no moon to turn into it.
            if (p->moonCount == 0)
                p->moonCount = 1;
        } else {
            p->type = kSapphire;
            p->moonCount = 1;
        }
        // The shield is a flag laid over the type, so it has to be added after the type is
        // assigned; a later plain assignment would drop it.
        if (!Has("VYLLIX_UNLEASHED"))
            p->type |= SHIELDED_WORLD;
        return 1;
    }
    MakeDefaultPlanets(v);
    if (plot == kArkPlot) {
        v->sun.specialPlanet = ClampedPlanet(v, IsSeeded() ? RandomMoonIndex(&v->sun) : 3);
        if (IsExtendedGame())
            v->planets[v->sun.specialPlanet].type = RandomGemType();
    }
    return 1;
}

// The default moons come first and the base is then written over one of them. The test against the
// moon count keeps a planet with too few moons from having an unused slot changed.
int VyllixMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    if (CurrentPlotId() == kHomePlot && AtSpecialPlanet(v, planet) && v->sun.specialMoon < planet->moonCount) {
        WorldDesc* moon = &v->moons[v->sun.specialMoon];
        moon->type = IsRaceDead(RACE_VYLLIX) ? kDeadBase : kLiveBase;
        // The mask gives an angle from 0 to 63. The distance grows with the resolution: 35 at
        // factor 0, 140 at factor 2.
        PlaceMoonAtAngle(moon, 35 << ResolutionFactor, int(SystemDraw() & 63));
    }
    return 1;
}

// The GOSTRANE stand guard while the sun device is aboard: unless deceived
// and while they live, or always on the hard difficulty until beaten once.
bool GostraneGuard(void)
{
    if (!Has("SUN_DEVICE_ON_SHIP"))
        return false;
    // VyllixMakeWorldData sets bit 0x01 once the guards no longer stop the ship, which ends this
    // case, as does TEMU_RAK_FRENZY. The other half of the result does not look at that bit, so it
    // can still bring the guard out again.
    const bool hardCase =
        IsHardDifficulty() && !Has("TEMU_RAK_FRENZY") && !(getGameState("HM_ENCOUNTERS") & 0x01);
    return (!Has("GOSTRANE_DECEIVED") && StartRaceTracking(RACE_GOSTRANE)) || hardCase;
}

// The order of the tests matters: a dead race gives ruins whatever the other keys say, an
// unleashed one talks instead of being guarded, and only then does the guard count. Paths that set
// noOrbit return without making a surface.
int VyllixMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot && AtSpecialPlanet(v, world)) {
        if (IsRaceDead(RACE_VYLLIX)) {
            PrepareRuins(v, "text.vyllixhome", 0);
            return MakeDefaultWorldData(v, world);
        }
        if (Has("VYLLIX_UNLEASHED")) {
            setGameState("GLOBAL_FLAGS_AND_DATA", AT_HOMEWORLD);
            Hook_startConversation(RACE_VYLLIX);
            // Read after the conversation has returned, so the value in force at its end decides.
            if (getGameState("VYLLIX_BOMB_STATE") == 2)
                SetActivityFlags(START_INTERPLANETARY);
            v->noOrbit = 1;
            return 1;
        }
        if (GostraneGuard()) {
            uint16_t ships = 0;
            // With GOSTRANE_DECEIVED set only the hard case leads here, and the fleet is 14 ships
            // if the race can be tracked or 6 if not. Otherwise the count stays 0.
            if (Has("GOSTRANE_DECEIVED") && IsHardDifficulty())
                ships = StartRaceTracking(RACE_GOSTRANE) ? 14 : 6;
            const GuardOutcome o =
                RunGuardEncounter(v, GuardEncounter{RACE_GOSTRANE, ships, false, true, AT_SPECIAL_WORLD, RACE_GOSTRANE});
            if (o == GUARDS_STOPPED_US) {
                v->noOrbit = 1;
                return 1;
            }
            // The bit is added to the old value because the key is shared: the XANDREL wreck keeps
            // its own fight in bit 0x02.
            setGameState("HM_ENCOUNTERS", getGameState("HM_ENCOUNTERS") | 0x01);
            v->bevelStale = 1;
        }
        return MakeDefaultWorldData(v, world);
    }
    if (plot == kHomePlot && AtSpecialMoon(v, world)) {
        ShowArrivalReport(v, IsRaceDead(RACE_VYLLIX) ? "text.xandrelbase" : "text.vyllixbase", 0);
        return 1;
    }
    if (plot == kArkPlot && IsExtendedGame() && AtSpecialPlanet(v, world)) {
        // A stack value of 8 counts as known, 7 does not; either condition alone selects page 1.
        const bool known = Has("VYLLIX_HOME_VISITS") || getGameState("SORVANE_ALIEN_INFO_STACK") > 7;
        PrepareArtifact(v, "graphics.motherark", "text.motherark", known ? 1 : 0);
    }
    return MakeDefaultWorldData(v, world);
}

// The plot and planet tests are the same as in VyllixTakeEnergy, so nodes made here have a handler
// there. Change both together.
uint16_t VyllixMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot && AtSpecialPlanet(v, world))
        return MakeSixteenEnergyNodes(v, world, n, node);
    if (plot == kArkPlot && IsExtendedGame() && AtSpecialPlanet(v, world))
        return MakeOneEnergyNode(v, world, n, node);
    return 0;
}

int VyllixTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    const uint8_t plot = CurrentPlotId();
    if (plot == kHomePlot && AtSpecialPlanet(v, world))
        return TakeRuinsPage(v);
    if (plot == kArkPlot && IsExtendedGame() && AtSpecialPlanet(v, world))
        ShowReportAndFree(v);
    return 0;
}

}  // namespace

// The entries are matched by position: the world data maker is seventh, the node maker ninth and
// its pick-up handler twelfth.
const SystemGeneratorSet VyllixGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   VyllixMakePlanets,     VyllixMakeMoons,
    MakeDefaultName,    VyllixMakeWorldData,  MakeDefaultMinerals, VyllixMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           VyllixTakeEnergy,     KeepNode,
};
