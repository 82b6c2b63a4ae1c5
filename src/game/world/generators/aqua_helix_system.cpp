// The aqua helix (plot 23), kept on a primordial world by the BROGMASH,
// and the BROGMASH home in ruins (plot 41).
#include "core/options/option_globals.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kHelixPlot = 23, kHomePlot = 41;
constexpr uint8_t kPrimordial = 38, kWater = 42;
constexpr uint32_t kHelixFightWon = 0x40;

bool IsSetPlot(uint8_t plot) { return plot == kHelixPlot || plot == kHomePlot; }

// The BROGMASH still keep the world: always at their home; at the helix
// until it is left unprotected or they are away on their mission.
bool Guarded(void)
{
    if (CurrentPlotId() == kHomePlot)
        return true;
    const uint32_t mission = getGameState("BROGM_MISSION");
    return !HasKey("HELIX_UNPROTECTED") && !(mission >= 1 && mission <= 3);
}

int HelixMakePlanets(SystemVisit* v)
{
    // The ordinary planets come first, since the steps below only rework one that already exists.
    MakeDefaultPlanets(v);
    const uint8_t plot = CurrentPlotId();
    if (!IsSetPlot(plot))
        return 1;
    // A seeded universe picks a temperate planet. Otherwise planet 0 is fixed: at the helix with
    // its moon count untouched, as -1 asks, and at the home with no moons.
    if (IsSeeded())
        MakeTemperateSpecial(v);
    else if (plot == kHelixPlot)
        MakeFixedSpecial(v, kPrimordial, -1, 332);
    else
        MakeFixedSpecial(v, kWater, 0, 501);
    return 1;
}

// With the helix taken, BROGMASH allies who fight the GOSTRANE turn on the
// flagship: their escorts leave and their fleet dwindles to nothing by the
// end of their journey.
void BrogmashTurnAway(void)
{
    if (!IsExtendedGame() || RaceAllianceState(RACE_BROGMASH) != 1 || !HasKey("GOSTRANE_FIGHT_BROGMASH"))
        return;
    SetRaceAllied(RACE_BROGMASH, false);
    RemoveAllEscortsOfRace(RACE_BROGMASH);
    if (RaceFleet* f = GetRaceFleet(RACE_BROGMASH)) {
        // A fleet already at its goal loses all in one day.
        const unsigned days = f->daysLeft ? f->daysLeft : 1;
        // The loss is split into a whole part per day and a remainder in 256ths. Strength 100 over
        // 7 days gives 14 a day with 2 left over, so growthRate is 2 * 256 / 7 = 73. The whole
        // part is capped at 127 to fit int8_t, and the remainder's share stays below 256.
        const unsigned perDay = f->strength / days;
        f->growth = int8_t(-int(perDay > 127 ? 127 : perDay));
        f->growthRate = uint8_t((f->strength % days) * 256 / days);
    }
    setGameState("BROGM_VISITS", 0);
}

int HelixMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    const uint8_t plot = CurrentPlotId();
    if (!IsSetPlot(plot) || !AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    // Guarded is asked again after the encounter because its outcome can change the keys. At the
    // home plot it stays true, so while the race is tracked the visit ends there without orbit and
    // without world data.
    if (StartRaceTracking(RACE_BROGMASH) && Guarded()) {
        const uint32_t where = plot == kHomePlot ? AT_HOMEWORLD : AT_SPECIAL_WORLD;
        RunGuardEncounter(v, GuardEncounter{RACE_BROGMASH, 0, true, true, where, RACE_BROGMASH});
        if (EncounterInterrupted() || Guarded()) {
            v->noOrbit = 1;
            return 1;
        }
        v->bevelStale = 1;
    } else if (IsHardDifficulty() && plot == kHelixPlot && !HasKey("HELIX_UNPROTECTED") &&
               !(getGameState("HM_ENCOUNTERS") & kHelixFightWon)) {
        const bool tracked = StartRaceTracking(RACE_BROGMASH);
        if (tracked || !HasKey("TEMU_RAK_FRENZY")) {
            // Twelve ships wait only if the race is tracked and not fighting the GOSTRANE;
            // otherwise six do. TEMU_RAK_FRENZY calls the fight off only for an untracked race.
            const uint16_t ships = !tracked || HasKey("GOSTRANE_FIGHT_BROGMASH") ? 6 : 12;
            const GuardEncounter g{RACE_BROGMASH, ships, false, true, AT_SPECIAL_WORLD, RACE_BROGMASH};
            // Being stopped does not end the visit if HELIX_UNPROTECTED was set during the
            // encounter and no load or abort is pending.
            if (RunGuardEncounter(v, g) == GUARDS_STOPPED_US &&
                (EncounterInterrupted() || !HasKey("HELIX_UNPROTECTED"))) {
                v->noOrbit = 1;
                return 1;
            }
            SetKeyBits("HM_ENCOUNTERS", kHelixFightWon);
            v->bevelStale = 1;
        }
    }
    if (plot == kHelixPlot) {
        // Once the helix is taken, the artifact is no longer prepared and the world is made like
        // any other.
        if (!HasKey("AQUA_HELIX"))
            PrepareArtifact(v, "graphics.aquahelix", "text.aquahelix", 0);
    } else {
        PrepareRuins(v, "text.ruins", 0);
    }
    return MakeDefaultWorldData(v, world);
}

// The helix has one node until it is taken and none afterwards, while the ruins hand over to the
// sixteen-node maker. Other worlds of the system have none.
uint16_t HelixMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    const uint8_t plot = CurrentPlotId();
    if (!AtSpecialPlanet(v, world))
        return 0;
    if (plot == kHomePlot)
        return MakeSixteenEnergyNodes(v, world, n, node);
    if (plot == kHelixPlot && !HasKey("AQUA_HELIX"))
        return MakeOneEnergyNode(v, world, n, node);
    return 0;
}

int HelixTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    const uint8_t plot = CurrentPlotId();
    if (!AtSpecialPlanet(v, world))
        return 0;
    if (plot == kHomePlot)
        return TakeRuinsPage(v);
    if (plot != kHelixPlot)
        return 0;
    setGameState("HELIX_VISITS", 0);
    TakeArtifact(v, "AQUA_HELIX", "AQUA_HELIX_ON_SHIP");
    // From now on Guarded is false at this plot, so later visits meet neither encounter.
    setGameState("HELIX_UNPROTECTED", 1);
    BrogmashTurnAway();
    return 1;
}

}  // namespace

// Only the planets, world data and energy entries differ from the default set.
const SystemGeneratorSet AquaHelixGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   HelixMakePlanets,     MakeDefaultMoons,
    MakeDefaultName,    HelixMakeWorldData,   MakeDefaultMinerals, HelixMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           HelixTakeEnergy,      KeepNode,
};
