// Ovals in the star map's window: the degenerate forms, culling of what
// misses the window, dotted outlines, the dot frame's margin at factor 2,
// filled rows cut at the edges, and exact outlines of ovals far larger than
// the 16-bit range.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/startup/startup_globals.h"
#include "game/starmap/map_ovals.h"
#include "graphics/drawing/primitive_list.h"

namespace map_ovals_test {

namespace {

// A flattened copy of one queued primitive. Only the member that fits its kind is filled and the
// rest stays zero, so check kind before reading point or line.
struct Drawn {
    uint8_t kind;
    Point point;
    Line line;
};

// Each call of the list operation adds one entry, so the size counts batches (outline steps or
// filled rows), not single primitives.
std::vector<std::vector<Drawn>> g_lists;
std::vector<Line> g_lines;

// Walks the successor links from first to the end marker instead of the array order, and copies
// what it finds so that a test can look at it once the draw call has returned. Kinds without a
// branch here are kept with zero coordinates, which keeps the chain's length right.
void RecordList(const BatchPrimitive* list, uint16_t first, uint32_t)
{
    std::vector<Drawn> out;
    for (uint16_t i = first; i != PRIM_END_OF_LIST; i = GetSuccLink(list[i].links)) {
        Drawn d{list[i].kind, {0, 0}, {}};
        if (d.kind == PRIM_POINT)
            d.point = list[i].shape.point;
        else if (d.kind == PRIM_STAMPFILL)
            d.point = list[i].shape.stamp.origin;
        else if (d.kind == PRIM_LINE)
            d.line = list[i].shape.line;
        out.push_back(d);
    }
    g_lists.push_back(out);
}

void RecordLine(const Line* line, uint8_t) { g_lines.push_back(*line); }

// Swaps the oval code's two draw operations for the recorders above, so the tests read what would
// be drawn without a screen.
class MapOvals : public testing::Test {
protected:
    void SetUp() override
    {
        // Taken before SetFactor overwrites the same globals; the values follow the member order
        // of saved_.
        saved_ = {ResolutionFactor, ScreenWidth, ScreenHeight, WindowType};
        SetFactor(0);
        WindowType = 0;
        g_ovalDrawOps = OvalDrawOps{RecordList, RecordLine};
        g_lists.clear();
        g_lines.clear();
    }
    void TearDown() override
    {
        g_ovalDrawOps = DefaultOvalDrawOps();
        ResolutionFactor = saved_.factor;
        ScreenWidth = saved_.w;
        ScreenHeight = saved_.h;
        WindowType = saved_.type;
    }
    // The screen grows with the factor by shifts: factor 2 gives 1280 by 960.
    static void SetFactor(int f)
    {
        ResolutionFactor = f;
        ScreenWidth = 320 << f;
        ScreenHeight = 240 << f;
    }
    // Joins the batches in drawing order and leaves out entries whose kind is 8 or more, so that
    // coordinate checks run on the remaining primitives only.
    static std::vector<Drawn> Visible()
    {
        std::vector<Drawn> v;
        for (const auto& list : g_lists)
            for (const Drawn& d : list)
                if (d.kind < 8)
                    v.push_back(d);
        return v;
    }
    struct {
        int factor;
        int w, h;
        int type;
    } saved_{};
};

TEST_F(MapOvals, TheWindowIsTheSpaceWindowLessThePanel)
{
    const MapWindow m = GetMapWindow();
    EXPECT_EQ(m.wpx, 243);
    EXPECT_EQ(m.hpx, 227);
    SetFactor(2);
    // At factor 2 wpx is in screen pixels, 243 * 4 = 972, while w keeps the unscaled 243.
    const MapWindow big = GetMapWindow();
    EXPECT_EQ(big.wpx, 972);
    EXPECT_EQ(big.w, 243);
}

TEST_F(MapOvals, ThinRectanglesDrawALine)
{
    struct Case {
        Rect32 r;
        Line line;
    };
    // A line ends at corner plus extent minus one, 10 + 10 - 1 = 19. A zero extent must give a
    // single point, not an end one before the corner.
    const Case cases[] = {
        {{10, 10, 1, 10}, {{10, 10}, {10, 19}}},
        {{10, 10, 10, 1}, {{10, 10}, {19, 10}}},
        {{5, 7, 0, 0}, {{5, 7}, {5, 7}}},  // length 0 at the corner
        {{40000, 7, 1, 3}, {{243, 7}, {243, 9}}},  // a corner beyond 16 bits lands on the edge
    };
    for (const Case& c : cases) {
        // The outline and the filled form must both fall back to the same single line.
        for (int filled = 0; filled < 2; ++filled) {
            g_lines.clear();
            if (filled)
                DrawClippedFilledOval(&c.r);
            else
                DrawClippedOval(&c.r, 0, 0);
            ASSERT_EQ(g_lines.size(), 1u) << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h;
            EXPECT_EQ(g_lines[0].first.x, c.line.first.x);
            EXPECT_EQ(g_lines[0].first.y, c.line.first.y);
            EXPECT_EQ(g_lines[0].second.x, c.line.second.x);
            EXPECT_EQ(g_lines[0].second.y, c.line.second.y);
        }
    }
    EXPECT_TRUE(g_lists.empty());
}

TEST_F(MapOvals, OvalsThatCannotTouchTheWindowDrawNothing)
{
    // Spans x from -100000 to 100243, so the outline passes far outside every edge of the 243 by
    // 227 window.
    const Rect32 around{-100000, -100000, 200243, 200227};  // the window lies inside
    const Rect32 beside{1000, 1000, 50000, 50000};          // right of and below the window
    DrawClippedOval(&around, 0, 0);
    DrawClippedOval(&beside, 0, 0);
    EXPECT_TRUE(g_lists.empty());
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(MapOvals, SpacingDrawsEveryNthStep)
{
    const Rect32 r{50, 50, 41, 31};
    DrawClippedOval(&r, 0, 0);
    const size_t solid = g_lists.size();
    ASSERT_GT(solid, 20u);
    for (const auto& list : g_lists)
        ASSERT_EQ(list.size(), 4u) << "all four quadrants, chained";
    for (int spacing : {1, 6}) {
        g_lists.clear();
        DrawClippedOval(&r, spacing, 0);
        // One step in spacing + 1 is drawn, starting with the first, so the count rounds up: 50
        // solid steps at spacing 6 would give (50 + 6) / 7 = 8.
        EXPECT_EQ(g_lists.size(), (solid + spacing) / (spacing + 1)) << spacing;
        // Spacing 2 and more use the dot frame.
        EXPECT_EQ(g_lists[0][0].kind, spacing >= 2 ? PRIM_STAMPFILL : PRIM_POINT);
    }
    g_lists.clear();
    // The last argument asks for the dot frame even where a spacing of 0 would draw plain points.
    DrawClippedOval(&r, 0, 1);
    EXPECT_EQ(g_lists[0][0].kind, PRIM_STAMPFILL);
}

TEST_F(MapOvals, TheDotFrameReachesFivePixelsIntoTheWindowAtFactorTwo)
{
    EXPECT_FALSE(IsOvalPointVisible(-5, 0));
    // The far edge counts as inside: y 227 passes in a window 227 high, as do 972 and 908 at
    // factor 2.
    EXPECT_TRUE(IsOvalPointVisible(0, 227));
    SetFactor(2);
    EXPECT_TRUE(IsOvalPointVisible(-5, -5));
    EXPECT_FALSE(IsOvalPointVisible(-6, 0));
    EXPECT_TRUE(IsOvalPointVisible(972, 908));
    EXPECT_FALSE(IsOvalPointVisible(973, 0));
}

TEST_F(MapOvals, FilledRowsAreCutAtTheWindowEdges)
{
    const Rect32 r{-50, 50, 400, 40};
    DrawClippedFilledOval(&r);
    const std::vector<Drawn> rows = Visible();
    ASSERT_FALSE(rows.empty());
    // The bounds alone would also hold for rows cut too short; these flags demand that some row
    // ends exactly on each edge.
    bool atLeft = false, atRight = false;
    for (const Drawn& d : rows) {
        ASSERT_EQ(d.kind, PRIM_LINE);
        EXPECT_GE(d.line.first.x, 0);
        EXPECT_LE(d.line.second.x, 243);
        EXPECT_EQ(d.line.first.y, d.line.second.y);
        atLeft = atLeft || d.line.first.x == 0;
        atRight = atRight || d.line.second.x == 243;
    }
    EXPECT_TRUE(atLeft);
    EXPECT_TRUE(atRight);
}

// A sphere at the highest zoom: its rectangle spans far beyond 16 bits. The
// outline stays on the true circle, and only what lies in the window reaches
// the draw queue.
TEST_F(MapOvals, HugeOvalsStayExactAndOnlyTheirVisiblePartIsQueued)
{
    SetFactor(2);
    const int64_t radius = 150000;
    // Puts the top of the circle at (486, 400), in the middle of the 972 pixel wide window. Across
    // the half width of 486 the curve drops by less than a pixel, 486 * 486 / 300000, so the
    // visible arc is nearly flat.
    const int64_t cx = 486, cy = 400 + radius;
    const Rect32 r{int32_t(cx - radius), int32_t(cy - radius), int32_t(2 * radius), int32_t(2 * radius)};
    DrawClippedOval(&r, 0, 1);
    const std::vector<Drawn> points = Visible();
    ASSERT_FALSE(points.empty());
    for (const Drawn& d : points) {
        const double dist = std::hypot(double(d.point.x - cx), double(d.point.y - cy));
        EXPECT_NEAR(dist, double(radius), 2.0) << d.point.x << "," << d.point.y;
    }
    // The window's width in steps, and a little more for the dot margin.
    EXPECT_LE(g_lists.size(), 1100u);

    g_lists.clear();
    DrawClippedFilledOval(&r);
    // The oval is 300000 rows high, but only about 500 lie between its top at y 400 and the
    // window's bottom at 908.
    EXPECT_LE(g_lists.size(), 1000u) << "rows below the window are never queued";
}

TEST_F(MapOvals, CornersBeyondSixteenBitsAreClampedToTheWindow)
{
    struct Case {
        Point32 in, out;
    };
    // Cut to 16 bits, 40000 would turn into -25536 and land on the wrong side; clamping first
    // gives the right edge, 243. 32768 is the first value past the signed range, and (7, 8) shows
    // that inside points stay.
    const Case cases[] = {{{40000, 5}, {243, 5}}, {{-40000, -40000}, {0, 0}}, {{5, 32768}, {5, 227}}, {{7, 8}, {7, 8}}};
    for (const Case& c : cases) {
        Point32 p = c.in;
        ClampOvalCorner(&p);
        EXPECT_EQ(p.x, c.out.x);
        EXPECT_EQ(p.y, c.out.y);
    }
}

TEST_F(MapOvals, TiltedEllipseFillsOnlyInsideTheWindow)
{
    // The fixture sets neither zoom nor view centre, so the test picks a known view itself.
    g_mapZoom = 0;
    g_mapViewCenter = MAP_HOME_CENTER;
    FillTiltedEllipse(2000, 800, Point{5000, 5000}, 0.6, 3.141592653589793 / 180);
    ASSERT_FALSE(g_lines.empty());
    for (const Line& l : g_lines) {
        EXPECT_EQ(l.first.y, l.second.y);
        EXPECT_GE(l.first.y, 0);
        EXPECT_LE(l.first.y, 227);
    }
    const Segment16 outside{-10, 5, -3, 5};
    EXPECT_FALSE(IsSegmentInMapWindow(&outside, 0, 0));
    // The segment still runs from x -10 to -3, left of the window, yet with 1 as the second
    // argument it counts as inside.
    EXPECT_TRUE(IsSegmentInMapWindow(&outside, 1, 0));
}

}  // namespace

}  // namespace map_ovals_test
