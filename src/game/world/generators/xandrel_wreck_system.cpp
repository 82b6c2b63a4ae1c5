// The XANDREL wreck (plot 27): a ship broken on a small outer world, whose
// portal key the lander brings up on the first landing; the wreck stays.
#include "core/options/option_globals.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_state.h"

namespace {

// Counted from 0, so this is the seventh planet.
constexpr uint8_t kWreckPlanet = 6;
constexpr uint32_t kWreckFightWon = 0x02;

int WreckMakePlanets(SystemVisit* v)
{
    if (!IsSeeded()) {
        MakeDefaultPlanets(v);
    } else {
        // Gives seven or eight planets. Fewer than seven would leave index 6, the wreck's planet,
        // outside the system.
        const uint8_t count = uint8_t(7 + SystemDraw() % 2);
        v->sun.moonCount = count;
        FillOrbits(v, count, v->planets, 0);
        AssignMoonCounts(v);
        v->planets[kWreckPlanet].type = RandomPlanetType(1);
    }
    KeepSpecialPlanet(v, kWreckPlanet, 0);
    return 1;
}

// On the hard difficulty the fight comes before the report is prepared: a ship that is stopped
// gets neither orbit nor surface.
int WreckMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialPlanet(v, world))
        return MakeDefaultWorldData(v, world);
    if (IsHardDifficulty() && !(getGameState("HM_ENCOUNTERS") & kWreckFightWon)) {
        // Holding the destruct code halves the guard from four ships to two.
        const uint16_t ships = HasKey("DESTRUCT_CODE_ON_SHIP") ? 2 : 4;
        const GuardEncounter g{RACE_OMBERLUX, ships, false, true, AT_SPECIAL_WORLD, RACE_OMBERLUX};
        if (RunGuardEncounter(v, g) == GUARDS_STOPPED_US) {
            v->noOrbit = 1;
            return 1;
        }
        // Set only when the guards did not stop the ship, so a lost or broken-off fight is met
        // again at the next visit and a won one is not.
        SetKeyBits("HM_ENCOUNTERS", kWreckFightWon);
        v->bevelStale = 1;
    }
    // Page 0 is used until the key has been taken, page 1 afterwards.
    PrepareArtifact(v, "graphics.xandrelwreck", "text.xandrelwreck", HasKey("PORTAL_KEY") ? 1 : 0);
    return MakeDefaultWorldData(v, world);
}

uint16_t WreckMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialPlanet(v, world) ? MakeOneEnergyNode(v, world, n, node) : 0;
}

// The report is shown at each pick-up, but the take-off and the key are given once, since
// PORTAL_KEY is set in the same block that tests it. The result is 0 on both paths.
int WreckTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (!AtSpecialPlanet(v, world))
        return 0;
    ShowReportPage(v);
    if (!HasKey("PORTAL_KEY")) {
        RequestLanderTakeoff();
        setGameState("PORTAL_KEY", 1);
        setGameState("PORTAL_KEY_ON_SHIP", 1);
    }
    return 0;
}

}  // namespace

const SystemGeneratorSet XandrelWreckGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   WreckMakePlanets,     MakeDefaultMoons,
    MakeDefaultName,    WreckMakeWorldData,   MakeDefaultMinerals, WreckMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           WreckTakeEnergy,      KeepNode,
};
