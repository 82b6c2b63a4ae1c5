#include "game/state/game_utils.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"

TimeCount SeedRandomFromTime(void)
{
    const TimeCount now = TimeCount_now();
    SeedGlobalRandom(now);
    return now;
}

const char* FormatFuelText(uint32_t fuel)
{
    // Large enough for the largest 32-bit value in any of the forms
    // ("42949672.9" or "4294967295" and the terminator).
    static char buffer[16];
    if (g_optInfiniteFuel) {
        std::snprintf(buffer, sizeof buffer, "%s", "\xE2\x88\x9E");
    } else if (g_optWholeFuel) {
        const double units = fuel / 100.0;
        std::snprintf(buffer, sizeof buffer, units > 999.99 ? "%.1f" : "%.2f", units);
    } else {
        std::snprintf(buffer, sizeof buffer, "%u", fuel / 100);
    }
    return buffer;
}
