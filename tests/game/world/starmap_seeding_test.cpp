// Seeded universes: the distance constraints, the placement of the story's
// systems, the portal map, the retries of a new game, and golden hashes of
// whole maps that every compiler and machine must reproduce.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/world/system_visit.h"
#include "game/world/starmap_seeding.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/star_data.h"

namespace starmap_seeding_test {

namespace {

// Seeding works on global tables, options and budgets, so the fixture saves the scalars before a
// test and puts them back afterwards. Tests may therefore change any of them freely without
// affecting the next one.
class StarmapSeeding : public testing::Test {
protected:
    void SetUp() override
    {
        oldType_ = g_optSeedType;
        oldSeed_ = g_optCustomSeed;
        oldGameSeed_ = GlobData.sis.gameSeed;
        oldActivity_ = GameActivity.load();
        oldIdle_ = g_seedPlotBudgetIdle;
        oldActive_ = g_seedPlotBudgetActive;
        // Start from a known activity. With 0 here the idle work budget is the one that limits
        // SeedPlot, which the budget test relies on.
        GameActivity = 0;
    }
    void TearDown() override
    {
        g_optSeedType = oldType_;
        g_optCustomSeed = oldSeed_;
        GlobData.sis.gameSeed = oldGameSeed_;
        GameActivity = oldActivity_;
        g_seedPlotBudgetIdle = oldIdle_;
        g_seedPlotBudgetActive = oldActive_;
        // The tables are rebuilt from their defaults rather than copied back. The stars come first
        // because DefaultPlot is given the star array to work from.
        DefaaultStarmap(g_starArray);
        DefaultPlot(g_plotMap, g_starArray);
        DefaultQuasispace(g_portalMap);
    }
    // A new game's map for a seed type and custom seed; stderr is kept.
    int NewMap(int32_t type, int32_t seed)
    {
        // The option and the stored game seed start out equal, so a later difference from the seed
        // passed in shows that retries moved them on. Returns GenerateStarmap's result: 1 for a
        // map, 0 when its attempts run out. The captured messages land in err_, replacing those of
        // the previous call.
        g_optSeedType = type;
        g_optCustomSeed = seed;
        GlobData.sis.gameSeed = static_cast<uint32_t>(seed);
        testing::internal::CaptureStderr();
        const int r = GenerateStarmap(1);
        err_ = testing::internal::GetCapturedStderr();
        return r;
    }
    int32_t oldType_ = 0, oldSeed_ = 0;
    uint32_t oldGameSeed_ = 0;
    uint16_t oldActivity_ = 0;
    uint32_t oldIdle_ = 0, oldActive_ = 0;
    std::string err_;
};

// Feeds one value into the hash as eight bytes, lowest first, taken by shifts and not from memory,
// so byte order and field width don't affect the result. A negative value is sign-extended: -1
// goes in as eight 0xFF bytes.
uint64_t Mix(uint64_t h, int64_t v)
{
    for (int i = 0; i < 8; ++i) {
        h ^= static_cast<uint8_t>(v >> (8 * i));
        h *= 1099511628211ull;
    }
    return h;
}

// FNV-1a over every star, plot and portal, and the game seed.
uint64_t MapHash(void)
{
    // The order of tables and fields below is part of the golden values. Reordering, adding or
    // dropping a field changes each stored hash.
    uint64_t h = 14695981039346656037ull;
    for (const StarRecord& s : g_starArray)
        h = Mix(Mix(Mix(Mix(Mix(Mix(h, s.x), s.y), s.type), s.plotId), s.namePrefix), s.clusterName);
    // The star pointer goes in as its index in the star array, because an address would differ
    // from run to run. A plot without a star counts as -1.
    for (const PlotRecord& p : g_plotMap)
        h = Mix(Mix(Mix(h, p.x), p.y), p.star ? p.star - g_starArray : -1);
    // The near star is hashed by its coordinates, again to keep addresses out, with -1 twice when
    // there is none.
    for (const PortalRecord& p : g_portalMap)
        h = Mix(Mix(Mix(Mix(Mix(Mix(h, p.hyperX), p.hyperY), p.quasiX), p.quasiY), p.nearStar ? p.nearStar->x : -1),
                p.nearStar ? p.nearStar->y : -1);
    return Mix(h, GlobData.sis.gameSeed);
}

void PlacePlot(PlotRecord* plots, unsigned id, int16_t x, int16_t y)
{
    plots[id].x = x;
    plots[id].y = y;
    plots[id].star = &g_starArray[id];
}

TEST_F(StarmapSeeding, SetPlotLengthNeedsAHundredBetweenMinimumAndMaximum)
{
    InitPlot(g_plotMap);
    ResetPlot(g_plotMap);
    testing::internal::CaptureStderr();
    // The gap is 50, below the required 100, so the call is refused with a message, and both the
    // pair's bound and the weight of plot 1 stay 0.
    SetPlotLength(g_plotMap, 1, 2, 500, 550);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SetPlotLength (plotmap, plot, plot, min, max) called with bad data (PTR 1 2 500 550)"),
              std::string::npos);
    EXPECT_EQ(g_plotMap[1].bounds[2], 0u);
    EXPECT_EQ(g_plotMap[1].bounds[1], 0u);

    SetPlotLength(g_plotMap, 1, 2, 500, 600);
    // Limits are stored squared: 500 * 500 = 250000 and 600 * 600 = 360000. The cell [low][high]
    // holds the minimum and [high][low] the maximum, which leaves the diagonal free for each
    // plot's weight.
    EXPECT_EQ(g_plotMap[1].bounds[2], 250000u);  // the minimum in the lower plot's row
    EXPECT_EQ(g_plotMap[2].bounds[1], 360000u);  // the maximum in the higher plot's row
    // A pair adds minimum + 10000 - maximum to the weight of both plots, here 500 + 10000 - 600 =
    // 9900. A narrower range therefore weighs more.
    EXPECT_EQ(g_plotMap[1].bounds[1], 500u + 10000u - 600u);
    EXPECT_EQ(g_plotMap[2].bounds[2], 9900u);

    // Setting the pair again replaces its share of both weights.
    SetPlotLength(g_plotMap, 2, 1, 1000, 10000);
    // The new share is 1000 + 10000 - 10000 = 1000. Had the old share stayed in, the weight would
    // be 10900. The ids are passed as 2, 1 this time, yet the maximum still lands in row 2.
    EXPECT_EQ(g_plotMap[1].bounds[1], 1000u);
    EXPECT_EQ(g_plotMap[2].bounds[2], 1000u);
    EXPECT_EQ(g_plotMap[2].bounds[1], 100000000u);
}

TEST_F(StarmapSeeding, ConnectedPlotScoresHowStronglyAPairIsBound)
{
    struct Case {
        uint16_t min, max;
        uint32_t score;
    };
    // The scores fit minimum squared plus 10000 squared minus maximum squared. For 0..1000 that is
    // 100000000 - 1000000 = 99000000, and for 2500..10000 it is 2500 * 2500 = 6250000.
    const Case cases[] = {{0, 1000, 99000000u}, {2500, 10000, 6250000u}, {1000, 10000, 1000000u}, {0, 0, 0u}};
    for (const Case& c : cases) {
        ResetPlot(g_plotMap);
        // The 0, 0 case stands for a pair that was never set, so it skips the call and reads the
        // freshly reset map.
        if (c.max)
            SetPlotLength(g_plotMap, 3, 9, c.min, c.max);
        EXPECT_EQ(ConnectedPlot(g_plotMap, 3, 9), c.score) << c.min << ".." << c.max;
        EXPECT_EQ(ConnectedPlot(g_plotMap, 9, 3), c.score);
    }
    SetPlotLength(g_plotMap, 3, 9, 700, 10000);
    // Asked about a plot and itself, the function gives the full 100000000 if the plot has a
    // constraint, as 3 does, and 0 if it has none, as with 4.
    EXPECT_EQ(ConnectedPlot(g_plotMap, 3, 3), 100000000u);
    EXPECT_EQ(ConnectedPlot(g_plotMap, 4, 4), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ConnectedPlot(g_plotMap, 3, 70), 0u);
    EXPECT_EQ(ConnectedPlot(nullptr, 3, 4), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ConnectedPlot (plotmap, plot_id, plot_id) called with bad data PTR 3 70"),
              std::string::npos);
}

TEST_F(StarmapSeeding, CheckValidKeepsPairsInsideTheirRange)
{
    struct Case {
        uint16_t min;
        int16_t dx;
        bool valid;
    };
    // 10001 apart: a pair with a minimum is also held within 10000; a pair
    // of minimum 0 and maximum 10000 is no constraint at all.
    const Case cases[] = {{100, 10001, false}, {0, 10001, true}, {100, 10000, true}, {3000, 2999, false},
                          {3000, 3000, true}};
    for (const Case& c : cases) {
        ResetPlot(g_plotMap);
        SetPlotLength(g_plotMap, 5, 6, c.min, 10000);
        PlacePlot(g_plotMap, 5, 0, 0);
        PlacePlot(g_plotMap, 6, c.dx, 0);
        EXPECT_EQ(CheckValid(g_plotMap, 5), c.valid) << c.min << " at " << c.dx;
    }
    ResetPlot(g_plotMap);
    testing::internal::CaptureStderr();
    // A plot that has not been placed and an id out of range both count as invalid, each with its
    // own message, so a caller gets false and not a crash.
    EXPECT_FALSE(CheckValid(g_plotMap, 5));
    EXPECT_FALSE(CheckValid(g_plotMap, 70));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("with un-set plot:"), std::string::npos);
    EXPECT_NE(err.find("with bad data or NULL: PTR"), std::string::npos);
}

TEST_F(StarmapSeeding, GetNextPlotTakesGivenPositionsThenTheHeaviest)
{
    ResetPlot(g_plotMap);
    // Place all plots first, so that the ones unset below are the sole candidates.
    for (unsigned i = 0; i < NUM_PLOTS; ++i)
        PlacePlot(g_plotMap, i, int16_t(i), 0);
    // GetNextPlot remembers its last choice between calls. Without this reset, a choice left by an
    // earlier seeding could affect the first answer.
    ResetPlotChoice();
    g_plotMap[12].star = nullptr;           // position given, star missing
    g_plotMap[20].x = g_plotMap[20].y = -1;  // unplaced, weight 5
    // The diagonal cell is the plot's weight, written directly here instead of through
    // SetPlotLength.
    g_plotMap[20].bounds[20] = 5;
    g_plotMap[30].x = g_plotMap[30].y = -1;  // unplaced, weight 9
    g_plotMap[30].bounds[30] = 9;
    g_plotMap[40].x = g_plotMap[40].y = -1;  // unplaced, weight 9 (tie: the lower id wins)
    g_plotMap[40].bounds[40] = 9;
    g_plotMap[50].star = nullptr;  // no weight
    g_plotMap[50].x = g_plotMap[50].y = -1;
    const uint8_t first = GetNextPlot(g_plotMap);
    // The last plot chosen comes back while it is unplaced.
    EXPECT_EQ(GetNextPlot(g_plotMap), first);
    // Plot 12 has no weight but comes before the heavy ones, because its position is already given
    // and it just lacks a star. After it the order is 30, 40, 20 and then the weightless 50.
    EXPECT_EQ(first, 12);
    PlacePlot(g_plotMap, 12, 12, 0);
    EXPECT_EQ(GetNextPlot(g_plotMap), 30);
    PlacePlot(g_plotMap, 30, 1, 1);
    EXPECT_EQ(GetNextPlot(g_plotMap), 40);
    PlacePlot(g_plotMap, 40, 1, 2);
    EXPECT_EQ(GetNextPlot(g_plotMap), 20);
    PlacePlot(g_plotMap, 20, 1, 3);
    EXPECT_EQ(GetNextPlot(g_plotMap), 50);
    PlacePlot(g_plotMap, 50, 1, 4);
    EXPECT_EQ(GetNextPlot(g_plotMap), SEED_PLOT_DONE);
}

// Golden maps: every seed type over four seeds. The same values come out
// of the gcc and the clang builds, with or without sanitizers.
TEST_F(StarmapSeeding, GoldenMapsForEverySeedType)
{
    struct Case {
        int32_t type, seed;
        uint64_t hash;
        uint32_t gameSeed;
    };
    // The included rows are the initialisers themselves, so their columns must follow the field
    // order of Case: type, seed, hash, game seed.
    const Case cases[] = {
#include "starmap_golden_hashes.inc"
    };
    for (const Case& c : cases) {
        // A failed generation ends the test here, since hashing an incomplete map would only add
        // misleading mismatches.
        ASSERT_EQ(NewMap(c.type, c.seed), 1) << c.type << "/" << c.seed;
        EXPECT_EQ(MapHash(), c.hash) << "type " << c.type << " seed " << c.seed;
        EXPECT_EQ(GlobData.sis.gameSeed, c.gameSeed) << "type " << c.type << " seed " << c.seed;
        // A retry moves the option on with the seed; the default map keeps it.
        EXPECT_EQ(g_optCustomSeed, c.type >= 2 ? int32_t(c.gameSeed) : c.seed) << c.type << "/" << c.seed;
        // GenerateStarmap must leave no random generator behind, whichever seed type it ran.
        EXPECT_EQ(g_starGenRng, nullptr);
    }
}

TEST_F(StarmapSeeding, SeededMapKeepsItsInvariants)
{
    for (int32_t type : {2, 3}) {
        ASSERT_EQ(NewMap(type, 1234), 1);
        EXPECT_EQ(g_starArray[NUM_HYPER_STARS].x, SENTINEL_COORD);
        EXPECT_EQ(g_starArray[NUM_STAR_RECORDS - 1].y, SENTINEL_COORD);
        EXPECT_EQ(g_starArray[518].x, 6134);
        EXPECT_EQ(g_starArray[518].y, 5900);
        // The quasispace stars are in order of y, then x. The last comparison is 516 with 517;
        // star 518 has a fixed position, checked above, and takes no part in the order.
        for (int i = QUASI_STAR_BASE; i < 517; ++i) {
            const StarRecord& a = g_starArray[i];
            const StarRecord& b = g_starArray[i + 1];
            EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x <= b.x)) << i;
        }
        std::set<const StarRecord*> used;
        // Starts at 1 because plot 0 is checked separately below. For the others, plot and star
        // must point at each other and agree on coordinates, and no star may serve two plots.
        for (unsigned p = 1; p < NUM_PLOTS; ++p) {
            const PlotRecord& plot = g_plotMap[p];
            ASSERT_NE(plot.star, nullptr) << p;
            EXPECT_EQ(plot.star->plotId, p);
            EXPECT_EQ(plot.x, plot.star->x);
            EXPECT_EQ(plot.y, plot.star->y);
            EXPECT_TRUE(CheckValid(g_plotMap, p)) << "plot " << p;
            EXPECT_TRUE(used.insert(plot.star).second) << "two plots on one star: " << p;
        }
        EXPECT_EQ(g_starArray[519].plotId, 0) << "plot 0 stands beside the stars";
        // Sol carries the home name.
        EXPECT_EQ(g_plotMap[1].star->clusterName, 129);
        EXPECT_EQ(g_plotMap[1].star->namePrefix, 0);
        int homes = 0;
        for (int i = 0; i < NUM_HYPER_STARS; ++i)
            homes += g_starArray[i].clusterName == 129 ? 1 : 0;
        EXPECT_EQ(homes, 1);
        for (int i = 0; i < 15; ++i) {
            const PortalRecord& p = g_portalMap[i];
            EXPECT_TRUE(p.hyperX >= 189 && p.hyperX <= 9810 && p.hyperY >= 189 && p.hyperY <= 9810) << i;
            // Portal i and quasispace star QUASI_STAR_BASE + i belong together, so the sorting of
            // the stars must keep the portal table in step.
            EXPECT_EQ(g_starArray[QUASI_STAR_BASE + i].x, p.quasiX);
        }
    }
}

TEST_F(StarmapSeeding, TypesZeroAndOneKeepTheDefaultMapAndTheGameSeed)
{
    for (int32_t type : {0, 1}) {
        g_optSeedType = type;
        // A custom seed unlike the game seed shows that these types ignore it: 4242 must survive
        // and the stars must match the default table byte for byte.
        g_optCustomSeed = 999;
        GlobData.sis.gameSeed = 4242;
        EXPECT_EQ(GenerateStarmap(1), 1);
        EXPECT_EQ(GlobData.sis.gameSeed, 4242u);
        EXPECT_EQ(0, std::memcmp(g_starArray, DefaultStarTable(), sizeof g_starArray));
    }
}

// Seeds 4, 5 and 6 fail at seed type 3; 7 succeeds.
TEST_F(StarmapSeeding, RetriesWalkToTheNextSeedAndMoveTheOption)
{
    ASSERT_EQ(NewMap(3, 4), 1);
    // The number in brackets is the attempt, so seeds 4, 5 and 6 report 1, 2 and 3, and the fourth
    // attempt, seed 7, succeeds silently.
    EXPECT_NE(err_.find("Seed 4 failed (1).\n"), std::string::npos) << err_;
    EXPECT_NE(err_.find("Seed 5 failed (2).\n"), std::string::npos);
    EXPECT_NE(err_.find("Seed 6 failed (3).\n"), std::string::npos);
    EXPECT_EQ(err_.find("failed (4)"), std::string::npos);
    EXPECT_EQ(GlobData.sis.gameSeed, 7u);
    EXPECT_EQ(g_optCustomSeed, 7) << "the option moves on with the retries";
    const uint64_t retried = MapHash();

    // The solar systems are seeded from the option; a load puts the game's
    // seed back into the option, and a visited system keeps its planets.
    const uint32_t sol = SeedOfStar(g_plotMap[1].star);
    const uint32_t other = SeedOfStar(&g_starArray[200]);
    // The retries already left the option at 7, the stored game seed, so this assignment changes
    // nothing and the star seeds must stay equal. If the option had stayed at 4, they could differ
    // after a load.
    g_optCustomSeed = static_cast<int32_t>(GlobData.sis.gameSeed);
    EXPECT_EQ(SeedOfStar(g_plotMap[1].star), sol);
    EXPECT_EQ(SeedOfStar(&g_starArray[200]), other);

    // Loading that game makes the same map from its stored seed, without
    // retries and whatever the option says.
    g_optCustomSeed = 16807;
    // The activity also differs from the first run, so an equal hash shows that neither it nor the
    // option changes the loaded map.
    GameActivity = IN_BATTLE;
    testing::internal::CaptureStderr();
    ASSERT_EQ(GenerateStarmap(0), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(MapHash(), retried);
}

TEST_F(StarmapSeeding, ALoadedSeedOutsideTheOptionRangeIsClamped)
{
    g_optSeedType = 3;
    // The columns are the stored seed and the expected one, in 64 bits because 0xFFFFFFFF does not
    // fit a signed 32-bit value. The stored seed is clamped as unsigned: read as -1 it would end
    // at the minimum instead.
    const int64_t expectSeed[][2] = {{0xFFFFFFFFll, MAX_MAP_SEED}, {0, MIN_MAP_SEED}, {2147483647, MAX_MAP_SEED}};
    for (const auto& c : expectSeed) {
        GlobData.sis.gameSeed = static_cast<uint32_t>(c[0]);
        EXPECT_EQ(MapSeed(), c[1]);
    }
    EXPECT_EQ(ClampMapSeed(-5), MIN_MAP_SEED);
    EXPECT_EQ(ClampMapSeed(1234), 1234);
}

TEST_F(StarmapSeeding, TheWorkBudgetEndsSeedingTheSameWayEverywhere)
{
    g_optSeedType = 3;
    GlobData.sis.gameSeed = 1234;
    // Work is counted in steps and not in time, so a seed gives up at the same point on a slow
    // machine as on a fast one.
    g_seedPlotBudgetIdle = 5;
    DefaaultStarmap(g_starArray);
    InitPlot(g_plotMap);
    testing::internal::CaptureStderr();
    SeedStarmap(g_starArray);
    EXPECT_EQ(SeedPlot(g_plotMap, g_starArray), SEED_PLOT_OUT_OF_WORK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("TIME'S UP!  Giving up on seed 1234.\n"), std::string::npos);
    // The step that exceeds the budget is counted too, hence 6 for a budget of 5.
    EXPECT_EQ(SeedPlotWorkUsed(), 6u);
    for (unsigned p = 1; p < NUM_PLOTS; ++p)
        EXPECT_EQ(g_plotMap[p].star, nullptr) << "every placement undone: " << p;

    // A new game whose every seed runs out of work fails cleanly.
    g_seedPlotBudgetIdle = 5;
    ASSERT_EQ(NewMap(3, 1234), 0);
    // A new game makes 100 attempts, so starting from 1234 the last failure reported is seed 1234
    // + 99 = 1333.
    EXPECT_NE(err_.find("Seed 1333 failed (100).\n"), std::string::npos);
    EXPECT_NE(err_.find("Seed Plot Failed.\n"), std::string::npos);
    EXPECT_EQ(g_starGenRng, nullptr);
    EXPECT_EQ(g_optCustomSeed, 1334) << "the option is left on the last seed tried";

    // With the budget back the same seed succeeds.
    g_seedPlotBudgetIdle = oldIdle_;
    EXPECT_EQ(NewMap(3, 1234), 1);
}

TEST_F(StarmapSeeding, PortalsThatFindNoRoomFailInsteadOfDrawingForever)
{
    g_optSeedType = 3;
    GlobData.sis.gameSeed = 1234;
    DefaaultStarmap(g_starArray);
    DefaultPlot(g_plotMap, g_starArray);
    // Sol far outside the map: the first portal can never be 500..1000
    // from it inside the square.
    g_plotMap[1].x = -5000;
    g_plotMap[1].y = -5000;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SeedQuasispace(g_portalMap, g_plotMap, g_starArray));
    testing::internal::GetCapturedStderr();
    // SeedQuasispace was called directly, without GenerateStarmap to release the generator
    // afterwards. The pointer is cleared as well so that no later test uses or deletes the freed
    // one.
    RandomGen_delete(g_starGenRng);
    g_starGenRng = nullptr;
}

TEST_F(StarmapSeeding, PlotFiftyTwoTakesItsColourFromTheSeed)
{
    struct Case {
        int32_t seed;
        bool defaultType;
    };
    // Multiples of 44, and seeds ending in 44, keep the default star.
    // The largest seeds would overflow a signed sum with the colour.
    const Case cases[] = {{88, true}, {144, true}, {2147483644, true}, {1234, false}, {2147483643, false}};
    const StarRecord* def = nullptr;
    for (int i = 0; i < NUM_HYPER_STARS; ++i)
        if (DefaultStarTable()[i].plotId == 52)
            def = &DefaultStarTable()[i];
    ASSERT_NE(def, nullptr);
    g_optSeedType = 3;
    for (const Case& c : cases) {
        GlobData.sis.gameSeed = static_cast<uint32_t>(c.seed);
        for (int color = 0; color < 6; ++color) {
            // A fresh record for each colour, because Plotify overwrites the type that the next
            // result would depend on.
            StarRecord s = {100, 100, MakeStarType(uint8_t(color), DWARF_STAR), 52, 1, 150};
            Plotify(g_starArray, &s);
            if (c.defaultType) {
                EXPECT_EQ(s.type, def->type) << c.seed;
            } else {
                // Seed and colour select one of five results, and colour 1 is never among them.
                // For seed 1234, colour 0 gives k = 4 and so colour 5, while colour 1 gives k = 0
                // and so colour 0.
                const uint32_t k = (uint32_t(c.seed) + uint32_t(color)) % 5;
                EXPECT_EQ(StarColorOf(s.type), k == 0 ? 0u : k + 1) << c.seed << " colour " << color;
            }
        }
    }
}

TEST_F(StarmapSeeding, PlotSixtySevenSwapsItsClusterWithTheFixedOne)
{
    DefaaultStarmap(g_starArray);
    g_optSeedType = 3;
    GlobData.sis.gameSeed = 1234;
    StarRecord* star = &g_starArray[100];
    const uint8_t own = star->clusterName;
    // If the star already had cluster name 113, the swap would change nothing and the counts below
    // would prove nothing.
    ASSERT_NE(own, 113);
    int ownCount = 0, fixedCount = 0;
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        // Star 100 is left out of its own cluster's count because it moves to 113 with the swap.
        // The other stars are counted by name before and after.
        ownCount += (i != 100 && g_starArray[i].clusterName == own);
        fixedCount += g_starArray[i].clusterName == 113;
    }
    // Plotify acts on the plot id in the record, so it has to be set before the call.
    star->plotId = 67;
    Plotify(g_starArray, star);
    EXPECT_EQ(star->clusterName, 113);
    int nowOwn = 0, nowFixed = 0;
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        nowOwn += g_starArray[i].clusterName == own;
        nowFixed += (i != 100 && g_starArray[i].clusterName == 113);
    }
    // The names trade places: the stars that were 113 now carry the old name, and the rest of the
    // old cluster carries 113. Star 100 is again excluded from the 113 count so that both sides
    // compare the same stars.
    EXPECT_EQ(nowOwn, fixedCount);
    EXPECT_EQ(nowFixed, ownCount);
}

}  // namespace

}  // namespace starmap_seeding_test
