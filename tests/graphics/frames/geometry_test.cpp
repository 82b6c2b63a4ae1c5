/*
 * Pins down the rectangle, line clipping and word packing arithmetic with small tables of inputs
 * and expected results. Rectangle and line clipping both return a byte of flags, where zero means
 * nothing is left and the output is not compared. The functions work on plain values, so the tests
 * share no state and need no order.
 */
#include "graphics/frames/geometry.h"

#include <gtest/gtest.h>

namespace geometry_test {

namespace {

Rect R(int x, int y, int w, int h) { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }

TEST(IntersectRects, FlagTable)
{
    struct Case {
        const char* name;
        Rect a, b;
        uint8_t flags;
        Rect out;
    };
    // An edge bit is set when that edge of a reaches or passes the same edge of b: 0x01 left, 0x02
    // top, 0x0C right and bottom together. 0x80 means a lies within b, so equal rectangles give
    // 0x80 + 0x0F = 0x8F.
    const Case cases[] = {
        {"strictly inside", R(2, 2, 3, 3), R(0, 0, 10, 10), 0x80, R(2, 2, 3, 3)},
        {"equal", R(1, 1, 5, 5), R(1, 1, 5, 5), 0x8F, R(1, 1, 5, 5)},
        {"sticks out left", R(-2, 2, 5, 3), R(0, 0, 10, 10), 0x01, R(0, 2, 3, 3)},
        {"sticks out right and bottom", R(8, 8, 5, 5), R(0, 0, 10, 10), 0x0C, R(8, 8, 2, 2)},
        {"covers b", R(-1, -1, 20, 20), R(0, 0, 10, 10), 0x0F, R(0, 0, 10, 10)},
        {"shares only an edge", R(0, 0, 5, 5), R(5, 0, 5, 5), 0x00, R(5, 0, 0, 5)},
        {"apart", R(0, 0, 2, 2), R(10, 10, 2, 2), 0x00, R(10, 10, -8, -8)},
    };
    for (const Case& c : cases) {
        Rect out;
        EXPECT_EQ(IntersectRects(&c.a, &c.b, &out), c.flags) << c.name;
        if (c.flags) {
            EXPECT_EQ(out.corner.x, c.out.corner.x) << c.name;
            EXPECT_EQ(out.corner.y, c.out.corner.y) << c.name;
            EXPECT_EQ(out.extent.width, c.out.extent.width) << c.name;
            EXPECT_EQ(out.extent.height, c.out.extent.height) << c.name;
        }
    }
}

TEST(IntersectRects, OutMayAliasAnInput)
{
    Rect a = R(-2, -2, 6, 6);
    const Rect b = R(0, 0, 10, 10);
    // The result may overwrite its own input. Here a spans -2 to 4 and is cut to 0 to 4, hence
    // width 4.
    EXPECT_EQ(IntersectRects(&a, &b, &a), 0x03);
    EXPECT_EQ(a.corner.x, 0);
    EXPECT_EQ(a.extent.width, 4);
}

TEST(UnionRects, SmallestHoldingBoth)
{
    const Rect a = R(2, 3, 4, 4), b = R(-1, 5, 2, 10);
    Rect out;
    UnionRects(&a, &b, &out);
    EXPECT_EQ(out.corner.x, -1);
    EXPECT_EQ(out.corner.y, 3);
    // The right edge is the larger of 2 + 4 and -1 + 2, so the width is 6 - (-1) = 7; the height
    // is 15 - 3 = 12.
    EXPECT_EQ(out.extent.width, 7);
    EXPECT_EQ(out.extent.height, 12);
}

TEST(ClipLine, ResultsAndEnds)
{
    const ClipRect32 rect{0, 0, 10, 10};
    struct Case {
        const char* name;
        int16_t x1, y1, x2, y2;
        uint8_t result;
        int16_t cx1, cy1, cx2, cy2;
    };
    // The far edges are exclusive, so a cut at 10 ends on 9. The bits name the sides that cut the
    // line, and a line given right to left can come back with its ends swapped.
    const Case cases[] = {
        {"inside", 1, 1, 8, 4, 0x80, 1, 1, 8, 4},
        {"cut left", -5, 3, 5, 3, 0x01, 0, 3, 5, 3},
        {"cut right, ends swapped", 15, 2, 3, 2, 0x04, 3, 2, 9, 2},
        {"above", 0, -5, 9, -1, 0x00, 0, 0, 0, 0},
        {"through", -3, -3, 12, 12, 0x01 | 0x02 | 0x04 | 0x08, 0, 0, 9, 9},
    };
    for (const Case& c : cases) {
        LineClipRecord line{c.x1, c.y1, c.x2, c.y2, 0, 0, 0, 0, 0};
        EXPECT_EQ(ClipLine(&rect, &line), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(line.x1, c.cx1) << c.name;
            EXPECT_EQ(line.y1, c.cy1) << c.name;
            EXPECT_EQ(line.x2, c.cx2) << c.name;
            EXPECT_EQ(line.y2, c.cy2) << c.name;
        }
    }
}

TEST(DrawModePacking, KindLowByteFactorHighHalf)
{
    EXPECT_EQ(DrawModeToWord(DRAWMODE_DEFAULT), 0x00FF0000u);
    // The factor is signed: -255 is stored as 0xFF01 in the high half and must come back negative.
    const DrawMode m = DrawModeFromWord(DrawModeToWord(MakeDrawMode(1, -255)));
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(m.factor, -255);
    EXPECT_EQ(ColorToWord(BuildColor(0, 0, 0, 255)), 0xFF000000u);
}

}  // namespace

}  // namespace geometry_test
