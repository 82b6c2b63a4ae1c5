/*
 * Converts positions between the universe map, the log units of flight and the radar. Each scale
 * grows with the resolution factor, so log values are valid only for the factor they were made
 * with. The y axis is flipped around 9999 both ways, which keeps the conversions inverse to each
 * other.
 */
#include "game/world/hyperspace_coords.h"

#include "core/startup/startup_globals.h"
#include "game/state/game_globals.h"

int32_t HyperspaceUnit(void) { return 16 << ResolutionFactor; }
int32_t UniverseToLogX(int32_t ux) { return ux * HyperspaceUnit(); }
int32_t UniverseToLogY(int32_t uy) { return (9999 - uy) * HyperspaceUnit(); }

// Half the divisor is added to round: at factor 0, log x 24 is 1.5 units and gives 2.
Point ToStarMapPosition(int32_t logX, int32_t logY)
{
    const int64_t d = int64_t(HyperspaceUnit()) * 625;
    const int64_t x = (int64_t(logX) * 625 + d / 2) / d;
    const int64_t y = 9999 - (int64_t(logY) * 625 + d / 2) / d;
    return Point{int16_t(x), int16_t(y)};
}

Point FlagshipUniversePosition(void) { return ToStarMapPosition(GlobData.sis.logX, GlobData.sis.logY); }

int32_t ElementAreaHalfWidth(void) { return (756 + (252 << ResolutionFactor)) / 2; }
int32_t ElementAreaHalfHeight(void) { return (600 + (200 << ResolutionFactor)) / 2; }
int32_t RadarWidth(void) { return 56 << ResolutionFactor; }
int32_t RadarHeight(void) { return 53 << ResolutionFactor; }

// The offsets place the flagship at the middle, and the radar's full width covers 756 universe
// units, its height 600.
Point RadarPosition(int32_t x, int32_t y, Point flagship)
{
    const int32_t w = RadarWidth(), h = RadarHeight();
    const int32_t ox = w / 2 - w * flagship.x / 756;
    const int32_t oy = h / 2 - h * (9999 - flagship.y) / 600;
    return Point{int16_t(w * x / 756 + ox), int16_t(h * (9999 - y) / 600 + oy)};
}
