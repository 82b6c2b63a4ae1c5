/*
 * Checks which pixels the software drawing routines touch, and in what order. Most tests that draw
 * pass Record as the pixel renderer, so lines, fills and blits leave their points and factors in
 * two global lists and change no pixel; the fixture empties both lists before each test. The clip
 * functions are tested on plain numbers without a surface. The tests from the 24-bit one onward
 * write real pixels and read them back.
 */
#include "graphics/pixels/pixel_draw.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "graphics/pixels/draw_modes.h"
#include "graphics/pixels/pixel_access.h"
#include "graphics/pixels/pixel_clip.h"
#include "graphics/pixels/pixel_mask.h"
#include "graphics/test_support.h"

namespace pixel_draw_test {

namespace {

using gfxtest::NewCanvas;

// Records every call the drawing code makes to the renderer.
std::vector<std::pair<int, int>> g_plots;
// Runs parallel to g_plots: entry i is the factor passed with point i. The drawing callback has no
// user pointer, so the record has to be global.
std::vector<int> g_factors;
void Record(KMX_Canvas*, int x, int y, uint32_t, int factor)
{
    g_plots.emplace_back(x, y);
    g_factors.push_back(factor);
}

class PixelDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_plots.clear();
        g_factors.clear();
        canvas = NewCanvas(20, 20, false);
    }
    void TearDown() override { SDL_FreeSurface(canvas); }
    SDL_Surface* canvas;
};

TEST(CanvasClipLine, Table)
{
    const SDL_Rect clip{0, 0, 20, 20};
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        int result;
        int cx1, cy1, cx2, cy2;
    };
    // The clip spans 0 to 19, both included, which is why the diagonal from -5,-5 to 30,30 ends at
    // 19,19. In rows with result 0 the last four numbers are not read.
    const Case cases[] = {
        {"inside", 1, 2, 3, 4, 1, 1, 2, 3, 4},
        {"above the clip", -5, -3, 25, -1, 0, 0, 0, 0, 0},
        {"from the left", -10, 5, 10, 5, 1, 0, 5, 10, 5},
        {"diagonal both cut", -5, -5, 30, 30, 1, 0, 0, 19, 19},
        {"below and right", 25, 25, 30, 30, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(CanvasClipLine(&x1, &y1, &x2, &y2, &clip), c.result) << c.name;
        if (c.result) {
            EXPECT_EQ(x1, c.cx1) << c.name;
            EXPECT_EQ(y1, c.cy1) << c.name;
            EXPECT_EQ(x2, c.cx2) << c.name;
            EXPECT_EQ(y2, c.cy2) << c.name;
        } else {
            EXPECT_EQ(x1, c.x1) << c.name << " untouched";
        }
    }
}

TEST(CanvasClipRect, CutsOrEmpties)
{
    const SDL_Rect clip{2, 2, 10, 10};
    // The clip covers 2 to 11 on both axes. Columns 0-4 lose two at the left, which leaves 3; rows
    // 5-24 are cut after row 11, which leaves 7.
    SDL_Rect r{0, 5, 5, 20};
    EXPECT_EQ(CanvasClipRect(&r, &clip), 1);
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(r.h, 7);
    SDL_Rect miss{20, 20, 3, 3};
    EXPECT_EQ(CanvasClipRect(&miss, &clip), 0);
    EXPECT_EQ(miss.w, 0);
    EXPECT_EQ(miss.h, 0);
}

TEST(CanvasClipBlitRects, NegativeSourceMovesDestination)
{
    const SDL_Rect clip{0, 0, 100, 100};
    // The source starts three columns too far left. Dropping them moves the destination from 10 to
    // 13 and cuts the width from 10 to 7. The size comes from the source; the destination's own is
    // 0.
    SDL_Rect s{-3, 0, 10, 5}, d{10, 10, 0, 0};
    EXPECT_EQ(CanvasClipBlitRects(&s, &d, &clip), 1);
    EXPECT_EQ(d.x, 13);
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.w, 7);
    // Here the clip does the cutting: 95 + 10 passes 100 by 5, leaving width 5, and the four rows
    // above the top move the source to y = 4 with 6 rows left.
    SDL_Rect s2{0, 0, 10, 10}, d2{95, -4, 0, 0};
    EXPECT_EQ(CanvasClipBlitRects(&s2, &d2, &clip), 1);
    EXPECT_EQ(s2.w, 5);
    EXPECT_EQ(s2.y, 4);
    EXPECT_EQ(s2.h, 6);
    EXPECT_EQ(d2.y, 0);
}

TEST_F(PixelDrawTest, LineAboveClipIsNotDrawn)
{
    SDL_Rect clip{0, 5, 20, 10};
    SDL_SetClipRect(canvas, &clip);
    CanvasDrawLine(0, 0, 19, 3, 0, Record, 0, canvas);
    EXPECT_TRUE(g_plots.empty());
}

TEST_F(PixelDrawTest, LineStartsAtTheClipEdge)
{
    CanvasDrawLine(-10, 5, 10, 5, 0, Record, 0, canvas);
    ASSERT_EQ(g_plots.size(), 11u);
    EXPECT_EQ(g_plots.front(), std::make_pair(0, 5));
    EXPECT_EQ(g_plots.back(), std::make_pair(10, 5));
}

TEST_F(PixelDrawTest, OnePointLinePlotsOnePixel)
{
    CanvasDrawLine(4, 4, 4, 4, 0, Record, 7, canvas);
    ASSERT_EQ(g_plots.size(), 1u);
    EXPECT_EQ(g_factors[0], 7);
}

TEST_F(PixelDrawTest, BresenhamPoints)
{
    CanvasDrawLine(0, 0, 4, 2, 0, Record, 0, canvas);
    // The exact heights are 0, 0.5, 1, 1.5 and 2. A half goes to the next row, so x = 1 gives y =
    // 1 and x = 3 gives y = 2.
    const std::vector<std::pair<int, int>> want = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
    EXPECT_EQ(g_plots, want);
}

TEST_F(PixelDrawTest, ThickLineDrawsASquarePerPoint)
{
    CanvasDrawThickLine(0, 0, 4, 2, 0, Record, 0, canvas, 3);
    EXPECT_EQ(g_plots.size(), 5u * 9u);
    std::set<std::pair<int, int>> corners;
    // Each line point yields nine plots in a row, so every ninth entry is the first of a square
    // and must be a point of the thin line. Pixels shared by overlapping squares are plotted
    // again, hence the full 45.
    for (size_t i = 0; i < g_plots.size(); i += 9)
        corners.insert(g_plots[i]);
    EXPECT_EQ(corners, (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
}

TEST_F(PixelDrawTest, FillRectIsClipped)
{
    CanvasFillRect(18, -1, 5, 3, 0, Record, 0, canvas);
    EXPECT_EQ(g_plots.size(), 4u);  // columns 18-19, rows 0-1
}

TEST_F(PixelDrawTest, BlitSkipsOnlyZeroAlphaAndPassesPixelAlpha)
{
    SDL_Surface* src = NewCanvas(3, 1, true);
    gfxtest::Put(src, 0, 0, BuildColor(255, 0, 0, 0));
    gfxtest::Put(src, 1, 0, BuildColor(255, 0, 0, 1));
    gfxtest::Put(src, 2, 0, BuildColor(255, 0, 0, 200));
    SDL_LockSurface(src);
    // With this factor constant the blit passes each pixel's own alpha. The pixel with alpha 0 is
    // skipped, so the first plot is source column 1, at 5 + 1 = 6.
    CanvasBlitPixels(src, SDL_Rect{0, 0, 3, 1}, Record, DRAWMODE_FACTOR_PIXEL_ALPHA, canvas, SDL_Rect{5, 5, 0, 0});
    SDL_UnlockSurface(src);
    ASSERT_EQ(g_plots.size(), 2u);
    EXPECT_EQ(g_plots[0], std::make_pair(6, 5));
    EXPECT_EQ(g_factors[0], 1);
    EXPECT_EQ(g_factors[1], 200);
    SDL_FreeSurface(src);
}

TEST_F(PixelDrawTest, BlitSkipsTheColourKey)
{
    SDL_Surface* src = NewCanvas(2, 1, false);
    gfxtest::Put(src, 0, 0, BuildColor(0, 0, 0, 255));
    gfxtest::Put(src, 1, 0, BuildColor(9, 9, 9, 255));
    // The key is a pixel value in the surface's own format, hence SDL_MapRGB. Black at column 0
    // matches it.
    SDL_SetColorKey(src, SDL_TRUE, SDL_MapRGB(src->format, 0, 0, 0));
    CanvasBlitPixels(src, SDL_Rect{0, 0, 2, 1}, Record, 255, canvas, SDL_Rect{0, 0, 0, 0});
    ASSERT_EQ(g_plots.size(), 1u);
    EXPECT_EQ(g_plots[0], std::make_pair(1, 0));
    SDL_FreeSurface(src);
}

TEST(CanvasPixels, TwentyFourBitWriterSplitsWordAndByte)
{
    SDL_Surface* s = SDL_CreateRGBSurface(0, 2, 1, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    CanvasPutPixel24(s, 1, 0, 0xABCDEF);
    EXPECT_EQ(CanvasGetPixel24(s, 1, 0), 0xABCDEFu);
    // Three bytes per pixel put column 1 at offset 3. The lowest byte comes first, so 0xABCDEF is
    // stored as EF, CD, AB.
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + 3;
    EXPECT_EQ(p[0], 0xEF);
    EXPECT_EQ(p[2], 0xAB);
    EXPECT_EQ(CanvasGetPixelFunc(s), CanvasGetPixel24);
    SDL_FreeSurface(s);
}

TEST(CanvasMask, FillMaskKeepsAlpha)
{
    SDL_Surface* t = NewCanvas(2, 1, true);
    gfxtest::Put(t, 0, 0, BuildColor(10, 10, 10, 0));
    gfxtest::Put(t, 1, 0, BuildColor(10, 10, 10, 77));
    const uint8_t rgb[3] = {200, 0, 0};
    SDL_LockSurface(t);
    // The colour goes only where the target's alpha is not 0, and that alpha stays: 10,10,10,77
    // becomes 200,0,0,77.
    CanvasFillMask(t, RenderPixel_Replace, 255, rgb);
    SDL_UnlockSurface(t);
    EXPECT_EQ(gfxtest::Str(gfxtest::At(t, 0, 0)), gfxtest::Str(BuildColor(10, 10, 10, 0)));
    EXPECT_EQ(gfxtest::Str(gfxtest::At(t, 1, 0)), gfxtest::Str(BuildColor(200, 0, 0, 77)));
    SDL_FreeSurface(t);
}

}  // namespace

namespace {

// The same picture in two pixel layouts blits to the same result in every
// kind: the direct path for matching layouts agrees with SDL's conversion.
TEST(CanvasBlitPixels, LayoutDoesNotChangeTheResult)
{
    SDL_Surface* same = gfxtest::NewCanvas(4, 1, true);
    SDL_Surface* other = SDL_CreateRGBSurface(0, 4, 1, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    const Color px[4] = {BuildColor(255, 0, 0, 255), BuildColor(10, 200, 30, 128), BuildColor(1, 2, 3, 0),
                         BuildColor(90, 90, 250, 1)};
    for (int i = 0; i < 4; ++i) {
        gfxtest::Put(same, i, 0, px[i]);
        gfxtest::Put(other, i, 0, px[i]);
    }
    for (int kind = 0; kind < 10; ++kind) {
        for (int factor : {255, 100, DRAWMODE_FACTOR_PIXEL_ALPHA}) {
            // Each round needs new destinations, since a kind that blends would otherwise build on
            // the previous result. Both have NewCanvas's layout, so their raw values can be
            // compared.
            SDL_Surface* a = gfxtest::NewCanvas(4, 1, false);
            SDL_Surface* b = gfxtest::NewCanvas(4, 1, false);
            gfxtest::Fill(a, BuildColor(60, 70, 80, 255));
            gfxtest::Fill(b, BuildColor(60, 70, 80, 255));
            CanvasBlitPixels(same, SDL_Rect{0, 0, 4, 1}, RenderPixelTable[kind], factor, a, SDL_Rect{0, 0, 0, 0});
            CanvasBlitPixels(other, SDL_Rect{0, 0, 4, 1}, RenderPixelTable[kind], factor, b, SDL_Rect{0, 0, 0, 0});
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(gfxtest::Raw(a, i, 0), gfxtest::Raw(b, i, 0)) << "kind " << kind << " factor " << factor;
            SDL_FreeSurface(a);
            SDL_FreeSurface(b);
        }
    }
    SDL_FreeSurface(same);
    SDL_FreeSurface(other);
}

}  // namespace

}  // namespace pixel_draw_test
