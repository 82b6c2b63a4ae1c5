// The stars of the story's places on the map a new game seeded: found by
// the plot number each star carries, never through the game's own name
// lookups (which a test of those places must not lean on).
#pragma once

#include <cstdint>

#include "game/state/star_data.h"

namespace storymap {

// Plot numbers of the story's places, in the order of the plot list.
enum StoryPlot : uint8_t {
    PLOT_SOL = 1,
    PLOT_KESSIK = 5,
    PLOT_TALKING_PET = 16,
    PLOT_VYLLIX = 17,
    PLOT_BOMB = 22,
    PLOT_SUN_DEVICE = 24,
    PLOT_VALDECOR = 29,
    PLOT_HOLLEK = 36,
    PLOT_GOSTRANE = 52,
};

// The hyperspace star that carries the plot; null when the map has none.
inline StarRecord* StarOfPlot(uint8_t plot)
{
    for (int i = 0; i < NUM_HYPER_STARS; ++i)
        if (g_starArray[i].plotId == plot)
            return &g_starArray[i];
    return nullptr;
}

}  // namespace storymap
