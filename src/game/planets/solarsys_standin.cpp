#include "game/planets/solarsys_standin.h"

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/planets/orbit_screen.h"
#include "game/planets/system_generation.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"
#include "game/ui/screen_frame.h"

namespace {

// Universe units between a star and the flagship leaving its system.
constexpr int kSystemExitOffset = 8;

SystemVisit g_standinVisit;

// Until the flagship can fly inside a system it goes straight into orbit
// round the system's first world, and leaves the system with the orbit.
void OrbitFirstWorld(StarRecord* star)
{
    if (!g_systemRandom)
        g_systemRandom = RandomGen_new();
    std::memset(static_cast<void*>(&g_standinVisit), 0, sizeof g_standinVisit);
    SystemVisit& v = g_standinVisit;
    v.generators = GetSystemGeneratorSet(star->plotId);
    v.sun.type = StarSizeOf(star->type);
    v.sun.specialPlanet = NO_SPECIAL_WORLD;
    v.sun.specialMoon = NO_SPECIAL_WORLD;
    v.shownWorlds = v.planets;
    for (WorldDesc& p : v.planets)
        p.parent = &v.sun;
    g_systemVisit = &v;
    RandomGen_seed(g_systemRandom, SeedOfStar(star));
    v.sun.seed = RandomGen_next(g_systemRandom);
    if (v.generators->makePlanets(&v) && v.sun.moonCount > 0)
        OrbitWorld(&v, &v.planets[0]);
    g_systemVisit = nullptr;
}

}  // namespace

void ExploreSolarSys(void)
{
    // No solar system can be flown through yet: the flagship orbits the
    // first world, then comes back out into hyperspace beside the star it
    // entered (a new game, beside Sol).
    const int32_t u = 16 << ResolutionFactor;
    const Point at{int16_t((GlobData.sis.logX + u / 2) / u), int16_t(9999 - (GlobData.sis.logY + u / 2) / u)};
    const bool arrived = g_currentStar != nullptr;  // from hyperspace, not a new game's start
    StarRecord* star = g_currentStar ? g_currentStar : FindNextStarInArea(nullptr, &at, 5, 5);
    if (star) {
        g_currentStar = star;
        if (arrived)
            OrbitFirstWorld(star);
        const int y = star->y >= kSystemExitOffset ? star->y - kSystemExitOffset : star->y + kSystemExitOffset;
        GlobData.sis.logX = star->x * u;
        GlobData.sis.logY = (9999 - y) * u;
    }
    GlobData.ipVelocity = Velocity{};
    ReplaceActivityWord(ACTIVITY_HYPERSPACE);
    DrawScreenFrame();
}
void FreeLanderGraphics(void) {}
void FreeSolarSysGraphics(void) {}
bool IsLanderOnPlanet(void) { return false; }

uint32_t PlanetIpLocation(unsigned) { return 0; }
Frame* BuildSystemBackdrop(int) { return nullptr; }
int RunDevicesScreen(void) { return 0; }
int RunCargoScreen(void) { return 0; }
int RunRosterScreen(void) { return 0; }

int UsePortalSpawner(void)
{
    PlayMenuEffect(2);  // no device can act yet
    return 1;
}
