#include "game/saves/save_load_screen.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/startup/startup_globals.h"
#include "game/saves/quick_save.h"
#include "game/saves/save_fixture.h"

namespace savetest {
namespace {

TEST(SaveSlotCursorTest, MovesWrapAndPageAsTheListShowsThem)
{
    struct Case {
        uint16_t from;
        SlotMove move;
        bool save;
        int rows;
        uint16_t to;
    } cases[] = {
        {47, SLOT_PAGE_DOWN, false, 5, 50}, {47, SLOT_PAGE_DOWN, true, 5, 49}, {50, SLOT_PAGE_DOWN, false, 5, 0},
        {49, SLOT_PAGE_DOWN, true, 5, 0},   {0, SLOT_PAGE_UP, false, 5, 50},   {0, SLOT_PAGE_UP, true, 5, 49},
        {3, SLOT_PAGE_UP, false, 5, 0},     {12, SLOT_PAGE_UP, false, 2, 10},  {0, SLOT_UP, false, 5, 50},
        {50, SLOT_DOWN, false, 5, 0},       {49, SLOT_DOWN, true, 5, 0},       {20, SLOT_DOWN, true, 5, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveSlotCursor(c.from, c.move, c.save, c.rows), c.to)
            << c.from << " move " << c.move << (c.save ? " save" : " load");
}

int CharCount(const char* text) { return int(std::strlen(text)); }

TEST(FitTextToWidthTest, CutsWithAnEllipsisOrWithout)
{
    char a[32] = "abcdefghij";
    FitTextToWidth(a, sizeof a, 6, false, CharCount);
    EXPECT_STREQ(a, "abc...");
    char b[32] = "abcdefghij";
    FitTextToWidth(b, sizeof b, 6, true, CharCount);
    EXPECT_STREQ(b, "abc");
    char c[32] = "short";
    FitTextToWidth(c, sizeof c, 6, false, CharCount);
    EXPECT_STREQ(c, "short");
    char d[32] = "h\xC3\xA9h\xC3\xA9h\xC3\xA9";  // never cut inside a character
    FitTextToWidth(d, sizeof d, 7, true, CharCount);
    EXPECT_STREQ(d, "h\xC3\xA9h");
}

class SaveSummaryViewTest : public SaveTest {};

TEST_F(SaveSummaryViewTest, QuasispaceSummaryShowsItsLineAndTheCoordinates)
{
    SaveSummary s{};
    s.activity = SUMMARY_QUASISPACE;
    s.sis.logX = 5008 * 16;  // universe x 500.8
    s.sis.logY = (9999 - 1234) * 16;
    char l1[64], l2[64];
    FormatSummaryLocation(s, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l2, "500.8 : 123.4");
    s.activity = ACTIVITY_HYPERSPACE;
    FormatSummaryLocation(s, l1, sizeof l1, l2, sizeof l2);
    EXPECT_STREQ(l2, "500.8 : 123.4");
}

TEST_F(SaveSummaryViewTest, SummaryInOrbitNamesTheStarAndTheWorld)
{
    SaveSummary s{};
    s.activity = SUMMARY_IN_ORBIT;
    const StarRecord& star = g_starArray[40];
    s.sis.logX = star.x * 16;
    s.sis.logY = (9999 - star.y) * 16;
    std::snprintf(s.sis.planetName, sizeof s.sis.planetName, "Quorra IV-b");
    setGameState("QUENDEL_SPACE_SIDE", 2);
    char l1[64], l2[64], expected[64];
    FormatSummaryLocation(s, l1, sizeof l1, l2, sizeof l2);
    FormatStarName(&star, expected, int(sizeof expected));
    EXPECT_STREQ(l1, expected);
    EXPECT_STREQ(l2, "Quorra IV-b");
    EXPECT_EQ(getGameState("QUENDEL_SPACE_SIDE"), 2u);  // put back after the look-up
}

TEST_F(SaveSummaryViewTest, QuickSaveThenQuickLoadBringsTheGameBack)
{
    GlobData.sis.resUnits = 4321;
    GlobData.clock.year = 2163;
    ASSERT_EQ(QuickSave(), 1);
    GlobData.sis.resUnits = 1;
    RequestQuickLoad();
    ASSERT_TRUE(g_quickLoadPending);
    EXPECT_TRUE(ActivityFlagsSet(CHECK_LOAD));
    ASSERT_TRUE(QuickLoad());
    EXPECT_FALSE(g_quickLoadPending);
    EXPECT_EQ(GlobData.sis.resUnits, 4321u);
    EXPECT_EQ(NextActivity.load(), ACTIVITY_HYPERSPACE);
    EXPECT_FALSE(QuickLoad());  // nothing marked any more
}

}  // namespace
}  // namespace savetest
