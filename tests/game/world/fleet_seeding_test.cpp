// Fleet positions: the fixed table of the built-in universe, and the
// seeded positions of seed type 3 with their jitter and error values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/world/fleet_seeding.h"
#include "game/world/starmap_seeding.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"

namespace fleet_seeding_test {

namespace {

class FleetSeeding : public testing::Test {
protected:
    void SetUp() override
    {
        oldType_ = g_optSeedType;
        oldSeed_ = g_optCustomSeed;
        oldGameSeed_ = GlobData.sis.gameSeed;
        oldActivity_ = GameActivity.load();
        GameActivity = 0;
    }
    void TearDown() override
    {
        g_optSeedType = oldType_;
        g_optCustomSeed = oldSeed_;
        GlobData.sis.gameSeed = oldGameSeed_;
        GameActivity = oldActivity_;
        RandomGen_delete(g_starGenRng);
        g_starGenRng = nullptr;
        DefaaultStarmap(g_starArray);
        DefaultPlot(g_plotMap, g_starArray);
        DefaultQuasispace(g_portalMap);
    }
    void SeededMap(int32_t seed)
    {
        g_optSeedType = 3;
        g_optCustomSeed = seed;
        testing::internal::CaptureStderr();
        ASSERT_EQ(GenerateStarmap(1), 1);
        testing::internal::GetCapturedStderr();
    }
    static RaceFleet Fleet(uint32_t species, uint16_t strength)
    {
        RaceFleet f{};
        f.speciesId = species;
        f.strength = strength;
        return f;
    }
    int32_t oldType_ = 0, oldSeed_ = 0;
    uint32_t oldGameSeed_ = 0;
    uint16_t oldActivity_ = 0;
};

int X(uint32_t p) { return int(p & 0xFFFF); }
int Y(uint32_t p) { return int(p >> 16); }

TEST_F(FleetSeeding, BelowSeedTypeThreeTheTableAnswers)
{
    struct Case {
        uint32_t species;
        unsigned plot;
        int x, y;
    };
    const Case cases[] = {{7, 0, 2416, 3687},  {7, 29, 2416, 3687}, {5, 38, 4970, 400}, {5, 70, 577, 463},
                          {5, 71, 502, 401},   {15, 70, 0, 3589},   {15, 41, 2500, 8070}, {12, 38, 5150, 0},
                          {9, 29, 4879, 7201}, {25, 0, 672, 2930}};
    for (int32_t type : {0, 2}) {
        g_optSeedType = type;
        for (const Case& c : cases) {
            const RaceFleet f = Fleet(c.species, 100);
            const uint32_t p = SeedFleetLocation(&f, g_plotMap, c.plot);
            EXPECT_EQ(X(p), c.x) << c.species << "@" << c.plot;
            EXPECT_EQ(Y(p), c.y) << c.species << "@" << c.plot;
        }
    }
    // A species the table does not know has no position (not the corner
    // (0, 0) of the map).
    testing::internal::CaptureStderr();
    EXPECT_EQ(DefaultFleetLocation(4, 0), NO_FLEET_LOCATION);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DefaultFleetLocation called with bad fleet 4 / plot 0 combo.\n");
}

TEST_F(FleetSeeding, JitterShrinksWithTheDraw)
{
    struct Case {
        uint32_t r, strength;
        int32_t jitter;
    };
    const Case cases[] = {{0, 100, 332}, {65025, 100, 0}, {65535, 500, 0}, {10000, 30, 60}, {0, 0, 0},
                          {0, 0xFFFF, 217596}};
    for (const Case& c : cases)
        EXPECT_EQ(FleetJitter(c.r, c.strength), c.jitter) << c.r << " " << c.strength;
}

TEST_F(FleetSeeding, TablesOfHomesAndWarEraStrengths)
{
    EXPECT_EQ(HomeworldPlot(1), 0);
    EXPECT_EQ(HomeworldPlot(15), 52);
    EXPECT_EQ(HomeworldPlot(25), 62);
    EXPECT_EQ(WarEraStrength(7), 182);
    EXPECT_EQ(WarEraStrength(2), 0);
    EXPECT_EQ(WarEraStrength(26), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(HomeworldPlot(0), PLOT_NONE);
    EXPECT_EQ(HomeworldPlot(26), PLOT_NONE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Homeworld (Fleet ID) called with bad fleet ID 26.\n"),
              std::string::npos);
}

TEST_F(FleetSeeding, SeededPositionsStayOnTheMapAndRepeat)
{
    SeededMap(1234);
    const unsigned plots[] = {0, 71, 70, 29, 38, 41, 54, 35};
    for (uint32_t s = 1; s <= 25; ++s) {
        for (unsigned plot : plots) {
            for (uint16_t strength : {uint16_t(0), uint16_t(250), uint16_t(0xFFFF)}) {
                const RaceFleet f = Fleet(s, strength);
                const uint32_t a = SeedFleetLocation(&f, g_plotMap, plot);
                ASSERT_NE(a, NO_FLEET_LOCATION) << s << "@" << plot;
                EXPECT_LE(X(a), 9998);
                EXPECT_LE(Y(a), 9998);
                // Whatever the generator held before, the answer is the same.
                g_starGenRng = RandomGen_new();
                RandomGen_seed(g_starGenRng, 777 + s);
                EXPECT_EQ(SeedFleetLocation(&f, g_plotMap, plot), a) << s << "@" << plot;
                EXPECT_NE(g_starGenRng, nullptr) << "a generator that was there stays";
                RandomGen_delete(g_starGenRng);
                g_starGenRng = nullptr;
                if (s == 13 || s == 17) {
                    EXPECT_EQ(a, 0u);
                }
            }
        }
    }
}

TEST_F(FleetSeeding, AFleetWithoutStrengthStandsOnItsHome)
{
    SeededMap(1234);
    // Toward, away and random rules.
    for (uint32_t s : {2u, 3u, 4u, 5u, 6u, 7u, 11u, 12u, 14u, 18u, 21u, 23u, 24u, 25u}) {
        const RaceFleet f = Fleet(s, 0);
        const uint32_t p = SeedFleetLocation(&f, g_plotMap, 0);
        const PlotRecord& home = g_plotMap[HomeworldPlot(s)];
        EXPECT_EQ(X(p), home.x) << s;
        EXPECT_EQ(Y(p), home.y) << s;
    }
}

TEST_F(FleetSeeding, ARadialRuleAboutItsOwnHomeHasNoDirection)
{
    SeededMap(1234);
    // Species 15 at plot 35 with plot 35 moved onto its home star.
    g_plotMap[35].x = g_plotMap[52].x;
    g_plotMap[35].y = g_plotMap[52].y;
    const RaceFleet f = Fleet(15, 0);
    const uint32_t p = SeedFleetLocation(&f, g_plotMap, 35);
    EXPECT_EQ(X(p), g_plotMap[52].x);
    EXPECT_EQ(Y(p), g_plotMap[52].y);
}

TEST_F(FleetSeeding, BadArgumentsHaveNoPosition)
{
    SeededMap(1234);
    const RaceFleet f = Fleet(3, 100);
    const RaceFleet bad = Fleet(26, 100);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SeedFleetLocation(nullptr, g_plotMap, 0), NO_FLEET_LOCATION);
    EXPECT_EQ(SeedFleetLocation(&f, g_plotMap, 72), NO_FLEET_LOCATION);
    EXPECT_EQ(SeedFleetLocation(&bad, g_plotMap, 0), NO_FLEET_LOCATION);
    g_plotMap[38].star = nullptr;
    EXPECT_EQ(SeedFleetLocation(&f, g_plotMap, 38), NO_FLEET_LOCATION);
    g_plotMap[1].star = nullptr;
    EXPECT_EQ(SeedFleetLocation(&f, g_plotMap, 0), NO_FLEET_LOCATION);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("SeedFleetLocation called with NULL PTR(s).\n"), std::string::npos);
    EXPECT_NE(err.find("SeedFleet called with invalid away plot ID 72\n"), std::string::npos);
    EXPECT_NE(err.find("SeedFleet called, but away plot ID 38 has a NULL star pointer.\n"), std::string::npos);
    EXPECT_NE(err.find("SeedFleet called, but home plot ID 1 has a NULL star pointer.\n"), std::string::npos);
}

TEST_F(FleetSeeding, SeedFleetSetsTheKnownHomeOnlyInSeededUniverses)
{
    RaceFleet f = Fleet(7, 120);
    f.knownLocationX = 11;
    f.knownLocationY = 22;
    g_optSeedType = 2;
    EXPECT_EQ(SeedFleet(&f, g_plotMap), 0u);
    EXPECT_EQ(f.knownLocationX, 11);
    SeededMap(1234);
    const uint32_t p = SeedFleet(&f, g_plotMap);
    EXPECT_EQ(p, SeedFleetLocation(&f, g_plotMap, 0));
    EXPECT_EQ(f.knownLocationX, X(p));
    EXPECT_EQ(f.knownLocationY, Y(p));
    // Species 15 starts at plot 35.
    RaceFleet w = Fleet(15, 120);
    EXPECT_EQ(SeedFleet(&w, g_plotMap), SeedFleetLocation(&w, g_plotMap, 35));
}


// Each rule kind worked out here by hand on the seeded map of seed 1234:
// the draws from the home star's seed (its x | y << 16 plus the game's seed),
// the jitter ((255 - floor(sqrt r)) * S * 5 / 256) * 2 / 3, and the rule's
// own signs written out from the plots' positions. A swapped sign, a wrong
// reference plot or a wrong formula in the seeding code shows here.
TEST_F(FleetSeeding, EveryRuleKindOnAFixedSeededMap)
{
    SeededMap(1234);
    const uint32_t seed = GlobData.sis.gameSeed;
    ASSERT_EQ(seed, 1234u);
    auto at = [](unsigned plot) { return std::pair<int, int>{g_plotMap[plot].x, g_plotMap[plot].y}; };
    auto starSeed = [seed](unsigned plot) {
        return (uint32_t(uint16_t(g_plotMap[plot].x)) | uint32_t(uint16_t(g_plotMap[plot].y)) << 16) + seed;
    };
    auto draws = [](uint32_t s, uint32_t* a, uint32_t* b) {
        RandomGen* g = RandomGen_newSeeded(1);
        RandomGen_seed(g, s);
        *a = RandomGen_next(g);
        if (b)
            *b = RandomGen_next(g);
        RandomGen_delete(g);
    };
    auto jitter = [](uint32_t r, int strength) {
        int root = 0;
        while (uint32_t(root + 1) * uint32_t(root + 1) <= r)
            ++root;
        const int left = root >= 255 ? 0 : 255 - root;
        return (left * strength * 5 / 256) * 2 / 3;
    };
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 9998 ? 9998 : v); };
    const int S = 100;
    auto expectAt = [&](uint32_t species, unsigned away, int x, int y, const char* rule) {
        const RaceFleet f = Fleet(species, S);
        const uint32_t p = SeedFleetLocation(&f, g_plotMap, away);
        EXPECT_EQ(X(p), clamp(x)) << rule;
        EXPECT_EQ(Y(p), clamp(y)) << rule;
    };
    auto homeDraws = [&](uint32_t species, uint32_t* rx, uint32_t* ry) {
        draws(starSeed(HomeworldPlot(species)), rx, ry);
        *rx &= 0xFFFF;
        *ry &= 0xFFFF;
    };
    uint32_t rx, ry;

    // Toward: species 2 at home (plot 17) leans toward plot 62.
    homeDraws(2, &rx, &ry);
    {
        const auto [hx, hy] = at(17);
        const auto [tx, ty] = at(62);
        int sx = hx < tx ? 1 : -1, sy = hy < ty ? 1 : -1;
        if ((rx * ry) % 10 == 0)
            sx = -sx;
        if ((rx + ry) % 5 == 0)
            sy = -sy;
        expectAt(2, 0, hx + sx * jitter(rx, S), hy + sy * jitter(ry, S), "toward");
    }
    // Away: species 5 at home (plot 35) leans away from plot 52.
    homeDraws(5, &rx, &ry);
    {
        const auto [hx, hy] = at(35);
        const auto [ax, ay] = at(52);
        int sx = ax < hx ? 1 : -1, sy = ay < hy ? 1 : -1;
        if ((rx * ry) % 10 == 0)
            sx = -sx;
        if ((rx + ry) % 5 == 0)
            sy = -sy;
        expectAt(5, 0, hx + sx * jitter(rx, S), hy + sy * jitter(ry, S), "away");
    }
    // About: species 5 at plot 38 stands about plot 38, leaning home; each
    // away draw gains the parity of one draw from plot 38's seed.
    {
        uint32_t a, b;
        draws(starSeed(38), &a, &b);
        const uint32_t rx38 = (rx + a % 2) & 0xFFFF, ry38 = (ry + b % 2) & 0xFFFF;
        const auto [hx, hy] = at(35);
        const auto [px, py] = at(38);
        int sx = px < hx ? 1 : -1, sy = py < hy ? 1 : -1;
        if ((rx38 * ry38) % 10 == 0)
            sx = -sx;
        if ((rx38 + ry38) % 5 == 0)
            sy = -sy;
        expectAt(5, 38, px + sx * jitter(rx38, S), py + sy * jitter(ry38, S), "about");
    }
    // Random: species 3 at home (plot 1), odd draws lean up.
    homeDraws(3, &rx, &ry);
    {
        const auto [hx, hy] = at(1);
        expectAt(3, 0, hx + (rx % 2 ? 1 : -1) * jitter(rx, S), hy + (ry % 2 ? 1 : -1) * jitter(ry, S), "random");
    }
    // Random, swapped: species 23 at home (plot 53), each axis takes the
    // other draw's jitter.
    homeDraws(23, &rx, &ry);
    {
        const auto [hx, hy] = at(53);
        expectAt(23, 0, hx + (rx % 2 ? 1 : -1) * jitter(ry, S), hy + (ry % 2 ? 1 : -1) * jitter(rx, S), "swapped");
    }
    // Radial: species 8 away at plot 29 stands 1200 from a centre near plot
    // 29 on the line to its home, leaning away from plot 36.
    homeDraws(8, &rx, &ry);
    {
        const auto [hx, hy] = at(37);
        const auto [vx, vy] = at(29);
        const auto [rxp, ryp] = at(36);
        uint32_t r;
        draws(starSeed(29), &r, nullptr);
        int dx = int(r % 256), dy = int((r >> 8) % 256);
        if (hx <= vx)
            dx = -dx;
        if (hy <= vy)
            dy = -dy;
        const double cx = vx + 2 * dx, cy = vy + 2 * dy;
        const double ex = hx - cx, ey = hy - cy, d = std::sqrt(ex * ex + ey * ey);
        const int sx = rxp < hx ? 1 : -1, sy = ryp < hy ? 1 : -1;
        expectAt(8, 29, int(cx + ex * 1200 / d + sx * jitter(rx, S)), int(cy + ey * 1200 / d + sy * jitter(ry, S)),
                 "radial");
    }
    // Halved: species 19 at home (plot 29).
    homeDraws(19, &rx, &ry);
    {
        const auto [hx, hy] = at(29);
        const int x = hx + ((ry % 2 ? 1 : -1) * jitter(rx, S)) / 2;
        const int y = hy + (rx % 2 ? 1 : -1) + jitter(ry, S) / 2;
        expectAt(19, 0, x, y, "halved");
        // Without strength: the home, one unit up for an odd first draw.
        const RaceFleet none = Fleet(19, 0);
        const uint32_t p = SeedFleetLocation(&none, g_plotMap, 0);
        EXPECT_EQ(X(p), hx);
        EXPECT_EQ(Y(p), hy + (rx % 2 ? 1 : -1));
    }
    // Pushed: species 20 at home (plot 6), pushed away from plot 29 by
    // (S * 11 / 2 - J) / 2 on each axis.
    homeDraws(20, &rx, &ry);
    {
        const auto [hx, hy] = at(6);
        const auto [vx, vy] = at(29);
        const int a = S * 11 / 2;
        const int sx = vx < hx ? 1 : -1, sy = vy < hy ? 1 : -1;
        expectAt(20, 0, hx + ((a - jitter(rx, S)) * sx) / 2, hy + ((a - jitter(ry, S)) * sy) / 2, "pushed");
    }
    // Weighted: species 16 at home (plot 31) leans toward a weighted point
    // of the egg cases and the sun device.
    homeDraws(16, &rx, &ry);
    {
        const auto [hx, hy] = at(31);
        const int wx = g_plotMap[34].x / 2 + g_plotMap[24].x + g_plotMap[33].x / 3 + g_plotMap[32].x / 6;
        const int wy = g_plotMap[34].y / 2 + g_plotMap[24].y + g_plotMap[33].y / 3 + g_plotMap[32].y / 6;
        expectAt(16, 0, hx + (2 * hx < wx ? 1 : -1) * jitter(rx, S), hy + (2 * hy < wy ? 1 : -1) * jitter(ry, S),
                 "weighted");
    }
}

}  // namespace

}  // namespace fleet_seeding_test
