/*
 * Projects universe coordinates onto the map window and back. Each transform takes the window size
 * afresh from GetMapWindow and reads the shared zoom and view centre, so a computed position goes
 * stale once any of these changes. Universe y grows upward while window y grows downward, which is
 * why the y transforms subtract the other way round.
 */
#include "game/starmap/starmap_view.h"

#include "core/startup/startup_globals.h"
#include "game/world/hyperspace_coords.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"

int g_mapZoom = 0;
Point g_mapViewCenter = MAP_HOME_CENTER;
Point g_mapCursor = MAP_HOME_CENTER;
int g_mapDisplayMode = 0;
Frame* g_mapCursorFrame = nullptr;
int g_mapTransitionPending = 0;
char g_mapTitleText[256] = {};

MapWindow GetMapWindow(void)
{
    MapWindow m{};
    m.f = ResolutionFactor;
    const int t = WindowType == 1 ? 1 : 0;
    m.wpx = ScreenWidth - (64 << m.f) - 2 * ((16 * t) << m.f) - ((t + 13) << m.f);
    m.hpx = ScreenHeight - 2 * ((16 * t) << m.f) - (13 << m.f);
    // At least one logical unit remains each way, because the transforms divide by m.w and m.h.
    if (m.wpx < (1 << m.f))
        m.wpx = 1 << m.f;
    if (m.hpx < (1 << m.f))
        m.hpx = 1 << m.f;
    m.w = m.wpx >> m.f;
    m.h = m.hpx >> m.f;
    return m;
}

int64_t MapRoundDiv(int64_t n, int64_t d)
{
    const int64_t half = d == 10001 ? 5000 : d >> 1;
    return n >= 0 ? (n + half) / d : -((half - n) / d);
}

int32_t UniverseToLogicalX(int32_t ux)
{
    const MapWindow m = GetMapWindow();
    const int64_t scaled = int64_t(ux - g_mapViewCenter.x) * (int64_t(1) << g_mapZoom) * m.w;
    // With m.w = 243 at zoom 0 the divisor is 10041, so 1000 units right of centre gives 243000 /
    // 10041, rounded to 24, and the result is 121 + 24 = 145.
    return int32_t(((m.w - 1) >> 1) + MapRoundDiv(scaled, 10000 + 10000 / m.w));
}

int32_t UniverseToLogicalY(int32_t uy)
{
    const MapWindow m = GetMapWindow();
    const int64_t scaled = int64_t(g_mapViewCenter.y - uy) * (int64_t(1) << g_mapZoom) * m.h;
    return int32_t(((m.h - 1) >> 1) + MapRoundDiv(scaled, 10001));
}

Point32 UniverseToPixel32(int32_t ux, int32_t uy)
{
    const int32_t scale = 1 << ResolutionFactor;
    return Point32{UniverseToLogicalX(ux) * scale, UniverseToLogicalY(uy) * scale};
}

namespace {
// Pins far-off points to the nearest limit; a bare cast could wrap them to the opposite side.
int16_t Clamp16(int32_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
}  // namespace

Point UniverseToPixel(Point universe)
{
    const Point32 p = UniverseToPixel32(universe.x, universe.y);
    return Point{Clamp16(p.x), Clamp16(p.y)};
}

int32_t LogicalToUniverseX(int32_t lx)
{
    const MapWindow m = GetMapWindow();
    // This direction drops fractions instead of rounding: 145 in a window 243 wide comes back as
    // 991 units right of centre, not 1000.
    const int64_t v = (int64_t(lx - ((m.w - 1) >> 1)) * (10000 + 10000 / m.w)) >> g_mapZoom;
    return int32_t(g_mapViewCenter.x + v / m.w);
}

int32_t LogicalToUniverseY(int32_t ly)
{
    const MapWindow m = GetMapWindow();
    const int64_t v = (int64_t(((m.h - 1) >> 1) - ly) * 10001) >> g_mapZoom;
    return int32_t(g_mapViewCenter.y + v / m.h);
}

bool InQuasispace(void) { return getGameState("QUENDEL_SPACE_SIDE") >= 2; }

Point FlagshipHyperspacePoint(void) { return FlagshipUniversePosition(); }

Point StarMapFlagshipPosition(void)
{
    if (CurrentActivity() == ACTIVITY_SOLAR_SYSTEM && g_currentStar)
        return Point{g_currentStar->x, g_currentStar->y};
    return FlagshipUniversePosition();
}
