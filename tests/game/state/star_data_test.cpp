// The default star map against its telling rows, and the star look-ups.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/lua_state_fixture.h"
#include "game/state/star_data.h"

namespace star_data_test {

namespace {

// Gives each test the default stars, plots and portals on top of the base fixture's Lua state.
// Tests edit these global arrays directly, so the rebuild keeps one test's changes from reaching
// the next.
class StarData : public gametest::LuaStateTest {
protected:
    void SetUp() override
    {
        gametest::LuaStateTest::SetUp();
        DefaaultStarmap(g_starArray);
        // The plot map points into g_starArray, so the stars must be in place before the plots are
        // bound to them.
        DefaultPlot(g_plotMap, g_starArray);
        DefaultQuasispace(g_portalMap);
    }
    const StarRecord* PlotStar(int plot) { return g_plotMap[plot].star; }
};

TEST_F(StarData, DefaultMapCountsAndTellingRows)
{
    int colors[6] = {}, sizes[3] = {};
    std::set<int> plots;
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        const StarRecord& s = g_starArray[i];
        // The low three bits are set in the type of every hyperspace star, while the end markers
        // checked below have type 0.
        ASSERT_EQ(s.type & 7, 7);
        ++colors[StarColorOf(s.type)];
        ++sizes[StarSizeOf(s.type)];
        if (s.plotId) {
            // insert() reports false for a number already in the set, so a plot bound to two stars
            // fails here.
            EXPECT_TRUE(plots.insert(s.plotId).second) << "plot " << int(s.plotId) << " twice";
            if (StarSizeOf(s.type) == SUPER_GIANT_STAR) {
                EXPECT_GE(s.plotId, 7);
                EXPECT_LE(s.plotId, 15);
            }
        }
        if (i > 0) {
            EXPECT_LE(g_starArray[i - 1].y, s.y);
        }
        EXPECT_TRUE(s.x >= 0 && s.x <= 9999 && s.y >= 0 && s.y <= 9999);
    }
    // Each star adds one to a colour and one to a size, so both lists sum to 502: 85 + 102 + 102 +
    // 105 + 53 + 55 and 469 + 24 + 9.
    EXPECT_EQ(std::vector<int>(colors, colors + 6), (std::vector<int>{85, 102, 102, 105, 53, 55}));
    EXPECT_EQ(std::vector<int>(sizes, sizes + 3), (std::vector<int>{469, 24, 9}));
    // Together these three checks leave no gap: 69 distinct numbers between 1 and 69 mean that
    // each of those plots has exactly one star.
    EXPECT_EQ(plots.size(), 69u);
    EXPECT_EQ(*plots.begin(), 1);
    EXPECT_EQ(*plots.rbegin(), 69);

    struct Row {
        int plot;
        int16_t x, y;
        uint8_t color, size;
        int prefix, cluster;  // -1: not bound
    };
    const Row rows[] = {
        {1, 1752, 1450, YELLOW_BODY, DWARF_STAR, 0, 129},
        {67, 9000, 3250, RED_BODY, DWARF_STAR, 0, 113},
        {5, 2416, 3687, ORANGE_BODY, GIANT_STAR, -1, -1},
    };
    for (const Row& r : rows) {
        const StarRecord* s = PlotStar(r.plot);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->x, r.x);
        EXPECT_EQ(s->y, r.y);
        EXPECT_EQ(StarColorOf(s->type), r.color);
        EXPECT_EQ(StarSizeOf(s->type), r.size);
        if (r.prefix >= 0) {
            EXPECT_EQ(s->namePrefix, r.prefix);
        }
        if (r.cluster >= 0) {
            EXPECT_EQ(s->clusterName, r.cluster);
        }
    }
    for (int i : {NUM_HYPER_STARS, NUM_STAR_RECORDS - 1}) {
        EXPECT_EQ(g_starArray[i].x, SENTINEL_COORD);
        EXPECT_EQ(g_starArray[i].y, SENTINEL_COORD);
        EXPECT_EQ(g_starArray[i].type, 0);
    }
}

TEST_F(StarData, QuasispaceStarsAndPortals)
{
    const int16_t quasi[16][2] = {{4760, 4580}, {5020, 4600}, {4680, 4640}, {5160, 4660}, {5060, 4740},
                                  {4580, 4920}, {4920, 4920}, {4760, 4960}, {4480, 5040}, {4660, 5140},
                                  {5200, 5140}, {5300, 5280}, {5440, 5320}, {4880, 5380}, {5200, 5400},
                                  {6134, 5900}};
    for (int i = 0; i < 16; ++i) {
        const StarRecord& s = g_starArray[QUASI_STAR_BASE + i];
        EXPECT_EQ(s.x, quasi[i][0]);
        EXPECT_EQ(s.y, quasi[i][1]);
        EXPECT_EQ(StarColorOf(s.type), i == 15 ? YELLOW_BODY : WHITE_BODY);
        EXPECT_EQ(s.clusterName, 133 + i);
        EXPECT_EQ(s.plotId, 0);
        // Portal i and quasispace star i belong together by index, so both tables must hold the
        // same point.
        EXPECT_EQ(g_portalMap[i].quasiX, quasi[i][0]);
        EXPECT_EQ(g_portalMap[i].quasiY, quasi[i][1]);
    }
    EXPECT_EQ(g_portalMap[0].hyperX, 4091);
    EXPECT_EQ(g_portalMap[14].hyperY, 6213);
    EXPECT_EQ(g_portalMap[15].hyperX, 0);
    for (int i = 0; i < 15; ++i) {
        ASSERT_NE(g_portalMap[i].nearStar, nullptr);
        EXPECT_NE(g_portalMap[i].nearStar->namePrefix, 0);
    }
    EXPECT_EQ(g_plotMap[0].x, 438);
    // Plot 0 is bound to the last record, an end marker, so its star pointer is not null although
    // no real star stands there.
    EXPECT_EQ(g_plotMap[0].star, &g_starArray[NUM_STAR_RECORDS - 1]);
}

TEST_F(StarData, FindNextStarInAreaExactAndIterated)
{
    const StarRecord* sol = PlotStar(1);
    Point at{sol->x, sol->y};
    // Null starts the search at the first star, and radii of 0 accept only that very point: one
    // unit off in x finds nothing.
    EXPECT_EQ(FindNextStarInArea(nullptr, &at, 0, 0), sol);
    Point off{static_cast<int16_t>(sol->x + 1), sol->y};
    EXPECT_EQ(FindNextStarInArea(nullptr, &off, 0, 0), nullptr);

    Point centre{5000, 5000};
    std::vector<const StarRecord*> expected;
    for (int i = 0; i < NUM_HYPER_STARS; ++i) {
        const StarRecord& s = g_starArray[i];
        // A plain filter gives the expected result: up to 800 away in x and 600 in y, edges
        // included. The vectors compare element by element, so the search must also return the
        // stars in array order.
        if (std::abs(s.x - 5000) <= 800 && std::abs(s.y - 5000) <= 600)
            expected.push_back(&s);
    }
    ASSERT_FALSE(expected.empty());
    std::vector<const StarRecord*> got;
    // Passing in the star just found resumes the scan after it, and null ends the loop.
    for (StarRecord* s = FindNextStarInArea(nullptr, &centre, 800, 600); s; s = FindNextStarInArea(s, &centre, 800, 600))
        got.push_back(s);
    EXPECT_EQ(got, expected);
    Point everywhere{5000, 5000};
    EXPECT_EQ(FindNextStarInArea(&g_starArray[NUM_HYPER_STARS - 1], &everywhere, 9999, 9999), nullptr);
}

// An area at or past the end marker's height (a place read from a file)
// ends the scan at the side's last star: the marker after it, and the other
// side's stars after that, are never found.
TEST_F(StarData, AreaAtTheEndMarkersHeightFindsNothingPastTheLastStar)
{
    struct Case {
        uint32_t side;
        int marker;  // the record after the side's last star
        int16_t y;
        int16_t xRadius;
    } cases[] = {
        {0, NUM_HYPER_STARS, 19999, 0},  {0, NUM_HYPER_STARS, 32767, 0},  {0, NUM_HYPER_STARS, 19999, 9999},
        {2, NUM_STAR_RECORDS - 1, 19999, 0}, {2, NUM_STAR_RECORDS - 1, 32767, 0},
        {2, NUM_STAR_RECORDS - 1, 19999, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " y " << c.y << " radius " << c.xRadius);
        setGameState("QUENDEL_SPACE_SIDE", c.side);
        // The marker stands where the area looks: a scan past the last star
        // would find it.
        g_starArray[c.marker].x = 5000;
        g_starArray[c.marker].y = c.y;
        Point at{5000, c.y};
        // The marker sits exactly at the area's centre, so even a radius of 0 would match it if
        // the scan went one record too far.
        EXPECT_EQ(FindNextStarInArea(nullptr, &at, c.xRadius, 0), nullptr);
    }
    setGameState("QUENDEL_SPACE_SIDE", 0);
    DefaaultStarmap(g_starArray);
}

TEST_F(StarData, QuasispaceSearchUsesOnlyTheSixteenStars)
{
    // Side 2 moves the search to the quasispace records, 503 to 518; side 0 covers records 0 to
    // 501.
    setGameState("QUENDEL_SPACE_SIDE", 2);
    Point home{6134, 5900};
    EXPECT_EQ(FindNextStarInArea(nullptr, &home, 10, 10), &g_starArray[518]);
    Point sol{PlotStar(1)->x, PlotStar(1)->y};
    // Sol's point (1752, 1450) holds no quasispace star, so a hit would mean that hyperspace
    // records were searched.
    EXPECT_EQ(FindNextStarInArea(nullptr, &sol, 0, 0), nullptr);
    EXPECT_EQ(FindNextStarInArea(&g_starArray[518], &home, 9999, 9999), nullptr);
}

TEST_F(StarData, FindNearestStar)
{
    StarRecord stars[NUM_STAR_RECORDS] = {};
    // The filler stars lie far off, so stars 3, 4 and 5 decide the result. Each is 100 units from
    // (200, 200) in both x and y, a squared distance of 20000.
    for (int i = 0; i < NUM_HYPER_STARS; ++i)
        stars[i] = StarRecord{9000, 9000, 7, 0, 0, 0};
    stars[3] = {100, 100, 7, 0, 0, 0};
    stars[4] = {300, 100, 7, 0, 2, 0};
    stars[5] = {100, 300, 7, 0, 0, 0};
    // Equidistant from stars 3 and 4... and 5: the lowest index wins.
    EXPECT_EQ(FindNearestStar(stars, PackUniversePoint(200, 200), false), &stars[3]);
    // With true, a star needs a name prefix to count, and star 4 alone has one.
    EXPECT_EQ(FindNearestStar(stars, PackUniversePoint(200, 200), true), &stars[4]);
    stars[4].namePrefix = 0;
    // When no star has a prefix, the result is the first record and not null.
    EXPECT_EQ(FindNearestStar(stars, PackUniversePoint(200, 200), true), &stars[0]);
    EXPECT_EQ(FindNearestStar(stars, PackUniversePoint(-1, 5), false), nullptr);
    EXPECT_EQ(FindNearestStar(stars, PackUniversePoint(5, -1), false), nullptr);
    EXPECT_EQ(FindNearestStar(nullptr, PackUniversePoint(5, 5), false), nullptr);
}

TEST_F(StarData, PlotNames)
{
    struct Case {
        const char* name;
        int id;
    };
    // Names must match in case and spacing. A name that is not found gives 71, since 0 is a plot
    // of its own.
    for (Case c : {Case{"sol", 1}, Case{"sorvane 8", 15}, Case{"quendel", 0}, Case{"excavation site", 69},
                   Case{"Sol", 71}, Case{"sorvane8", 71}, Case{"", 71}})
        EXPECT_EQ(PlotIdByName(c.name), c.id) << c.name;
    struct Msg {
        int id;
        const char* text;
    };
    char buf[64];
    for (Msg m : {Msg{0, "QUENDEL_DEFINED"}, Msg{7, "SORVANE0_DEFINED"}, Msg{23, "AQUA_HELIX_DEFINED"},
                  Msg{41, "BROGM_DEFINED"}, Msg{4, "START_COLONY_DEFINED"}, Msg{54, "WEZZET_TRAP_DEFINED"}}) {
        PlotMessageName(static_cast<uint8_t>(m.id), buf, sizeof buf);
        EXPECT_STREQ(buf, m.text);
    }
}

TEST_F(StarData, FormatStarNameUsesPrefixAndCluster)
{
    // A table of 400 strings "s0".."s399".
    std::string text;
    // Each string spells its own index, so a formatted name shows which entries were looked up.
    for (int i = 0; i < 400; ++i)
        text += "#(s" + std::to_string(i) + ")\ns" + std::to_string(i) + "\n";
    dir.write("kelvast.txt", text);
    Res_define("text.kelvast", "STRTAB:kelvast.txt");
    GameStrings = StringTable_firstEntry(LoadStringTableResource("text.kelvast"));
    ASSERT_NE(GameStrings, nullptr);
    char buf[128];
    StarRecord s{0, 0, 7, 0, 3, 120};
    // Prefix 3 picks string 393 and cluster 120 picks string 120. The result is 5 with or without
    // the prefix, so it is not the length of the whole text, which drops from 9 to 4 characters.
    EXPECT_EQ(FormatStarName(&s, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "s393 s120");
    s.namePrefix = 0;
    EXPECT_EQ(FormatStarName(&s, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "s120");
    // A buffer too small for the name gets as much as fits.
    s.namePrefix = 3;
    char small[6];
    // The filler makes a missing terminator show: "s393 " takes five bytes and the terminator the
    // sixth.
    std::memset(small, 'x', sizeof small);
    FormatStarName(&s, small, sizeof small);
    EXPECT_STREQ(small, "s393 ");
    // GameStrings is the table's first entry, so the table is fetched back from it to be
    // destroyed. Setting it to null avoids a dangling pointer and prepares the check without
    // strings.
    StringTable_destroy(StrEntry_table(GameStrings));
    GameStrings = nullptr;
    EXPECT_EQ(FormatStarName(&s, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

}  // namespace

}  // namespace star_data_test
