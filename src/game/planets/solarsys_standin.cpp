#include "game/planets/solarsys_standin.h"

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"
#include "game/ui/screen_frame.h"

namespace {

// Universe units between a star and the flagship leaving its system.
constexpr int kSystemExitOffset = 8;

}  // namespace

void ExploreSolarSys(void)
{
    // No solar system can be explored yet: the flagship comes back out into
    // hyperspace beside the star it entered (a new game, beside Sol).
    const int32_t u = 16 << ResolutionFactor;
    const Point at{int16_t((GlobData.sis.logX + u / 2) / u), int16_t(9999 - (GlobData.sis.logY + u / 2) / u)};
    StarRecord* star = g_currentStar ? g_currentStar : FindNextStarInArea(nullptr, &at, 5, 5);
    if (star) {
        g_currentStar = star;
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
void RestoreScreenRect(const Rect*) {}
int RunDevicesScreen(void) { return 0; }
int RunCargoScreen(void) { return 0; }
int RunRosterScreen(void) { return 0; }

int UsePortalSpawner(void)
{
    PlayMenuEffect(2);  // no device can act yet
    return 1;
}
