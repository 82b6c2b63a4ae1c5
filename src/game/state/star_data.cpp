/*
 * Generates the default star map once, always with the same result, and copies it into tables that
 * callers own. Plots are then derived from a filled star table, and portals from the default one;
 * both keep pointers to star records, so a star table must not be re-sorted or moved after its
 * plots are set. Searches by distance and by area work on the same records, the latter relying on
 * their order by y. Further functions turn star and plot ids into names and back.
 */
#include "game/state/star_data.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"

StarRecord g_starArray[NUM_STAR_RECORDS];
PlotRecord g_plotMap[NUM_PLOTS];
PortalRecord g_portalMap[NUM_PORTALS];
StarRecord* g_currentStar = nullptr;

namespace {

// Closes the hyperspace and the quasispace part of the star table; the last one also serves as the
// star of plot 0.
constexpr StarRecord kSentinel{SENTINEL_COORD, SENTINEL_COORD, 0, 0, 0, 0};

struct DefaultPortal {
    int16_t hyperX, hyperY, quasiX, quasiY;
};

// Rows must stay in rising order of quasiY: they are copied into the star table without sorting,
// and FindNextStarInArea searches that part by halving.
constexpr DefaultPortal kDefaultPortals[NUM_PORTALS] = {
    {4091, 7748, 4760, 4580}, {3184, 4906, 5020, 4600}, {9211, 6104, 4680, 4640}, {5673, 1207, 5160, 4660},
    {1910, 926, 5060, 4740},  {8607, 151, 4580, 4920},  {50, 1647, 4920, 4920},   {6117, 4131, 4760, 4960},
    {5658, 9712, 4480, 5040}, {2302, 3988, 4660, 5140}, {112, 9409, 5200, 5140},  {7752, 8906, 5300, 5280},
    {368, 6332, 5440, 5320},  {9735, 3153, 4880, 5380}, {5850, 6213, 5200, 5400}, {0, 0, 6134, 5900},
};

// The plot names by id; the lookup table below is the same list sorted.
constexpr const char* kPlotNames[NUM_PLOTS] = {
    "quendel",        "sol",           "rindak",       "maidens",        "start colony",  "kessik",
    "fenlim",         "sorvane 0",     "sorvane 1",    "sorvane 2",      "sorvane 3",     "sorvane 4",
    "sorvane 5",      "sorvane 6",     "sorvane 7",    "sorvane 8",      "talking pet",   "vyllix",
    "lyssane",        "quolvanese",    "omberlux",     "harnask",        "bomb",          "aqua helix",
    "sun device",     "mevvik protector", "ship vault", "xandrel wreck",  "ganz beast",    "valdecor",
    "fen scout",      "wezzet",        "egg case 0",   "egg case 1",     "egg case 2",    "dravvi",
    "hollek",         "nuvari",        "corvath",      "ganz",           "plim",          "brogmash",
    "rainbow 0",      "rainbow 1",     "rainbow 2",    "rainbow 3",      "rainbow 4",     "rainbow 5",
    "rainbow 6",      "rainbow 7",     "rainbow 8",    "rainbow 9",      "gostrane",      "tessarine",
    "wezzet trap",    "xandrel 0",     "xandrel 1",    "xandrel 2",      "temurak 0",     "temurak 1",
    "temurak 2",      "destroyed starbase", "mother ark", "fen colony 0", "fen colony 1",  "fen colony 2",
    "fen colony 3",   "tuskaris",      "kessik monument", "excavation site",
};

struct PlotNameEntry {
    const char* name;
    uint8_t id;
};

// Pairs each name with its position in kPlotNames, which is its id, before sorting. The order is
// that of strcmp, which PlotIdByName must use as well.
std::array<PlotNameEntry, NUM_PLOTS> SortedPlotNames(void)
{
    std::array<PlotNameEntry, NUM_PLOTS> t{};
    for (int i = 0; i < NUM_PLOTS; ++i)
        t[i] = {kPlotNames[i], static_cast<uint8_t>(i)};
    std::sort(t.begin(), t.end(), [](const PlotNameEntry& a, const PlotNameEntry& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    return t;
}

// The default hyperspace stars. Their positions, colours and names are our
// own content: a fixed pseudo-random field around the telling stars, with
// the colour and size counts of the default map and one star per plot 1..69.
struct DefaultStars {
    // Hyperspace stars sorted by y, a sentinel, the quasispace stars from QUASI_STAR_BASE, and a
    // final sentinel.
    StarRecord records[NUM_STAR_RECORDS];
    DefaultStars();
};

DefaultStars::DefaultStars()
{
    StarRecord hyper[NUM_HYPER_STARS] = {};
    // The fixed start value makes the field the same on every run. One more or one fewer call of
    // next changes all the positions after it.
    uint32_t state = 0x2155u;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        // Drops the low bits, which repeat after short periods in a generator of this kind.
        return (state >> 8) % range;
    };
    auto used = [&hyper](int count, int16_t x, int16_t y) {
        for (int i = 0; i < count; ++i)
            if (hyper[i].x == x && hyper[i].y == y)
                return true;
        return false;
    };

    // Telling rows first: sol (plot 1), tuskaris (plot 67), kessik (plot 5).
    hyper[0] = {1752, 1450, MakeStarType(YELLOW_BODY, DWARF_STAR), 1, 0, 129};
    hyper[1] = {9000, 3250, MakeStarType(RED_BODY, DWARF_STAR), 67, 0, 113};
    hyper[2] = {2416, 3687, MakeStarType(ORANGE_BODY, GIANT_STAR), 5, 1, 130};
    for (int i = 3; i < NUM_HYPER_STARS; ++i) {
        int16_t x, y;
        // Draws again until the point is free, so no two hyperspace stars share a position.
        do {
            x = static_cast<int16_t>(next(10000));
            y = static_cast<int16_t>(next(10000));
        } while (used(i, x, y));
        hyper[i].x = x;
        hyper[i].y = y;
    }

    // Colours: the counts of the default map, less the three telling stars.
    int colorLeft[6] = {85, 102, 102 - 1, 105 - 1, 53, 55 - 1};
    int c = 0;
    for (int i = 3; i < NUM_HYPER_STARS; ++i) {
        while (colorLeft[c] == 0)
            c = (c + 1) % 6;
        --colorLeft[c];
        // The colour goes into the top three bits; the size and the low bits are added in the next
        // loop.
        hyper[i].type = static_cast<uint8_t>(c << 5);
        c = (c + 1) % 6;
    }
    // Sizes and plots: stars 3..11 carry plots 7..15 as super giants, stars
    // 12..34 are the other giants, and the remaining plots follow.
    uint8_t plot = 2;
    for (int i = 3; i < NUM_HYPER_STARS; ++i) {
        uint8_t size = DWARF_STAR;
        if (i < 12) {
            size = SUPER_GIANT_STAR;
            hyper[i].plotId = static_cast<uint8_t>(7 + (i - 3));
        } else {
            if (i < 35)
                size = GIANT_STAR;
            // Skips the plots already placed: 5 and 67 on telling stars, 7 to 15 on the super
            // giants. Stars 12 to 16 thus get plots 2, 3, 4, 6 and 16. Once plot reaches
            // NUM_PLOTS, the stars left over keep plot 0, which means none.
            while (plot == 5 || (plot >= 7 && plot <= 15) || plot == 67)
                ++plot;
            if (plot < NUM_PLOTS)
                hyper[i].plotId = plot++;
        }
        hyper[i].type = static_cast<uint8_t>(hyper[i].type | (size << 3) | 7);
        // Names: 100 constellations of four or five stars each, every star
        // named by its rank in its constellation (Alpha, Beta, ...), so that
        // no two stars share a name. Stars 0..2 are the telling stars with
        // names of their own.
        const int cluster = i % 100, firstRound = cluster < 3 ? 1 : 0;
        // Constellations 0 to 2 lack their first member, which is a telling star, so their ranks
        // start a round later. Star 100 gets prefix 1 in cluster 1, and star 103 gets prefix 2 in
        // cluster 4.
        hyper[i].namePrefix = static_cast<uint8_t>(1 + i / 100 - firstRound);
        hyper[i].clusterName = static_cast<uint8_t>(1 + cluster);
    }
    // FindNextStarInArea needs this order. The stable sort keeps stars of equal y as generated, so
    // the table does not depend on the library.
    std::stable_sort(hyper, hyper + NUM_HYPER_STARS,
                     [](const StarRecord& a, const StarRecord& b) { return a.y < b.y; });
    std::copy(hyper, hyper + NUM_HYPER_STARS, records);
    records[NUM_HYPER_STARS] = kSentinel;
    for (int i = 0; i < NUM_QUASI_STARS; ++i) {
        const DefaultPortal& p = kDefaultPortals[i];
        uint8_t color = i == 15 ? YELLOW_BODY : WHITE_BODY;
        // Quasispace star i stands at the quasispace end of portal i. They have no prefix, and
        // their cluster names run on from 133.
        records[QUASI_STAR_BASE + i] = {p.quasiX, p.quasiY, MakeStarType(color, DWARF_STAR), 0, 0,
                                        static_cast<uint8_t>(133 + i)};
    }
    // The quasispace stars are listed in y order already.
    records[NUM_STAR_RECORDS - 1] = kSentinel;
}

const DefaultStars& Defaults(void)
{
    // Built at the first call and shared by all later ones.
    static const DefaultStars d;
    return d;
}

}  // namespace

const StarRecord* DefaultStarTable(void) { return Defaults().records; }

// The target must have room for NUM_STAR_RECORDS records, both sentinels included.
void DefaaultStarmap(StarRecord* stars)
{
    if (!stars) {
        std::fputs("DefaaultStarmap called with NULL starmap PTR.\n", stderr);
        return;
    }
    std::memcpy(stars, Defaults().records, sizeof(StarRecord) * NUM_STAR_RECORDS);
}

// Clears every plot, then fills in those that some star carries; a plot without a star keeps -1,
// -1 and null. The stars must be in place first, and if two carry the same plot, the later one
// wins.
void DefaultPlot(PlotRecord* plots, StarRecord* stars)
{
    if (!plots || !stars) {
        std::fprintf(stderr, "DefaultPlot (plotmap, starmap) called %s\n", "with bad data PTR.");
        return;
    }
    for (int i = 0; i < NUM_PLOTS; ++i) {
        plots[i].x = plots[i].y = -1;
        plots[i].star = nullptr;
        std::memset(plots[i].bounds, 0, sizeof plots[i].bounds);
    }
    // Plot 0 has a fixed position and no star of its own, so it points at the closing sentinel.
    plots[0].x = 438;
    plots[0].y = 6372;
    plots[0].star = &stars[NUM_STAR_RECORDS - 1];
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        uint8_t id = stars[i].plotId;
        if (id >= 1 && id < NUM_PLOTS) {
            plots[id].x = stars[i].x;
            plots[id].y = stars[i].y;
            plots[id].star = &stars[i];
        }
    }
}

void DefaultQuasispace(PortalRecord* portals)
{
    if (!portals) {
        std::fputs("DefaultQuasispace (portalmap) calledwith NULL PTR.\n", stderr);
        return;
    }
    // The default star table is read-only; the look-up only reads it.
    auto* table = const_cast<StarRecord*>(Defaults().records);
    for (int i = 0; i < NUM_PORTALS; ++i) {
        const DefaultPortal& d = kDefaultPortals[i];
        portals[i] = {d.hyperX, d.hyperY, d.quasiX, d.quasiY, nullptr};
        // The pointer leads into the shared default table, not into a caller's copy, so nothing
        // may be written through it.
        portals[i].nearStar = FindNearestStar(table, PackUniversePoint(d.hyperX, d.hyperY), true);
        if (!portals[i].nearStar)
            std::fprintf(stderr, "BAD Quasi Portal %c at %05.1f : %05.1f, %s", 'A' + i, d.hyperX / 10.0,
                         d.hyperY / 10.0, "but no star found with FindNearestStar.\n");
    }
}

// The point holds x in its low 16 bits and y in the high 16; -1 in either means no point and gives
// null. Only hyperspace stars are searched. namedOnly goes by the prefix, so it passes over sol,
// which has a name but no prefix.
StarRecord* FindNearestStar(StarRecord* stars, uint32_t point, bool namedOnly)
{
    auto x = static_cast<int16_t>(point & 0xFFFF);
    auto y = static_cast<int16_t>(point >> 16);
    if (!stars || x == -1 || y == -1)
        return nullptr;
    // This is 9999 squared. Stars at that distance or farther are not taken, and the first record
    // is returned when nothing nearer turns up. At equal distance the earlier star wins.
    uint32_t best = 99980001u;
    StarRecord* found = &stars[0];
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        if (namedOnly && stars[i].namePrefix == 0)
            continue;
        int32_t dx = stars[i].x - x;
        int32_t dy = stars[i].y - y;
        uint32_t d = static_cast<uint32_t>(dx * dx) + static_cast<uint32_t>(dy * dy);
        if (d < best) {
            best = d;
            found = &stars[i];
        }
    }
    return found;
}

StarRecord* FindNearestNamedStar(StarRecord* stars, uint32_t point)
{
    if (!stars)
        return nullptr;
    return FindNearestStar(stars, point, true);
}

// Steps through the stars in a rectangle: pass null first, then each result in turn. The game
// state picks the hyperspace or quasispace part of g_starArray, and after must come from that same
// part.
StarRecord* FindNextStarInArea(StarRecord* after, const Point* centre, int16_t xRadius, int16_t yRadius)
{
    bool hyper = getGameState("QUENDEL_SPACE_SIDE") < 2;
    StarRecord* base = hyper ? g_starArray : g_starArray + QUASI_STAR_BASE;
    int last = hyper ? NUM_HYPER_STARS - 1 : NUM_QUASI_STARS - 1;
    // A radius of zero or less narrows the area to the centre's own coordinate.
    int ylo = yRadius > 0 ? centre->y - yRadius : centre->y;
    int yhi = yRadius > 0 ? centre->y + yRadius : centre->y;
    int xlo = xRadius > 0 ? centre->x - xRadius : centre->x;
    int xhi = xRadius > 0 ? centre->x + xRadius : centre->x;

    int i;
    if (after) {
        i = static_cast<int>(after - base) + 1;
        if (i > last || i < 0)
            return nullptr;
    } else {
        int lo = 0, hi = last;
        // Halves the range towards the first star with y at least ylo. It can stop one star early
        // but never late, which is why the scan below tests ylo again.
        do {
            int mid = (lo + hi) / 2;
            if (base[mid].y < ylo)
                lo = mid + 1;
            else
                hi = mid - 1;
        } while (lo < hi);
        i = lo;
    }
    // The stars are sorted by y; the scan ends past the area or at the
    // sub-array's last star (an area reaching the sentinel's y must not run
    // past it).
    for (; i <= last; ++i) {
        const StarRecord& s = base[i];
        if (s.y > yhi)
            return nullptr;
        if (s.y >= ylo && s.x >= xlo && s.x <= xhi)
            return &base[i];
    }
    return nullptr;
}

// Writes the prefix, a blank and the cluster name, cut to size. The result counts the cluster name
// and its terminator only: a name of 6 letters gives 7, with or without a prefix.
int FormatStarName(const StarRecord* star, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (!star)
        return 0;
    const char* cluster = GameString(star->clusterName);
    const char* prefix = star->namePrefix != 0 ? GameString(390 + star->namePrefix) : nullptr;
    if (!cluster) {
        // No cluster name: the prefix and its blank stay.
        if (prefix)
            std::snprintf(buffer, size_t(size), "%s ", prefix);
        return 0;
    }
    if (prefix)
        std::snprintf(buffer, size_t(size), "%s %s", prefix, cluster);
    else
        std::snprintf(buffer, size_t(size), "%s", cluster);
    return static_cast<int>(std::strlen(cluster) + 1);
}

// Exact, case-sensitive look-up by halving in a table sorted at the first call. Names that are not
// listed give PLOT_UNKNOWN_NAME.
uint8_t PlotIdByName(const char* name)
{
    static const std::array<PlotNameEntry, NUM_PLOTS> table = SortedPlotNames();
    int lo = 0, hi = NUM_PLOTS - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(name, table[mid].name);
        if (c == 0)
            return table[mid].id;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return PLOT_UNKNOWN_NAME;
}

const char* PlotName(uint8_t id) { return id < NUM_PLOTS ? kPlotNames[id] : nullptr; }

// Makes the upper-case name that ends in _DEFINED. Blanks become underscores, except one before a
// single final digit, which is dropped: "start colony" gives START_COLONY_DEFINED and "egg case 0"
// gives EGG_CASE0_DEFINED.
void PlotMessageName(uint8_t id, char* buffer, int size)
{
    // Plot 41 is "brogmash", whose message name is shorter than the rule below would make it.
    if (id == 41) {
        std::snprintf(buffer, size, "BROGM_DEFINED");
        return;
    }
    const char* name = PlotName(id);
    if (!name || size <= 0) {
        if (size > 0)
            buffer[0] = '\0';
        return;
    }
    std::string out;
    size_t len = std::strlen(name);
    for (size_t i = 0; i < len; ++i) {
        char ch = name[i];
        if (ch == ' ') {
            // True only when the blank is the last but one character and a digit follows.
            bool beforeFinalDigit = i + 2 == len && name[i + 1] >= '0' && name[i + 1] <= '9';
            if (!beforeFinalDigit)
                out += '_';
        } else {
            out += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        }
    }
    out += "_DEFINED";
    std::snprintf(buffer, size, "%s", out.c_str());
}
