/*
 * Looks up a fixed position for a fleet by its species and story plot, and returns it packed into
 * one number. SeedFleetLocation walks kPositions from the top and takes the first row that fits,
 * so the fallback depends on the order of the rows. Null pointers, a plot out of range or an
 * unknown species give NO_FLEET_LOCATION and a line on stderr.
 */
#include "game/starmap/fleet_seeding_standin.h"

#include <cstdio>

#include "game/state/game_globals.h"
#include "game/state/star_data.h"

namespace {

struct TablePosition {
    uint32_t species;
    unsigned plot;  // 0: any plot the species has no row of its own for
    int16_t x, y;
};

// Rows with a plot come before the species' catch-all row.
constexpr TablePosition kPositions[] = {
    {2, 0, 577, 2509},    {3, 0, 1806, 1476},   {5, 38, 4970, 400},   {5, 70, 577, 463},
    {5, 0, 502, 401},     {6, 0, 2852, 242},    {7, 0, 2416, 3687},   {8, 29, 6479, 7541},
    {8, 0, 7468, 9246},   {9, 29, 4879, 7201},  {9, 70, 2808, 8522},  {9, 0, 2535, 8358},
    {10, 29, 7208, 7000}, {10, 0, 8534, 8797},  {11, 0, 4333, 1520},  {12, 38, 5150, 0},
    {12, 70, 4969, 75},   {12, 0, 4970, 40},    {14, 0, 9421, 2754},  {15, 35, 48, 1700},
    {15, 41, 2500, 8070}, {15, 70, 0, 3589},    {15, 0, 215, 3630},   {16, 54, 6858, 577},
    {16, 70, 6278, 2399}, {16, 0, 6392, 2200},  {18, 29, 5288, 4892}, {18, 0, 1860, 6099},
    {21, 54, 6858, 577},  {21, 0, 4125, 3770},  {23, 0, 3676, 2619},  {24, 0, 701, 2137},
    {25, 0, 672, 2930},
};

}  // namespace

uint32_t SeedFleetLocation(const RaceFleet* fleet, const PlotRecord* plots, unsigned awayPlot)
{
    if (!fleet || !plots) {
        std::fprintf(stderr, "SeedFleetLocation called with NULL PTR(s).\n");
        return NO_FLEET_LOCATION;
    }
    if (awayPlot > PLOT_UNKNOWN_NAME) {
        std::fprintf(stderr, "%s %u\n", "SeedFleet called with invalid away plot ID", awayPlot);
        return NO_FLEET_LOCATION;
    }
    // Species 5 at plot 38 stops at 4970, 400; at plot 12 it passes both plot rows and takes the
    // catch-all 502, 401.
    for (const TablePosition& p : kPositions)
        if (p.species == fleet->speciesId && (p.plot == awayPlot || p.plot == 0))
            return PackUniversePoint(p.x, p.y);
    std::fprintf(stderr, "%s %u / plot %u combo.\n", "DefaultFleetLocation called with bad fleet", fleet->speciesId,
                 awayPlot);
    return NO_FLEET_LOCATION;
}
