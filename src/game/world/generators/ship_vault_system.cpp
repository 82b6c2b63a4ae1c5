// The LYSSANE ship vault (plot 26): a sealed vault on a moon that opens to
// the LYSSANE shuttle. Its report tells how far the flagship has come; the
// vault itself never leaves the surface.
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/world/generators/artifact_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/planet_side_state.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_state.h"

namespace {

constexpr uint32_t kVaultFightWon = 0x04;

// Chooses the planet and the moon of the vault. The first moon of the first planet is the default,
// which seed types from 2 up replace with a random choice.
int VaultMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    if (v->sun.moonCount == 0)
        return 1;
    v->sun.specialPlanet = 0;
    v->sun.specialMoon = 0;
    if (g_optSeedType >= 2) {
        const uint8_t special = RandomMoonIndex(&v->sun);
        v->sun.specialPlanet = special;
        WorldDesc* p = &v->planets[special];
        // One draw in five gives two moons: a draw of 15 does, 16 gives one. The count must be set
        // before the moon is chosen, since the choice is made among the planet's moons.
        p->moonCount = RandomGen_getSeed(g_systemRandom) % 5 == 0 ? 2 : 1;
        v->sun.specialMoon = RandomMoonIndex(p);
    }
    if (IsSeeded())
        v->planets[v->sun.specialPlanet].type = RandomPlanetType(2);
    // The vault's moon must exist, in the fixed layout too.
    KeepSpecialPlanet(v, v->sun.specialPlanet, uint8_t(v->sun.specialMoon + 1));
    return 1;
}

int VaultMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    if (!AtSpecialMoon(v, world))
        return MakeDefaultWorldData(v, world);
    // The page follows the state of the vault: 0 while it is sealed and the shuttle is not aboard,
    // 1 with the shuttle, 2 once it is open.
    int page = 0;
    if (HasKey("SHIP_VAULT_UNLOCKED")) {
        page = 2;
    } else if (HasKey("LYSSANE_SHUTTLE_ON_SHIP")) {
        page = 1;
        if (IsHardDifficulty() && !(getGameState("HM_ENCOUNTERS") & kVaultFightWon) && !HasKey("TEMU_RAK_FRENZY")) {
            const GuardEncounter g{RACE_XANDREL, 6, false, true, AT_SPECIAL_WORLD, RACE_XANDREL};
            // When the guards stop the flagship, no world data is made and the bit stays clear, so
            // the fight is met again on the next approach. It is set just after they have been
            // passed.
            if (RunGuardEncounter(v, g) == GUARDS_STOPPED_US) {
                v->noOrbit = 1;
                return 1;
            }
            SetKeyBits("HM_ENCOUNTERS", kVaultFightWon);
            v->bevelStale = 1;
        }
    }
    PrepareArtifact(v, "graphics.lyssanevault", "text.lyssanevault", page);
    return MakeDefaultWorldData(v, world);
}

uint16_t VaultMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    return AtSpecialMoon(v, world) ? MakeOneEnergyNode(v, world, n, node) : 0;
}

// Each path returns 0, also the one that opens the vault, since nothing is carried off.
int VaultTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (!AtSpecialMoon(v, world))
        return 0;
    if (HasKey("SHIP_VAULT_UNLOCKED")) {
        ShowReportPage(v);
    } else if (HasKey("LYSSANE_SHUTTLE_ON_SHIP")) {
        ShowReportPage(v);
        RequestLanderTakeoff();
        // The unlocked key is set and the shuttle's cleared together, so the next arrival passes
        // over the fight and shows page 2.
        setGameState("SHIP_VAULT_UNLOCKED", 1);
        setGameState("LYSSANE_SHUTTLE_ON_SHIP", 0);
        setGameState("LYSSANE_HOME_VISITS", 0);
    } else {
        ShowReportAndFree(v);
        setGameState("KNOW_LYSSANE_VAULT", 1);
    }
    return 0;
}

}  // namespace

const SystemGeneratorSet ShipVaultGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   VaultMakePlanets,     MakeDefaultMoons,
    MakeDefaultName,    VaultMakeWorldData,   MakeDefaultMinerals, VaultMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           VaultTakeEnergy,      KeepNode,
};
