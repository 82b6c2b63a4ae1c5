/*
 * Packs one yes-or-no flag per star into 32-bit game-state properties. Both calls resolve the star
 * index, build the property name from it and work on a single bit, so an unknown star or a null
 * name reads as 0 and changes nothing.
 */
#include "game/world/star_flags.h"

#include <cstdint>
#include <cstdio>

#include "game/state/game_state.h"
#include "game/state/star_data.h"

namespace {

// The star's index, or -1 when there is none: -1 stands for the current
// star, which may be missing.
int ResolveIndex(int starIndex)
{
    if (starIndex == -1) {
        if (!g_currentStar)
            return -1;
        starIndex = static_cast<int>(g_currentStar - g_starArray);
    }
    return starIndex >= 0 && starIndex < NUM_STAR_RECORDS ? starIndex : -1;
}

void FlagKey(char* key, size_t size, const char* name, int index)
{
    // Star 70 falls in property 02, as 70 / 32 is 2, and uses bit 70 % 32 = 6.
    std::snprintf(key, size, "SYS_%s_%02u", name, unsigned(index / 32));
}

}  // namespace

int TestStarFlag(int starIndex, const char* flagName)
{
    const int i = ResolveIndex(starIndex);
    if (i < 0 || !flagName)
        return 0;
    char key[255];
    FlagKey(key, sizeof key, flagName, i);
    return (getGameState(key) >> (i % 32)) & 1;
}

void ToggleStarFlag(int starIndex, const char* flagName)
{
    const int i = ResolveIndex(starIndex);
    if (i < 0 || !flagName)
        return;
    char key[255];
    FlagKey(key, sizeof key, flagName, i);
    const uint32_t v = getGameState(key) ^ (uint32_t(1) << (i % 32));
    setGameState(key, static_cast<int>(v));
}
