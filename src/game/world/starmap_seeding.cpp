/*
 * Builds the star map from a seed: it rolls star sizes and colours, searches for a star for each
 * story plot under distance limits, then scatters the portals. GenerateStarmap runs the stages in
 * order: SeedStarmap clears the plot ids, SeedPlot searches depth first with backtracking and
 * adapts the chosen stars through Plotify as it unwinds, and SeedQuasispace starts from plot 1's
 * final place. The stages share one generator and reseed it from MapSeed, so adding or removing a
 * draw changes the maps of existing seeds.
 */
#include "game/world/starmap_seeding.h"

#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"

RandomGen* g_starGenRng = nullptr;
// Measured over 1,000 seeds of seed type 3: nearly every seed that succeeds
// does so within a few thousand attempts (bench/starmap_bench.cpp).
uint32_t g_seedPlotBudgetIdle = 50000;
uint32_t g_seedPlotBudgetActive = 1500000;

namespace {

constexpr uint32_t NO_MAX_SQ = 100000000u;
constexpr int SOL_PLOT = 1;
constexpr int QUASI_SENTINEL = NUM_STAR_RECORDS - 1;  // entry 519

// State shared by the whole recursion of one search. work counts the calls below the outermost one
// against budget, so that a hopeless seed ends.
struct SeedPlotState {
    bool running = false;
    uint16_t lastChosen = 0xFFFF;
    uint32_t work = 0;
    uint32_t budget = 0;
};
SeedPlotState s_seed;

// While this is set, MapSeed answers with the seed being tried, because the game's own seed is
// written after success.
bool s_generating = false;
int32_t s_tryingSeed = 0;

// The bounds of the plots form one square table: the row of the lower plot holds a pair's squared
// minimum, the row of the higher one its squared maximum. For plots 1 and 4 these are
// plots[1].bounds[4] and plots[4].bounds[1]. The diagonal holds each plot's weight, kept up by
// SetPlotLength.
uint32_t& MinSq(PlotRecord* plots, unsigned a, unsigned b)
{
    return a < b ? plots[a].bounds[b] : plots[b].bounds[a];
}
uint32_t& MaxSq(PlotRecord* plots, unsigned a, unsigned b)
{
    return a < b ? plots[b].bounds[a] : plots[a].bounds[b];
}
uint32_t MinSqOf(const PlotRecord* plots, unsigned a, unsigned b)
{
    return a < b ? plots[a].bounds[b] : plots[b].bounds[a];
}
uint32_t MaxSqOf(const PlotRecord* plots, unsigned a, unsigned b)
{
    return a < b ? plots[b].bounds[a] : plots[a].bounds[b];
}

// Coordinates with a null star do not count as placed: that state marks a plot with a given
// position that still needs its star.
bool Placed(const PlotRecord& p) { return p.star != nullptr && p.x != -1 && p.y != -1; }

void Unset(PlotRecord& p)
{
    p.x = p.y = -1;
    p.star = nullptr;
}

uint32_t DistSq(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    const int32_t dx = ax - bx, dy = ay - by;
    return static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dy * dy);
}

void PlotLabel(unsigned id, char* buf, int size) { PlotMessageName(static_cast<uint8_t>(id), buf, size); }

RandomGen* StarGen(const char* creator)
{
    if (!g_starGenRng) {
        if (creator)
            std::fprintf(stderr, "****%s creating a STAR GEN RNG****\n", creator);
        g_starGenRng = RandomGen_new();
    }
    return g_starGenRng;
}

void FreeStarGen(void)
{
    RandomGen_delete(g_starGenRng);
    g_starGenRng = nullptr;
}

// The colour sits in the top three bits and the low five are kept: type 0x27 set to colour 3
// becomes 0x67.
void SetColor(StarRecord* s, unsigned color) { s->type = static_cast<uint8_t>((s->type & 0x1F) | (color << 5)); }

const StarRecord* FirstStarWithPlot(const StarRecord* stars, unsigned plot)
{
    for (int i = 0; i < NUM_HYPER_STARS; ++i)
        if (stars[i].plotId == plot)
            return &stars[i];
    return nullptr;
}

bool InList(unsigned v, const uint8_t* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (list[i] == v)
            return true;
    return false;
}

// The check pass after every plot found a place.
uint8_t CheckPass(PlotRecord* plots, StarRecord* stars)
{
    char name[64], other[64];
    // Starts at 1 because plot 0 has no real star. Wrong pointers, wrong coordinates and a missing
    // plot id are repaired; a star that carries another plot's id is not, and the plot's number is
    // returned as the failure.
    for (unsigned i = 1; i < NUM_PLOTS; ++i) {
        PlotRecord& p = plots[i];
        PlotLabel(i, name, sizeof name);
        StarRecord* nearest = FindNearestStar(stars, PackUniversePoint(p.x, p.y), false);
        if (!p.star || p.star != nearest) {
            std::fprintf(stderr, "%s (%u) star ptr was unassigned, corrected.\n", name, i);
            p.star = nearest;
        }
        if (!p.star)
            return static_cast<uint8_t>(i);
        if (p.x != p.star->x || p.y != p.star->y) {
            std::fprintf(stderr, "%s (%u) coords don't match star ptr, corrected.\n", name, i);
            p.x = p.star->x;
            p.y = p.star->y;
        }
        if (p.star->plotId == 0) {
            std::fprintf(stderr, "%s (%u) plot location was missing from star, corrected.\n", name, i);
            p.star->plotId = static_cast<uint8_t>(i);
            Plotify(stars, p.star);
        } else if (p.star->plotId != i) {
            PlotLabel(p.star->plotId, other, sizeof other);
            std::fprintf(stderr, "%s (%u) plot wants to be at star %05.1f : %05.1f but plot ID %s (%u) is there, ABORT!!!!\n",
                         name, i, p.x / 10.0, p.y / 10.0, other, p.star->plotId);
            return static_cast<uint8_t>(i);
        }
    }
    return SEED_PLOT_DONE;
}

uint8_t SeedPlotAt(PlotRecord* plots, StarRecord* stars, int depth);

void EndTopLevel(int depth, bool report)
{
    if (depth == 0) {
        if (report)
            std::fputs("Complete failure, stopping clock.\n", stderr);
        s_seed.running = false;
    }
}

// Moves a plot with given coordinates onto the nearest star and searches on from there. There is
// no CheckValid and no second candidate, so a failure further down fails this level too.
uint8_t PlaceAtGivenPosition(PlotRecord* plots, StarRecord* stars, unsigned p, int depth)
{
    PlotRecord& plot = plots[p];
    StarRecord* s = FindNearestStar(stars, PackUniversePoint(plot.x, plot.y), false);
    if (!s) {
        EndTopLevel(depth, true);
        return static_cast<uint8_t>(p);
    }
    if (s->plotId != 0 && s->plotId != p) {
        char name[64], other[64];
        PlotLabel(p, name, sizeof name);
        PlotLabel(s->plotId, other, sizeof other);
        std::fprintf(stderr, "%s (%u) cannot be placed in location %05.1f : %05.1f due to existing plot %s (%u), aborting...\n",
                     name, p, s->x / 10.0, s->y / 10.0, other, s->plotId);
        EndTopLevel(depth, false);
        return static_cast<uint8_t>(p);
    }
    plot.x = s->x;
    plot.y = s->y;
    s->plotId = static_cast<uint8_t>(p);
    plot.star = s;
    const uint8_t res = SeedPlotAt(plots, stars, depth + 1);
    if (res == SEED_PLOT_DONE) {
        s_seed.running = false;
        Plotify(stars, s);
        return SEED_PLOT_DONE;
    }
    // The star is released but x and y stay, so the plot still counts as given on the next visit.
    s->plotId = 0;
    plot.star = nullptr;
    EndTopLevel(depth, true);
    return res;
}

// Tries one candidate after another for plot p and recurses for the remaining plots after each
// that fits. A failure returns the number of the plot that blocked the search, with the star and
// plot reset so that the caller finds the map as it was.
uint8_t PlaceOnCandidates(PlotRecord* plots, StarRecord* stars, unsigned p, uint32_t r, int depth)
{
    PlotRecord& plot = plots[p];
    for (uint32_t k = 0; k < NUM_HYPER_STARS; ++k) {
        // Steps of 89 spread the candidates: a start of 10 gives 10, 99, 188 and so on. As 89 is
        // prime, the loop meets each star once unless the star count is a multiple of 89.
        const uint32_t t = (r % 65536) + 89 * k;
        StarRecord* star = nullptr;
        if (p == 0) {
            // Two digits pick one of 100 cells and the draw adds an offset of 0 to 99: c = 37
            // gives x from 3000 to 3099 and y from 7000 to 7099. The point must also lie at least
            // 20 units from the nearest star.
            const uint32_t c = t % 100;
            const auto x = static_cast<int16_t>((c / 10) * 1000 + (((r % 256) * 100) >> 8));
            const auto y = static_cast<int16_t>((c % 10) * 1000 + ((((r >> 8) % 256) * 100) >> 8));
            const StarRecord* near = FindNearestStar(stars, PackUniversePoint(x, y), false);
            if (!near || DistSq(near->x, near->y, x, y) <= 399)
                continue;
            plot.x = x;
            plot.y = y;
            plot.star = &stars[QUASI_SENTINEL];
            if (!CheckValid(plots, 0)) {
                Unset(plot);
                continue;
            }
        } else {
            star = &stars[t % NUM_HYPER_STARS];
            if (star->plotId != 0)
                continue;
            star->plotId = static_cast<uint8_t>(p);
            plot.star = star;
            plot.x = star->x;
            plot.y = star->y;
            if (!CheckValid(plots, p)) {
                star->plotId = 0;
                Unset(plot);
                continue;
            }
        }
        const uint8_t res = SeedPlotAt(plots, stars, depth + 1);
        if (res == SEED_PLOT_DONE) {
            s_seed.running = false;
            if (p != 0)
                Plotify(stars, plot.star);
            return SEED_PLOT_DONE;
        }
        if (star)
            star->plotId = 0;
        Unset(plot);
        // Jumps back over plots that are not to blame. res is the plot that found no place; if p
        // hardly limits it, another star for p would not help and the failure goes further up. A
        // minimum of 700 alone gives 490000, too weak to retry, while 1500 gives 2250000 and the
        // next star is tried.
        if (res > SEED_PLOT_DONE || ConnectedPlot(plots, p, res) < 2000001) {
            EndTopLevel(depth, true);
            return res;
        }
    }
    EndTopLevel(depth, true);
    return static_cast<uint8_t>(p);
}

// One level of the search: it takes a draw, picks a plot and hands it to a placing routine, which
// calls back here with depth + 1. When GetNextPlot has nothing left, CheckPass has the last word.
uint8_t SeedPlotAt(PlotRecord* plots, StarRecord* stars, int depth)
{
    RandomGen* rng = StarGen("SeedPlot");
    if (depth == 0) {
        s_seed.running = true;
        s_seed.lastChosen = 0xFFFF;
        s_seed.work = 0;
        s_seed.budget = GameActivity.load() != 0 ? g_seedPlotBudgetActive : g_seedPlotBudgetIdle;
        RandomGen_seed(rng, static_cast<uint32_t>(MapSeed()));
        // Star pointers go but coordinates stay, so plots that still have a position are handled
        // by PlaceAtGivenPosition.
        for (int i = 1; i < NUM_PLOTS; ++i)
            plots[i].star = nullptr;
        if (plots[0].x != -1 && plots[0].y != -1)
            plots[0].star = &stars[QUASI_SENTINEL];
    } else if (++s_seed.work > s_seed.budget) {
        std::fprintf(stderr, "TIME'S UP!  Giving up on seed %d.\n", MapSeed());
        s_seed.running = false;
        return SEED_PLOT_OUT_OF_WORK;
    }
    const uint32_t r = RandomGen_next(rng);
    const uint8_t p = GetNextPlot(plots);
    if (p == SEED_PLOT_DONE) {
        s_seed.running = false;
        return CheckPass(plots, stars);
    }
    if (plots[p].star == nullptr && plots[p].x != -1 && plots[p].y != -1)
        return PlaceAtGivenPosition(plots, stars, p, depth);
    return PlaceOnCandidates(plots, stars, p, r, depth);
}

// Forgets the places of plots first to last and asks for at least min between any two of them.
// Each pair is set twice; the second call changes nothing, as SetPlotLength takes the former share
// out first.
void ReleaseRange(PlotRecord* plots, unsigned first, unsigned last, uint16_t min)
{
    for (unsigned i = first; i <= last; ++i) {
        Unset(plots[i]);
        for (unsigned j = first; j <= last; ++j)
            if (j != i)
                SetPlotLength(plots, i, j, min, 10000);
    }
}

}  // namespace

int32_t ClampMapSeed(int64_t seed)
{
    if (seed < MIN_MAP_SEED)
        return MIN_MAP_SEED;
    if (seed > MAX_MAP_SEED)
        return MAX_MAP_SEED;
    return static_cast<int32_t>(seed);
}

int32_t MapSeed(void)
{
    return s_generating ? s_tryingSeed : ClampMapSeed(GlobData.sis.gameSeed);
}

uint32_t MapSeedOfStar(const StarRecord* star)
{
    uint32_t seed = PackUniversePoint(star->x, star->y);
    // Up to seed type 1 the position alone decides; above that, a star at the same place differs
    // from map to map.
    if (g_optSeedType > 1)
        seed += static_cast<uint32_t>(MapSeed());
    return seed;
}

uint32_t SeedPlotWorkUsed(void) { return s_seed.work; }

void ResetPlotChoice(void) { s_seed.lastChosen = 0xFFFF; }

void SeedStarmap(StarRecord* stars)
{
    if (!stars) {
        std::fputs("SeedStarmap called with NULL starmap PTR.\n", stderr);
        return;
    }
    RandomGen* rng = StarGen("SeedStarmap");
    RandomGen_seed(rng, static_cast<uint32_t>(MapSeed()));
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        const uint32_t r = RandomGen_next(rng);
        stars[i].plotId = 0;
        // The low byte decides the size and the next one the colour, so 24 of 256 values make a
        // giant. r = 0x0A10 gives 16, a giant, and 10 % 6 = 4, so the type is 0x80 | 8 | 7 = 0x8F.
        const uint32_t giant = (r % 256) <= 23 ? 8u : 0u;
        const uint32_t color = ((r >> 8) % 256) % 6;
        stars[i].type = static_cast<uint8_t>(giant | (color << 5) | 7);
    }
}

// Zeroed bounds mean no limit: CheckValid and ConnectedPlot pass over a maximum of 0, and weight 0
// leaves the plot to the last loop of GetNextPlot.
void ResetPlot(PlotRecord* plots)
{
    for (int i = 0; i < NUM_PLOTS; ++i) {
        Unset(plots[i]);
        std::memset(plots[i].bounds, 0, sizeof plots[i].bounds);
    }
}

void SetPlotLength(PlotRecord* plots, unsigned a, unsigned b, uint16_t min, uint16_t max)
{
    // max has to exceed min by at least 100, so a maximum of 0 is turned away; a rejected call
    // leaves the former limits in place.
    if (!plots || a >= NUM_PLOTS || b >= NUM_PLOTS || int32_t(max) - 99 <= int32_t(min)) {
        std::fprintf(stderr, "%s called with bad data (PTR %u %u %u %u)\n",
                     "SetPlotLength (plotmap, plot, plot, min, max)", a, b, unsigned(min), unsigned(max));
        return;
    }
    uint32_t maxSq = NO_MAX_SQ;
    uint32_t maxUsed = 10000;
    if (max >= 1 && max <= 10000) {
        maxSq = uint32_t(max) * max;
        maxUsed = max;
    }
    const uint32_t minUsed = min > 10000 ? 10000u : min;

    // Takes the pair's former share out of both weights before the new one goes in. InitPlot's
    // spacing gives plots 1 and 4 a share of 700; the later limits 1500 to 5000 remove it and add
    // 1500 + 5000 = 6500. The change may wrap below zero, and adding it still subtracts correctly.
    const uint32_t oldMin = MinSq(plots, a, b);
    const uint32_t oldMax = MaxSq(plots, a, b);
    uint32_t change = 0u - IntSqrt(oldMin);
    if (oldMax >= 1 && oldMax <= 99999999)
        change += uint32_t(IntSqrt(oldMax)) - 10000u;
    plots[a].bounds[a] += change;
    if (b != a)
        plots[b].bounds[b] += change;

    MinSq(plots, a, b) = minUsed * minUsed;
    MaxSq(plots, a, b) = maxSq;

    // The narrower the allowed range, the larger the share, so GetNextPlot takes tightly bound
    // plots first.
    const uint32_t gain = minUsed + 10000u - maxUsed;
    plots[a].bounds[a] += gain;
    if (b != a)
        plots[b].bounds[b] += gain;
}

// Measures how strongly two plots limit each other: the squared minimum plus what the squared
// maximum takes off 100000000. Limits of 1500 to 5000 give 2250000 + 75000000 = 77250000; an
// unlimited pair gives 0.
uint32_t ConnectedPlot(const PlotRecord* plots, unsigned a, unsigned b)
{
    if (!plots || a >= NUM_PLOTS || b >= NUM_PLOTS) {
        std::fprintf(stderr, "%s called with bad data PTR %u %u\n", "ConnectedPlot (plotmap, plot_id, plot_id)", a, b);
        return 0;
    }
    if (a == b)
        return plots[a].bounds[a] != 0 ? NO_MAX_SQ : 0;
    uint32_t m = MinSqOf(plots, a, b);
    if (m > NO_MAX_SQ)
        m = NO_MAX_SQ;
    const uint32_t M = MaxSqOf(plots, a, b);
    if (M >= 1 && M <= NO_MAX_SQ)
        return m + (NO_MAX_SQ - M);
    return m;
}

// Tests p against the plots placed so far. A plot that PlaceOnCandidates places later tests itself
// against p in its turn.
bool CheckValid(const PlotRecord* plots, unsigned p)
{
    if (!plots || p >= NUM_PLOTS) {
        std::fprintf(stderr, "CheckValid (plotmap, plot_id) called %u.\nwith bad data or NULL: PTR", p);
        return false;
    }
    if (!Placed(plots[p])) {
        std::fprintf(stderr, "CheckValid (plotmap, plot_id) called %u.\nwith un-set plot:", p);
        return false;
    }
    for (unsigned q = 0; q < NUM_PLOTS; ++q) {
        if (q == p || !Placed(plots[q]))
            continue;
        const uint32_t minSq = MinSqOf(plots, p, q);
        const uint32_t maxSq = MaxSqOf(plots, p, q);
        if (minSq == 0 && maxSq == NO_MAX_SQ)
            continue;
        const uint32_t d = DistSq(plots[p].x, plots[p].y, plots[q].x, plots[q].y);
        if (d < minSq || (maxSq != 0 && d > maxSq))
            return false;
    }
    return true;
}

// Picks the last choice if it still has no place, then a plot with a given position, then the
// greatest weight, then the lowest number left. Returning to the last choice means that after a
// step back the plot that just failed is tested at once against the new arrangement.
uint8_t GetNextPlot(PlotRecord* plots)
{
    if (!plots) {
        std::fputs("GetNextPlot (plotmap) called with bad data PTR\n", stderr);
        return 0;
    }
    auto unplaced = [plots](unsigned i) { return !Placed(plots[i]); };
    uint8_t result = SEED_PLOT_DONE;
    if (s_seed.lastChosen < NUM_PLOTS && unplaced(s_seed.lastChosen)) {
        result = static_cast<uint8_t>(s_seed.lastChosen);
    } else {
        for (unsigned i = 0; i < NUM_PLOTS && result == SEED_PLOT_DONE; ++i)
            if (plots[i].star == nullptr && plots[i].x != -1 && plots[i].y != -1)
                result = static_cast<uint8_t>(i);
        if (result == SEED_PLOT_DONE) {
            uint32_t best = 0;
            for (unsigned i = 0; i < NUM_PLOTS; ++i)
                if (unplaced(i) && plots[i].bounds[i] > best) {
                    best = plots[i].bounds[i];
                    result = static_cast<uint8_t>(i);
                }
        }
        for (unsigned i = 0; i < NUM_PLOTS && result == SEED_PLOT_DONE; ++i)
            if (unplaced(i))
                result = static_cast<uint8_t>(i);
    }
    s_seed.lastChosen = result;
    return result;
}

void ReleaseScatteredPlots(PlotRecord* plots)
{
    ReleaseRange(plots, 42, 51, 2500);
    ReleaseRange(plots, 7, 15, 2750);
    // The mutual spacing would give each of these ten plots a weight of 9 * 2500 = 22500 and draw
    // them ahead. Clearing it leaves the weight of the links below, such as 9000 for plot 42. The
    // limits stay, so a later SetPlotLength between two plots of the group would subtract a share
    // the weight no longer has.
    for (unsigned i = 42; i <= 51; ++i)
        plots[i].bounds[i] = 0;
    for (unsigned i = 7; i <= 15; ++i)
        plots[i].bounds[i] = 0;
    SetPlotLength(plots, 38, 42, 0, 1000);
    SetPlotLength(plots, 41, 47, 0, 1000);
    SetPlotLength(plots, 20, 46, 1500, 3500);
    SetPlotLength(plots, 37, 49, 0, 1000);
    SetPlotLength(plots, 1, 8, 0, 1000);
    SetPlotLength(plots, 41, 14, 0, 1000);
}

void InitPlot(PlotRecord* plots)
{
    ResetPlot(plots);
    static const uint16_t kSpacing[][2] = {
        {0, 300},   {1, 700},   {38, 700},  {2, 700},   {17, 700},  {18, 700},  {32, 700},  {62, 700},
        {21, 1300}, {35, 700},  {36, 700},  {37, 300},  {6, 700},   {19, 300},  {4, 300},   {29, 3000},
        {53, 1000}, {52, 1000}, {31, 1000}, {5, 1000},  {41, 1000}, {39, 1000}, {16, 1000},
    };
    constexpr size_t n = sizeof kSpacing / sizeof kSpacing[0];
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            SetPlotLength(plots, kSpacing[i][0], kSpacing[j][0],
                          kSpacing[i][1] > kSpacing[j][1] ? kSpacing[i][1] : kSpacing[j][1], 10000);
    ReleaseScatteredPlots(plots);
    static const uint16_t kPairs[][4] = {
        {1, 29, 5000, 10000}, {1, 4, 1500, 5000},    {0, 40, 4000, 10000},  {0, 1, 3000, 7000},
        {20, 1, 6000, 10000}, {21, 19, 2000, 4000},  {21, 67, 0, 1250},     {5, 67, 5000, 10000},
        {17, 52, 1000, 3000}, {17, 35, 700, 3500},   {52, 35, 3000, 6000},  {31, 24, 0, 500},
        {31, 32, 300, 1250},  {31, 33, 0, 500},      {31, 34, 0, 800},      {31, 54, 1200, 3500},
        {40, 29, 3000, 10000}, {53, 40, 0, 350},     {40, 25, 0, 350},      {53, 69, 0, 350},
        {53, 1, 2000, 6000},  {53, 4, 350, 1000},    {35, 38, 3000, 6000},  {5, 68, 300, 1000},
        {62, 68, 300, 1000},  {62, 5, 1000, 2000},   {37, 36, 300, 3000},   {41, 23, 0, 700},
        {17, 41, 3000, 10000}, {52, 41, 3000, 10000}, {35, 41, 3000, 10000}, {29, 26, 0, 3000},
        {29, 27, 4000, 10000}, {18, 26, 1700, 2100}, {29, 55, 0, 2500},     {29, 56, 0, 2500},
        {29, 57, 0, 3000},    {29, 58, 0, 2500},     {29, 59, 0, 2500},     {29, 60, 0, 3000},
        {29, 61, 3000, 10000}, {36, 22, 0, 750},     {36, 19, 1000, 4000},  {39, 3, 0, 1000},
        {28, 3, 5000, 10000}, {2, 38, 700, 3000},    {6, 29, 1500, 2500},   {6, 30, 2000, 5000},
        {30, 1, 0, 1500},     {6, 63, 0, 1250},      {6, 64, 0, 1000},      {6, 65, 0, 1000},
        {6, 66, 0, 750},      {29, 63, 0, 2500},     {29, 64, 0, 2500},     {29, 65, 0, 3000},
        {29, 66, 0, 3000},
    };
    // Has to follow the spacing loop, because SetPlotLength replaces a pair's limits and the last
    // call wins.
    for (const auto& p : kPairs)
        SetPlotLength(plots, p[0], p[1], p[2], p[3]);
}

uint8_t SeedPlot(PlotRecord* plots, StarRecord* stars)
{
    if (!plots || !stars) {
        std::fputs("SeedPlot (plotmap, starmap) called with NULL PTR.\n", stderr);
        return 0;
    }
    s_seed.running = false;
    return SeedPlotAt(plots, stars, 0);
}

// Adapts a star's look and name to its plot, with the default map's star of the same plot as the
// model. Names of other stars can change too, since they are swapped or shifted between stars.
void Plotify(StarRecord* stars, StarRecord* star)
{
    if (!stars || !star) {
        std::fputs("Plotify (starmap, star) called with NULL PTR.\n", stderr);
        return;
    }
    const StarRecord* def = FirstStarWithPlot(DefaultStarTable(), star->plotId);
    if (!def)
        return;
    star->type = static_cast<uint8_t>((star->type & ~0x18u) | (def->type & 0x18u));
    const unsigned plot = star->plotId;

    static const uint8_t kRecolour[] = {2,  4,  6,  16, 18, 19, 21, 24, 28, 31, 32, 33, 34, 35, 36, 38,
                                        39, 40, 41, 53, 54, 63, 64, 65, 66, 67};
    // Red dwarfs and giants of colours 0, 1 and 4 get another colour, chosen from the star's
    // position and seed, so the same map repeats it.
    if (InList(plot, kRecolour, sizeof kRecolour)) {
        const uint32_t s = MapSeedOfStar(star);
        const unsigned color = StarColorOf(star->type);
        const unsigned size = StarSizeOf(star->type);
        static const uint8_t kDwarf[] = {0, 1, 2, 4, 5};
        static const uint8_t kGiant[] = {2, 3, 5};
        if (size == DWARF_STAR && color == RED_BODY)
            SetColor(star, kDwarf[s % 5]);
        else if (size == GIANT_STAR && (color == 0 || color == 1 || color == 4))
            SetColor(star, kGiant[s % 3]);
    }

    // Plot 42 sets the colour of 37 and of 43 to 51. Its own colour is not altered in this
    // function, so the order in which the search unwinds does not matter; recolouring 42 here
    // would break that.
    const StarRecord* plot42 = FirstStarWithPlot(stars, 42);
    if (plot == SOL_PLOT) {
        star->type = def->type;
        StarRecord* f = nullptr;
        for (int i = 0; i < NUM_HYPER_STARS && !f; ++i)
            if (stars[i].clusterName == 129)
                f = &stars[i];
        if (!f)
            return;
        if (star->namePrefix == 0) {
            f->clusterName = star->clusterName;
            star->clusterName = 129;
            return;
        }
        const uint8_t oldCluster = star->clusterName;
        // Closes the gap the star leaves in its cluster: if it was 3 of 5, then 4 and 5 become 3
        // and 4.
        for (int i = 0; i < NUM_HYPER_STARS; ++i)
            if (stars[i].clusterName == oldCluster && stars[i].namePrefix > star->namePrefix)
                --stars[i].namePrefix;
        star->namePrefix = 0;
        star->clusterName = 129;
        const StarRecord* named = FindNearestStar(stars, PackUniversePoint(f->x, f->y), true);
        if (named) {
            const uint8_t cluster = named->clusterName;
            unsigned high = 0;
            for (int i = 0; i < NUM_HYPER_STARS; ++i)
                if (stars[i].clusterName == cluster && stars[i].namePrefix > high)
                    high = stars[i].namePrefix;
            f->clusterName = cluster;
            // The displaced star joins the end of the cluster: after a highest prefix of 5 it gets
            // 6, with 14 as the ceiling.
            f->namePrefix = static_cast<uint8_t>((high < 13 ? high : 13) + 1);
        }
        // The displaced star may carry a plot whose naming rules depend on its cluster or prefix,
        // as 7 to 15 do, so it is adapted again under its new name.
        Plotify(stars, f);
    } else if (plot == 5) {
        const unsigned c = StarColorOf(star->type);
        if (c == WHITE_BODY)
            SetColor(star, YELLOW_BODY);
        else if (c == BLUE_BODY)
            SetColor(star, ORANGE_BODY);
        else if (c == GREEN_BODY)
            SetColor(star, RED_BODY);
    } else if (plot == 52) {
        const uint32_t seed = static_cast<uint32_t>(MapSeed());
        if (seed % 44 != 0 && seed % 100 != 44) {
            // k = 0 gives colour 0 and 1 to 4 give 2 to 5, so colour 1 is not produced. Seed 20
            // with colour 4 gives 24 % 5 = 4 and so colour 5.
            const uint32_t k = (seed + StarColorOf(star->type)) % 5;
            SetColor(star, k == 0 ? 0 : k + 1);
        } else {
            star->type = def->type;
        }
    } else if (plot == 37) {
        if (plot42) {
            // Pairs colour 0 with 5, 1 with 2 and 3 with 4, so plot 37 gets the partner of plot
            // 42's colour.
            static const uint8_t kPair[6] = {5, 2, 1, 4, 3, 0};
            SetColor(star, kPair[StarColorOf(plot42->type) % 6]);
            star->type = static_cast<uint8_t>(star->type & ~0x18u);
        }
    } else if (plot >= 43 && plot <= 51) {
        if (plot42)
            SetColor(star, StarColorOf(plot42->type));
    } else if (plot >= 7 && plot <= 15) {
        // Trades prefixes with the star numbered 1 in the same cluster, so the plot's star becomes
        // the first and its old number is taken over.
        if (star->namePrefix >= 2) {
            for (int i = 0; i < NUM_HYPER_STARS; ++i)
                if (stars[i].clusterName == star->clusterName && stars[i].namePrefix == 1) {
                    stars[i].namePrefix = star->namePrefix;
                    star->namePrefix = 1;
                    break;
                }
        }
    } else if (plot == 67) {
        const uint8_t own = star->clusterName;
        if (own != 113) {
            // Swaps name 113 with the star's own cluster name across the map. The star itself is
            // set at the end, and the else keeps one just renamed to 113 from being changed back.
            for (int i = 0; i < NUM_HYPER_STARS; ++i) {
                if (&stars[i] == star)
                    continue;
                if (stars[i].clusterName == own)
                    stars[i].clusterName = 113;
                else if (stars[i].clusterName == 113)
                    stars[i].clusterName = own;
            }
            star->clusterName = 113;
        }
    }
}

// Draws a hyperspace point and a quasispace point for each of 15 portals until the distance rules
// hold; both count against one limit per portal. On failure the portal table may be partly filled,
// but the stars are untouched.
bool SeedQuasispace(PortalRecord* portals, PlotRecord* plots, StarRecord* stars)
{
    if (!portals || !plots || !stars) {
        std::fputs("Seed Quasispace called with NULL pointer(s).\n", stderr);
        return false;
    }
    RandomGen* rng = StarGen("SeedQuasispace");
    RandomGen_seed(rng, static_cast<uint32_t>(MapSeed()));
    // Each portal gets a bounded number of draws; the constraints leave
    // ample room, so running out means the map cannot hold the portals.
    constexpr uint32_t kDrawsPerPortal = 1000000;
    const int32_t solX = plots[SOL_PLOT].x, solY = plots[SOL_PLOT].y;
    for (int i = 0; i < 15; ++i) {
        uint32_t draws = 0;
        int32_t hx = 0, hy = 0;
        StarRecord* near = nullptr;
        for (;;) {
            for (;;) {
                if (++draws > kDrawsPerPortal)
                    return false;
                const uint32_t r = RandomGen_next(rng);
                bool ok = true;
                if (i == 0) {
                    // Offsets run from -1147 to 1148 around plot 1; the test keeps points 500 to
                    // 1000 units away and inside the map's margins.
                    hx = solX + int32_t((r % 256) * 9) - 1147;
                    hy = solY + int32_t(((r >> 8) % 256) * 9) - 1147;
                    const uint32_t d = DistSq(hx, hy, solX, solY);
                    ok = hx >= 189 && hx <= 9810 && hy >= 189 && hy <= 9810 && d >= 250000 && d <= 1000000;
                } else {
                    // Spreads a byte over 189 to 9810. Each earlier portal must be at least 2000
                    // units away, as 2000 squared is 4000000.
                    hx = int32_t((r % 256) * 9999 / 265 + 189);
                    hy = int32_t(((r >> 8) % 256) * 9999 / 265 + 189);
                    for (int j = 0; j < i && ok; ++j)
                        ok = DistSq(hx, hy, portals[j].hyperX, portals[j].hyperY) > 3999999;
                }
                if (ok)
                    break;
            }
            near = FindNearestStar(stars, PackUniversePoint(int16_t(hx), int16_t(hy)), true);
            if (near && DistSq(near->x, near->y, hx, hy) >= 400)
                break;
        }
        portals[i].hyperX = static_cast<int16_t>(hx);
        portals[i].hyperY = static_cast<int16_t>(hy);
        portals[i].nearStar = near;
        for (;;) {
            if (++draws > kDrawsPerPortal)
                return false;
            const uint32_t r = RandomGen_next(rng);
            // A byte becomes one of 51 steps of 20 units from 4500 to 5500: 128 * 51 >> 8 is 25,
            // which gives 500 and so 5000. Points stay at least 150 units from the centre and from
            // each other.
            const int32_t qx = int32_t(((((r % 256) * 51) >> 8) * 5)) * 4 - 500 + 5000;
            const int32_t qy = int32_t((((((r >> 8) % 256) * 51) >> 8) * 5)) * 4 - 500 + 5000;
            bool ok = DistSq(qx, qy, 5000, 5000) > 22499;
            for (int j = 0; j < i && ok; ++j)
                ok = DistSq(qx, qy, portals[j].quasiX, portals[j].quasiY) > 22499;
            if (ok) {
                portals[i].quasiX = static_cast<int16_t>(qx);
                portals[i].quasiY = static_cast<int16_t>(qy);
                break;
            }
        }
    }
    // Sorts by quasiY, then quasiX, moving whole records. It has to wait until the portals are
    // chosen, because index 0 marks the one near plot 1; afterwards that portal may be anywhere.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < 15; ++i) {
            const PortalRecord& a = portals[i];
            const PortalRecord& b = portals[i + 1];
            if (a.quasiY > b.quasiY || (a.quasiY == b.quasiY && a.quasiX > b.quasiX)) {
                const PortalRecord t = portals[i];
                portals[i] = portals[i + 1];
                portals[i + 1] = t;
                swapped = true;
            }
        }
    }
    for (int i = 0; i < 15; ++i) {
        stars[QUASI_STAR_BASE + i].x = portals[i].quasiX;
        stars[QUASI_STAR_BASE + i].y = portals[i].quasiY;
    }
    return true;
}

// Returns 1 when the map is ready and 0 on failure. retry takes the seed from the option instead
// of the game, and with no activity running it also allows further seeds.
int GenerateStarmap(int retry)
{
    int32_t seed = ClampMapSeed(retry ? int64_t(g_optCustomSeed) : int64_t(GlobData.sis.gameSeed));
    s_generating = true;
    s_tryingSeed = seed;
    DefaaultStarmap(g_starArray);
    RandomGen* rng = StarGen(nullptr);
    RandomGen_seed(rng, static_cast<uint32_t>(seed));

    // Each return below goes through this, or MapSeed would keep answering with the seed under
    // trial.
    auto finish = [](int result) {
        FreeStarGen();
        s_generating = false;
        return result;
    };
    if (g_optSeedType <= 1) {
        DefaultPlot(g_plotMap, g_starArray);
        DefaultQuasispace(g_portalMap);
        return finish(1);
    }
    // Type 2 keeps the default positions except for plots 7 to 15 and 42 to 51; higher types
    // search for the others too.
    if (g_optSeedType == 2) {
        DefaultPlot(g_plotMap, g_starArray);
        ReleaseScatteredPlots(g_plotMap);
    } else {
        InitPlot(g_plotMap);
    }
    std::fprintf(stderr, "Starting map generation using seed %d.\n", seed);
    SeedStarmap(g_starArray);

    bool ok;
    if (GameActivity.load() == 0 && retry) {
        ok = SeedPlot(g_plotMap, g_starArray) == SEED_PLOT_DONE;
        for (int n = 1; !ok && n <= MAX_SEED_RETRIES; ++n) {
            std::fprintf(stderr, "Seed %d failed (%d).\n", seed, n);
            // The seed walks on inside the map's range; past its top it
            // wraps to the bottom.
            seed = seed >= MAX_MAP_SEED ? MIN_MAP_SEED : seed + 1;
            s_tryingSeed = seed;
            // A failed search has taken its placements back, so the plot limits serve again; the
            // stars must be rolled anew for the new seed.
            SeedStarmap(g_starArray);
            ok = SeedPlot(g_plotMap, g_starArray) == SEED_PLOT_DONE;
        }
    } else {
        ok = SeedPlot(g_plotMap, g_starArray) == SEED_PLOT_DONE;
    }
    // A new game's retries move the player's seed option along with them:
    // the option is what the solar systems and the ship lookups are seeded
    // from, and what a saved game puts back on load.
    if (retry)
        g_optCustomSeed = seed;
    if (!ok) {
        std::fputs("Seed Plot Failed.\n", stderr);
        return finish(0);
    }
    if (!SeedQuasispace(g_portalMap, g_plotMap, g_starArray)) {
        std::fputs("Seed Quasisapce Failed.\n", stderr);
        return finish(0);
    }
    // Written after success, so MapSeed still gives this seed once finish has cleared
    // s_generating.
    GlobData.sis.gameSeed = static_cast<uint32_t>(seed);
    return finish(1);
}
