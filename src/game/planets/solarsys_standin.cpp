#include "game/planets/solarsys_standin.h"

#include "core/options/option_globals.h"
#include "game/state/game_activity.h"
#include "game/state/game_sound.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

SystemVisit g_systemVisit = {nullptr, 0, -1, 0, {}};

void ExploreSolarSys(void) { GameActivity = ACTIVITY_HYPERSPACE; }
void FreeLanderGraphics(void) {}
void FreeSolarSysGraphics(void) {}
bool IsInSystem(void) { return false; }
bool IsInOrbit(void) { return false; }
bool IsLanderOnPlanet(void) { return false; }

bool IsMoonWorld(void) { return g_systemVisit.moonIndex >= 0; }
int MoonNumber(void) { return g_systemVisit.moonIndex < 0 ? 0 : g_systemVisit.moonIndex; }
uint32_t PlanetIpLocation(unsigned) { return 0; }

uint32_t SeedOfStar(const StarRecord* star)
{
    uint32_t seed = PackUniversePoint(star->x, star->y);
    if (g_optSeedType > 1)
        seed += static_cast<uint32_t>(g_optCustomSeed);
    return seed;
}

Frame* BuildSystemBackdrop(int) { return nullptr; }
void RestoreScreenRect(const Rect*) {}
int RunDevicesScreen(void) { return 0; }
int RunCargoScreen(void) { return 0; }
int RunRosterScreen(void) { return 0; }

int UsePortalSpawner(void)
{
    PlayMenuEffect(2);  // no device can act yet
    return 1;
}

bool CurrentWorldPlace(WorldScanPlace* place)
{
    const SystemVisit& v = g_systemVisit;
    if (!v.star || v.star < g_starArray || v.star >= g_starArray + NUM_HYPER_STARS || v.planetCount > 16)
        return false;
    *place = WorldScanPlace{static_cast<unsigned>(v.star - g_starArray), v.planetIndex, v.moonIndex, v.planetCount,
                            v.moonCounts};
    return place->planetIndex < place->planetCount;
}
