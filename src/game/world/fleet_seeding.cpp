/*
 * Finds the place of a species' fleet, from a table or by moving a point off its home. For seed
 * type 3 and up, SeedFleetLocation seeds a generator from the home star, draws two numbers into a
 * Jitter, adjusts strength or centre for the away plot, and lets a rule per species pick the
 * direction. The result is clamped and packed into 32 bits. Because the generator is seeded afresh
 * on each call, the same plots, strength and away plot give the same place again. SeedFleet writes
 * that place into the fleet.
 */
#include "game/world/fleet_seeding.h"

#include <cmath>
#include <cstdio>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "game/world/starmap_seeding.h"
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

// Indexed by species number; slot 0 is a filler that HomeworldPlot does not reach. Homes may be
// shared: species 2 and 24 both have plot 17, and 19 and 22 both have plot 29.
constexpr uint8_t kHomeworld[26] = {70, 0,  17, 1,  40, 35, 2,  5,  37, 41, 36, 39, 38, 8,
                                    21, 52, 31, 20, 16, 29, 6,  18, 29, 53, 17, 62};
// Indexed by species number. A zero gives zero jitter, so a rule that only adds jitter leaves such
// a fleet exactly on its base point in the war era.
constexpr uint16_t kWarEra[26] = {0,   0, 0,   82, 0, 62, 58,  182, 0, 130, 0, 104, 186, 0,
                                  134, 84, 106, 0,  92, 0, 0,  0,   0,  90,  118, 86};

struct Pt {
    int32_t x, y;
};

// Odd draws give +1 and even draws give -1.
int32_t Sign(uint32_t r) { return (r & 1) ? 1 : -1; }

// Two draws and a strength, from which the offsets and sign flips are worked out on demand. The
// draws must stay within 16 bits: 65535 times 65535 still fits the unsigned 32-bit product in
// flipX.
struct Jitter {
    uint32_t rx, ry;
    uint32_t strength;
    int32_t jx() const { return FleetJitter(rx, strength); }
    int32_t jy() const { return FleetJitter(ry, strength); }
    // The two negations of the toward/away/about rules.
    int32_t flipX() const { return (rx * ry) % 10 == 0 ? -1 : 1; }
    // With rx 3 and ry 7 the sum 10 divides by 5 and flips Y, while the product 21 does not divide
    // by 10 and leaves X alone.
    int32_t flipY() const { return (rx + ry) % 5 == 0 ? -1 : 1; }
};

// The reference point gives only the direction; the distance is the jitter alone, so the fleet can
// pass beyond r. With home x 3000 and r.x 5000 the result is 3000 + jx, or 3000 - jx when flipped.
Pt Toward(Pt h, Pt r, const Jitter& j)
{
    const int32_t sx = (h.x < r.x ? 1 : -1) * j.flipX();
    const int32_t sy = (h.y < r.y ? 1 : -1) * j.flipY();
    return {h.x + sx * j.jx(), h.y + sy * j.jy()};
}

// Not an exact mirror of Toward: where a coordinate of h and r is equal, both start from -1.
Pt Away(Pt h, Pt r, const Jitter& j)
{
    const int32_t sx = (r.x < h.x ? 1 : -1) * j.flipX();
    const int32_t sy = (r.y < h.y ? 1 : -1) * j.flipY();
    return {h.x + sx * j.jx(), h.y + sy * j.jy()};
}

// The offset is taken from p, not from home, and without flips it points to the side of p where
// home lies.
Pt About(Pt h, Pt p, const Jitter& j, bool negations)
{
    int32_t sx = p.x < h.x ? 1 : -1;
    int32_t sy = p.y < h.y ? 1 : -1;
    if (negations) {
        sx *= j.flipX();
        sy *= j.flipY();
    }
    return {p.x + sx * j.jx(), p.y + sy * j.jy()};
}

Pt Random(Pt about, const Jitter& j) { return {about.x + Sign(j.rx) * j.jx(), about.y + Sign(j.ry) * j.jy()}; }

// Each axis takes its sign from its own draw but its size from the other one, unlike Random.
Pt RandomSwapped(Pt h, const Jitter& j) { return {h.x + Sign(j.rx) * j.jy(), h.y + Sign(j.ry) * j.jx()}; }

// Radial distance d about c, signs from comparing home with r (away: r
// below home gives +1; toward: home below r gives +1). A home on the
// centre itself has no direction: the fleet then stands on the centre.
Pt Radial(Pt h, Pt c, double d, Pt r, bool away, const Jitter& j)
{
    const int32_t sx = away ? (r.x < h.x ? 1 : -1) : (h.x < r.x ? 1 : -1);
    const int32_t sy = away ? (r.y < h.y ? 1 : -1) : (h.y < r.y ? 1 : -1);
    // The line from centre to home is scaled to length d. A home 300 and 400 away has length 500,
    // so d 1200 gives offsets of 720 and 960 before jitter is added.
    const double ex = h.x - c.x, ey = h.y - c.y;
    const double len = std::sqrt(ex * ex + ey * ey);
    const double ox = len > 0 ? ex * d / len : 0.0;
    const double oy = len > 0 ? ey * d / len : 0.0;
    return {static_cast<int32_t>(c.x + ox + sx * j.jx()), static_cast<int32_t>(c.y + oy + sy * j.jy())};
}

Pt PlotPos(const PlotRecord* plots, unsigned p) { return {plots[p].x, plots[p].y}; }

// Holds a coordinate to 0..9998, which also fits the int16_t casts made before packing.
int32_t Clamp(int32_t v) { return v < 0 ? 0 : (v > 9998 ? 9998 : v); }

}  // namespace

// A larger draw gives a smaller jitter. With r 10000 and strength 100, the root 100 leaves 155;
// 155 * 100 * 5 / 256 is 302, and two thirds of that is 201. Draw 0 gives 332 and draw 65535 gives
// 0. Three quarters of 16-bit draws have a root of 128 or more, so short offsets are the common
// case.
int32_t FleetJitter(uint32_t r, uint32_t strength)
{
    const int32_t root = IntSqrt(r);
    const int32_t left = root >= 255 ? 0 : 255 - root;
    return static_cast<int32_t>((int64_t(left) * strength * 5 / 256) * 2 / 3);
}

uint8_t HomeworldPlot(uint32_t speciesId)
{
    if (speciesId < 1 || speciesId > 25) {
        std::fprintf(stderr, "Homeworld %s %u.\n", "(Fleet ID) called with bad fleet ID", speciesId);
        return PLOT_NONE;
    }
    return kHomeworld[speciesId];
}

uint16_t WarEraStrength(uint32_t speciesId) { return speciesId >= 3 && speciesId <= 25 ? kWarEra[speciesId] : 0; }

uint32_t DefaultFleetLocation(uint32_t speciesId, unsigned awayPlot)
{
    // The first match wins, which is why row order matters. Species 5 at plot 38 gets (4970, 400),
    // while at plot 41 it falls through to its plot 0 row, (502, 401).
    for (const TablePosition& p : kPositions)
        if (p.species == speciesId && (p.plot == awayPlot || p.plot == 0))
            return PackUniversePoint(p.x, p.y);
    std::fprintf(stderr, "%s %u / plot %u combo.\n", "DefaultFleetLocation called with bad fleet", speciesId,
                 awayPlot);
    return NO_FLEET_LOCATION;
}

uint32_t SeedFleetLocation(const RaceFleet* fleet, const PlotRecord* plots, unsigned awayPlot)
{
    if (!fleet || !plots) {
        std::fputs("SeedFleetLocation called with NULL PTR(s).\n", stderr);
        return NO_FLEET_LOCATION;
    }
    const uint32_t s = fleet->speciesId;
    if (g_optSeedType < 3)
        return DefaultFleetLocation(s, awayPlot);
    const uint8_t h = HomeworldPlot(s);
    if (h == PLOT_NONE)
        return NO_FLEET_LOCATION;
    if (awayPlot > PLOT_UNKNOWN_NAME) {
        std::fprintf(stderr, "%s %u\n", "SeedFleet called with invalid away plot ID", awayPlot);
        return NO_FLEET_LOCATION;
    }
    // Plot numbers from PLOT_NONE up stand for eras or states of home and have no record to index.
    if (awayPlot < PLOT_NONE && !plots[awayPlot].star) {
        std::fprintf(stderr, "%s %u has a NULL star pointer.\n", "SeedFleet called, but away plot ID", awayPlot);
        return NO_FLEET_LOCATION;
    }
    if (!plots[h].star) {
        std::fprintf(stderr, "%s %u has a NULL star pointer.\n", "SeedFleet called, but home plot ID", unsigned(h));
        return NO_FLEET_LOCATION;
    }

    // A generator already in place is borrowed and left with a changed sequence; one made here is
    // deleted again below.
    const bool ownRng = g_starGenRng == nullptr;
    if (ownRng)
        g_starGenRng = RandomGen_new();
    RandomGen* rng = g_starGenRng;
    RandomGen_seed(rng, MapSeedOfStar(plots[h].star));
    // Braced initialisers run left to right, so the first draw is surely rx and the second ry.
    // Rewriting this as a function call would lose that order.
    Jitter j{RandomGen_next(rng) & 0xFFFF, RandomGen_next(rng) & 0xFFFF, fleet->strength};
    const Pt home = PlotPos(plots, h);
    Pt centre = home;
    if (awayPlot == 70) {
        j.strength = WarEraStrength(s);
    } else if (awayPlot == 29) {
        // Moves the centre off plot 29 towards the home side by up to 510 on each axis. If the low
        // byte is 100 and home lies to the left, the centre is 200 left of the plot.
        RandomGen_seed(rng, MapSeedOfStar(plots[29].star));
        const uint32_t r = RandomGen_next(rng);
        int32_t dx = int32_t(r % 256), dy = int32_t((r >> 8) % 256);
        if (home.x <= plots[29].x)
            dx = -dx;
        if (home.y <= plots[29].y)
            dy = -dy;
        centre = {plots[29].x + 2 * dx, plots[29].y + 2 * dy};
    } else if (awayPlot != 0 && awayPlot != PLOT_UNKNOWN_NAME) {
        RandomGen_seed(rng, MapSeedOfStar(plots[awayPlot].star));
        // Adding 0 or 1 can change whether the draw is odd, and so its sign, while its size hardly
        // moves. The mask turns 65536 back into 0 to keep the draw within 16 bits.
        j.rx = (j.rx + RandomGen_next(rng) % 2) & 0xFFFF;
        j.ry = (j.ry + RandomGen_next(rng) % 2) & 0xFFFF;
        centre = PlotPos(plots, awayPlot);
    }
    // Released before the switch, because species 13 and 17 return from inside it.
    if (ownRng) {
        RandomGen_delete(g_starGenRng);
        g_starGenRng = nullptr;
    }

    // Species 1 and numbers without a case stay at home.
    Pt p = home;
    switch (s) {
    case 1: break;
    case 2: p = Toward(home, PlotPos(plots, 62), j); break;
    case 3: case 7: case 11: case 14: case 24: p = Random(home, j); break;
    case 4: p = Toward(home, PlotPos(plots, 25), j); break;
    case 5:
        p = awayPlot == 38 ? About(home, PlotPos(plots, 38), j, true) : Away(home, PlotPos(plots, 52), j);
        break;
    case 6: p = Toward(home, PlotPos(plots, 38), j); break;
    case 8: case 9: case 10: {
        const unsigned r = s == 8 ? 36 : (s == 9 ? 23 : 37);
        // The shifted centre matters only to the Radial rules; the others start from home or from
        // a plot's own position.
        p = awayPlot == 29 ? Radial(home, centre, 1200, PlotPos(plots, r), true, j) : Toward(home, PlotPos(plots, r), j);
        break;
    }
    case 12: p = awayPlot == 38 ? Away(home, PlotPos(plots, 2), j) : Toward(home, PlotPos(plots, 2), j); break;
    case 13: case 17: return 0;
    case 15:
        if (awayPlot == 41)
            p = Radial(home, centre, 500, PlotPos(plots, 41), false, j);
        else if (awayPlot == 35)
            p = Radial(home, centre, 1400, PlotPos(plots, 35), false, j);
        else
            p = Random(home, j);
        break;
    case 16:
        if (awayPlot == 54) {
            p = About(home, PlotPos(plots, 54), j, false);
        } else {
            // The weights 1/2, 1, 1/3 and 1/6 add up to 2, so comparing with twice the home
            // coordinate tests home against the weighted mean of the four plots.
            const int32_t wx = plots[34].x / 2 + plots[24].x + plots[33].x / 3 + plots[32].x / 6;
            const int32_t wy = plots[34].y / 2 + plots[24].y + plots[33].y / 3 + plots[32].y / 6;
            p = {home.x + (2 * home.x < wx ? 1 : -1) * j.jx(), home.y + (2 * home.y < wy ? 1 : -1) * j.jy()};
        }
        break;
    case 18: p = awayPlot == 29 ? Radial(home, centre, 2000, PlotPos(plots, 16), true, j) : Random(home, j); break;
    case 19:
        p = {home.x + (Sign(j.ry) * j.jx()) / 2, home.y + Sign(j.rx) + int32_t(uint32_t(j.jy() & 0xFFFF) / 2)};
        break;
    case 20: {
        // Moves away from plot 29, and further for a smaller jitter. At strength 100, a is 550 and
        // the jitter runs from 0 to 332, so each axis moves by 109 to 275. The difference stays
        // positive, so the direction holds.
        const int32_t a = (int32_t(fleet->strength) * 11) >> 1;
        const int32_t sx = plots[29].x < home.x ? 1 : -1;
        const int32_t sy = plots[29].y < home.y ? 1 : -1;
        p = {home.x + ((a - j.jx()) * sx) / 2, home.y + ((a - j.jy()) * sy) / 2};
        break;
    }
    case 21: p = awayPlot == 54 ? Random(PlotPos(plots, 54), j) : Random(home, j); break;
    case 22:
        p = {home.x - (Sign(j.rx) * j.jy()) / 2, home.y + Sign(j.ry) + int32_t(uint32_t(j.jx() & 0xFFFF) / 2)};
        break;
    case 23: case 25: p = RandomSwapped(home, j); break;
    default: break;
    }
    return PackUniversePoint(static_cast<int16_t>(Clamp(p.x)), static_cast<int16_t>(Clamp(p.y)));
}

uint32_t SeedFleet(RaceFleet* fleet, const PlotRecord* plots)
{
    if (!fleet || !plots) {
        std::fputs("SeedFleet called with NULL PTR(s).\n", stderr);
        return 0;
    }
    if (g_optSeedType < 3)
        return 0;
    // Species 15 is placed for plot 35 rather than at its home.
    const uint32_t at = SeedFleetLocation(fleet, plots, fleet->speciesId == 15 ? 35 : PLOT_UNKNOWN_NAME);
    if (at == NO_FLEET_LOCATION)
        return at;
    // The low half of the packed value is x and the high half is y, matching the order in
    // PackUniversePoint's arguments.
    fleet->knownLocationX = static_cast<int16_t>(at & 0xFFFF);
    fleet->knownLocationY = static_cast<int16_t>(at >> 16);
    return at;
}
