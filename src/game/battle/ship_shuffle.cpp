/*
 * Swaps ship species within three fixed groups of 8, 9 and 8, in an order drawn from a seed.
 * BuildShipShuffle fills a table whose entry i replaces ShipShuffleSpecies[i]. MapShipShuffle
 * looks species up in two such tables, one for the custom seed and one for the game seed, and
 * rebuilds a table on lookup when its seed has changed.
 */
#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/battle/ship_descriptor.h"
#include "game/state/game_globals.h"

const uint8_t ShipShuffleSpecies[25] = {2, 4, 10, 12, 16, 19, 22, 24,     1,  5,  7,  8,  13,
                                        14, 17, 23, 25, 3, 6, 9, 11, 15, 18, 20, 21};

namespace {

uint8_t g_customPermutation[25];
uint8_t g_gamePermutation[25];
// No 32-bit seed widens to -1, so the first refresh always builds the table.
int64_t g_customSeedBuilt = -1;
int64_t g_gameSeedBuilt = -1;

void PlaceGroup(RandomGen* gen, uint8_t* permutation, int offset, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t r = RandomGen_next(gen);
        // 29 marks a free slot. A taken slot moves on to the next and wraps inside the group: with
        // 9 slots, r = 17 gives slot 8, then 0.
        int slot = int(count == 9 ? r % 9 : r & 7);
        while (permutation[offset + slot] != 29)
            slot = count == 9 ? (slot + 1) % 9 : (slot + 1) & 7;
        permutation[offset + slot] = ShipShuffleSpecies[offset + i];
    }
}

void Refresh(void)
{
    if (g_customSeedBuilt != int64_t(uint32_t(g_optCustomSeed))) {
        BuildShipShuffle(g_customPermutation, uint32_t(g_optCustomSeed));
        g_customSeedBuilt = int64_t(uint32_t(g_optCustomSeed));
    }
}

void RefreshGame(void)
{
    if (g_gameSeedBuilt != int64_t(GlobData.sis.gameSeed)) {
        BuildShipShuffle(g_gamePermutation, GlobData.sis.gameSeed);
        g_gameSeedBuilt = int64_t(GlobData.sis.gameSeed);
    }
}

int PositionOf(uint32_t species)
{
    for (int i = 0; i < 25; ++i)
        if (ShipShuffleSpecies[i] == species)
            return i;
    return -1;
}

}  // namespace

void BuildShipShuffle(uint8_t permutation[25], uint32_t seed)
{
    RandomGen* gen = RandomGen_new();
    // The global option is changed for this build only and put back after the last draw.
    const int32_t keptSeedType = g_optSeedType;
    if (g_optSeedType == 1)
        g_optSeedType = 2;
    RandomGen_seed(gen, seed);
    for (int i = 0; i < 25; ++i)
        permutation[i] = 29;
    PlaceGroup(gen, permutation, 0, 8);
    PlaceGroup(gen, permutation, 8, 9);
    PlaceGroup(gen, permutation, 17, 8);
    RandomGen_delete(gen);
    g_optSeedType = keptSeedType;
}

uint32_t MapShipShuffle(uint32_t speciesId, int reverse)
{
    Refresh();
    if (reverse)
        RefreshGame();
    const int i = PositionOf(speciesId);
    if (i < 0)
        return speciesId;
    if (!reverse) {
        if (g_optShipSeed)
            return g_customPermutation[i];
        if (GlobData.sis.shipShuffle) {
            RefreshGame();
            return g_gamePermutation[i];
        }
        return speciesId;
    }
    // The reverse lookup undoes the custom table only: it finds the species that a forward lookup
    // under the custom seed turns into x.
    const uint32_t x = GlobData.sis.shipShuffle ? g_gamePermutation[i] : speciesId;
    if (!g_optShipSeed)
        return x;
    for (int j = 0; j < 25; ++j)
        if (g_customPermutation[j] == x)
            return ShipShuffleSpecies[j];
    return x;
}
