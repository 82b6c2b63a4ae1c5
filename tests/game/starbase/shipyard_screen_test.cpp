// The shipyard's cursor over the bays and the crew place, the bay layout of
// each look, and the moves through the lists of ships.
#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/starbase/outfit_screen.h"
#include "game/starbase/shipyard_screen.h"
#include "game/starbase/shipyard_trade.h"

namespace shipyard_screen_test {

namespace {

// Checks how the shipyard screen works out cursor moves, bay rectangles, list steps, crew colours
// and lander places, without starting a game or drawing anything. The functions take their input
// from arguments and from global settings: WindowType picks the look, ResolutionFactor doubles
// coordinates per step, and g_optDosMenus changes how lists page. Tests set these globals case by
// case before each call. The fixture therefore saves all three and puts them back, so that no look
// leaks into another test.
class ShipyardScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWindow_ = WindowType;
        savedFactor_ = ResolutionFactor;
        savedDos_ = g_optDosMenus;
        WindowType = 2;
        ResolutionFactor = 0;
        g_optDosMenus = 0;
    }
    void TearDown() override
    {
        WindowType = savedWindow_;
        ResolutionFactor = savedFactor_;
        g_optDosMenus = savedDos_;
    }
    int savedWindow_ = 0, savedFactor_ = 0, savedDos_ = 0;
};

TEST_F(ShipyardScreen, TheCursorWrapsInItsRowAndPassesTheCrewPlace)
{
    constexpr uint8_t C = SHIPYARD_CREW_PLACE;
    struct Move {
        int window;
        uint8_t from;
        int dx, dy;
        uint8_t to;
    };
    // Look 2 has two rows of six bays and look 1 three rows of four, so a step right from bay 3
    // wraps to 0 only in look 1. Up from the top row or down from the bottom one reaches the crew
    // place, where sideways steps do nothing.
    const Move moves[] = {
        {2, 0, -1, 0, 5},  {2, 5, 1, 0, 0},   {2, 7, 1, 0, 8},  {2, 11, 1, 0, 6},
        {2, 3, 0, 1, 9},   {2, 9, 0, 1, C},   {2, 2, 0, -1, C}, {2, C, 1, 0, C},
        {1, 3, 1, 0, 0},   {1, 9, 0, 1, C},   {1, 1, 0, 1, 5},  {1, 5, 0, -1, 1},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(testing::Message() << "look " << m.window << " from " << int(m.from));
        WindowType = m.window;
        uint8_t column = 0;
        EXPECT_EQ(StepShipyardCursor(m.from, m.dx, m.dy, &column), m.to);
    }
    // Down from the crew place comes back to the column the cursor left.
    WindowType = 2;
    // The step into the crew place writes the column here, and the step out reads it, so one
    // variable must serve both calls. Bay 10 is column 4 of six: down then gives bay 4 in the top
    // row, up gives bay 10.
    uint8_t column = 0;
    uint8_t at = StepShipyardCursor(10, 0, 1, &column);
    ASSERT_EQ(at, C);
    EXPECT_EQ(StepShipyardCursor(at, 0, 1, &column), 4);
    EXPECT_EQ(StepShipyardCursor(at, 0, -1, &column), 10);
}

TEST_F(ShipyardScreen, BaysFollowTheTableOfTheirLook)
{
    struct Case {
        int window, factor, bay;
        int x, y;
    };
    // Positions are those of factor 0 shifted left by the factor: the last row's 524, 352 is 131,
    // 88 times four. In look 1 bay 5 already lies in the second row, in look 2 still in the first.
    const Case cases[] = {
        {2, 0, 0, 0, 88},   {2, 0, 4, 169, 88},  {2, 0, 11, 207, 172},
        {0, 0, 3, 133, 71}, {0, 0, 8, 76, 147},  {1, 0, 5, 60, 108},
        {1, 0, 11, 157, 152}, {2, 2, 3, 524, 352},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.window << " bay " << c.bay);
        WindowType = c.window;
        ResolutionFactor = c.factor;
        const Rect r = GetBayRect(c.bay);
        EXPECT_EQ(r.corner.x, c.x);
        EXPECT_EQ(r.corner.y, c.y);
        EXPECT_EQ(r.extent.width, 34 << c.factor);
        EXPECT_EQ(r.extent.height, 40 << c.factor);
    }
}

TEST_F(ShipyardScreen, ListMovesWrapAtBothEnds)
{
    struct Case {
        int dos;
        int entry, step, count, to;
    };
    // A page step of 5 that overshoots goes to the end it wraps to, not round by the remainder: 3
    // + 5 of 7 gives 0, not 1. With DOS menus, paging back past the start gives the first entry of
    // the last page of five, 5 of 7 or 10 of 12. An empty list stays at 0.
    const Case cases[] = {
        {0, 0, 1, 7, 1},  {0, 6, 1, 7, 0},  {0, 0, -1, 7, 6}, {0, 3, 5, 7, 0},
        {0, 2, -5, 7, 6}, {1, 2, -5, 7, 5}, {1, 2, -5, 12, 10}, {1, 0, -1, 12, 11},
        {0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entry << " " << c.step << " of " << c.count);
        g_optDosMenus = c.dos;
        EXPECT_EQ(StepShipyardList(c.entry, c.step, c.count), c.to);
    }
}

// A stored ship's crew in the info box: green when full, yellow above half,
// red at half or less.
TEST_F(ShipyardScreen, StoredCrewIsColouredByHowFullTheShipIs)
{
    struct Case {
        unsigned crew, maxCrew;
        uint8_t r, g, b;
    };
    // 9 of 18 is exactly half and must already be red; 10 is the first count to be yellow.
    const Case cases[] = {{18, 18, 0, 0xFF, 0}, {10, 18, 0xFF, 0xFF, 0}, {9, 18, 0xFF, 0, 0}, {0, 18, 0xFF, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crew << "/" << c.maxCrew);
        const Color colour = StoredCrewColour(c.crew, c.maxCrew);
        EXPECT_EQ(colour.r, c.r);
        EXPECT_EQ(colour.g, c.g);
        EXPECT_EQ(colour.b, c.b);
    }
}

// The lander bay's ten places: 15 apart from x 24 (11 in the 3DO look) at
// y 67; the DOS look's picture, 21 higher, takes them with it.
TEST_F(ShipyardScreen, TheLanderBayPlacesFollowTheLook)
{
    struct Case {
        int window, factor, place;
        int x, y;
    };
    // Place 9 is at 24 + 9 × 15 = 159. At factor 1 both coordinates double, so place 2 is at (24 +
    // 30) × 2 = 108 and 67 × 2 = 134.
    const Case cases[] = {{2, 0, 0, 24, 67}, {2, 0, 9, 159, 67}, {1, 0, 3, 56, 67},
                          {0, 0, 0, 24, 46}, {0, 0, 9, 159, 46}, {2, 1, 2, 108, 134}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.window << " place " << c.place);
        WindowType = c.window;
        ResolutionFactor = c.factor;
        int x = 0, y = 0;
        LanderBayPlace(c.place, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace

}  // namespace shipyard_screen_test
