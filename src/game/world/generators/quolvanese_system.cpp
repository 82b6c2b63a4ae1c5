// The QUOLVANESE system (plot 19): their ruins on a redux world and their
// broadcaster on its selenic moon.
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/world/generators/special_sets.h"
#include "game/world/ip_groups.h"
#include "game/world/special_systems.h"
#include "game/world/system_generation.h"
#include "game/state/game_state.h"

namespace {

constexpr uint8_t kRedux = 37, kSelenic = 27;

bool Has(const char* key) { return getGameState(key) != 0; }

int QuolMakePlanets(SystemVisit* v)
{
    MakeDefaultPlanets(v);
    // Both indices are set before the check for planets, so they have a known value even when the
    // system is empty.
    v->sun.specialPlanet = 0;
    v->sun.specialMoon = 0;
    if (v->sun.moonCount == 0)
        return 1;
    WorldDesc* p = &v->planets[0];
    if (IsSeeded()) {
        // One draw settles two things. If r % 5 is not 0 the planet gets one moon; otherwise it
        // gets two, and r % 3 picks between them. For example, 7 gives one moon, 10 gives two with
        // the broadcaster on moon 1, and 15 gives two with it on moon 0.
        const uint32_t r = SystemDraw();
        p->type = RandomTemperateType();
        if (r % 5 != 0) {
            p->moonCount = 1;
        } else {
            p->moonCount = 2;
            v->sun.specialMoon = r % 3 != 0 ? 1 : 0;
        }
    } else {
        p->type = kRedux;
        p->moonCount = 1;
        PlaceOnFixedOrbit(p, 199, false);
    }
    return 1;
}

int QuolMakeMoons(SystemVisit* v, WorldDesc* planet)
{
    MakeDefaultMoons(v, planet);
    // Seeded games keep the type and place given by MakeDefaultMoons; only the fixed layout makes
    // the moon selenic and moves it.
    if (!IsSeeded() && AtSpecialPlanet(v, planet) && v->sun.specialMoon < planet->moonCount) {
        const int f = ResolutionFactor;
        WorldDesc* moon = &v->moons[v->sun.specialMoon];
        moon->type = kSelenic;
        // The distance is 35 + 60 = 95 at factor 0 and doubles with each step of the factor. The
        // mask turns the draw into an angle from 0 to 63.
        PlaceMoonAtAngle(moon, (35 << f) + 3 * (20 << f), int(SystemDraw() & 63));
    }
    return 1;
}

int QuolMakeWorldData(SystemVisit* v, WorldDesc* world)
{
    // Default data is made for every world here; the two special places then add their report and
    // soften the hazards on top of it.
    MakeDefaultWorldData(v, world);
    if (AtSpecialPlanet(v, world)) {
        PrepareRuins(v, "text.quolvaneseruins", 0);
        SoftenHazards(v, 0, 0);
    } else if (AtSpecialMoon(v, world) && !Has("QUOLVANESE_BROADCASTERS")) {
        PrepareArtifact(v, "graphics.quolvancaster", "text.quolvancaster", 0);
        SoftenHazards(v, 1, 2);
    }
    return 1;
}

uint16_t QuolMakeEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node)
{
    if (AtSpecialPlanet(v, world))
        return MakeSixteenEnergyNodes(v, world, n, node);
    // The same key is tested in QuolMakeWorldData, so the artifact and its node disappear together
    // once it is set. The ruins have no such test and keep offering their sixteen nodes.
    if (AtSpecialMoon(v, world) && !Has("QUOLVANESE_BROADCASTERS"))
        return MakeOneEnergyNode(v, world, n, node);
    return 0;
}

int QuolTakeEnergy(SystemVisit* v, WorldDesc* world, uint16_t)
{
    if (AtSpecialPlanet(v, world))
        return TakeRuinsPage(v);
    // The first name is the key that the tests above read, so it must match them for the moon to
    // become ordinary after the pickup.
    if (AtSpecialMoon(v, world))
        return TakeArtifact(v, "QUOLVANESE_BROADCASTERS", "QUOL_BROADCASTERS_ON_SHIP");
    return 0;
}

}  // namespace

const SystemGeneratorSet QuolvaneseGeneratorSet = {
    SetUpDefaultGroups, RestoreDefaultGroups, SaveDefaultGroups,   QuolMakePlanets,     QuolMakeMoons,
    MakeDefaultName,    QuolMakeWorldData,    MakeDefaultMinerals, QuolMakeEnergyNodes, MakeDefaultLife,
    KeepNode,           QuolTakeEnergy,       KeepNode,
};
