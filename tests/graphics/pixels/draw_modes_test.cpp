/*
 * Runs the single-pixel renderers on 1x1 surfaces and compares the written pixel with values
 * worked out by hand, then checks which renderer CanvasRenderPixelFunc returns for a kind of
 * surface. The formula cases reach the renderers through RenderPixelTable, so they pin the table's
 * order as well as the arithmetic. Pixels are read back raw, because these surfaces have no alpha
 * mask and SDL would report every one of them as opaque.
 */
#include "graphics/pixels/draw_modes.h"

#include <gtest/gtest.h>

#include "graphics/test_support.h"

namespace draw_modes_test {

namespace {

using gfxtest::At;
using gfxtest::NewCanvas;
using gfxtest::Put;
using gfxtest::Str;

// One row of the formula table; kind is the index into RenderPixelTable.
struct ModeCase {
    const char* name;
    int kind;
    int factor;
    Color dest;    // pixel already in the 1x1 canvas
    Color colour;  // the colour drawn
    Color expect;  // alpha is the written pixel's alpha field
};

// Each case renders one pixel of a 1x1 canvas without alpha mask.
TEST(RenderPixel, FormulaTable)
{
    // Results are cut to whole numbers, not rounded: alpha half way gives 255 * 128 / 256 = 127.
    // Overlay changes formula at a destination of 128: below it 2 * 127 * 200 / 256 = 198, from it
    // on 255 - 2 * 127 * 55 / 256 = 201. Linear burn gives 200 + 100 - 255 = 45 and stops at 0.
    const ModeCase cases[] = {
        {"replace writes the value", 0, 0, {1, 2, 3, 0}, {9, 8, 7, 0}, {9, 8, 7, 0}},
        {"additive full clamps", 1, 255, {200, 100, 0, 0}, {100, 100, 100, 0}, {255, 200, 100, 0}},
        {"additive negative darkens", 1, -255, {100, 100, 100, 0}, {50, 200, 0, 0}, {50, 0, 100, 0}},
        {"additive half", 1, 128, {10, 10, 10, 0}, {100, 100, 100, 0}, {60, 60, 60, 0}},
        {"alpha factor 0 clears alpha only", 2, 0, {10, 20, 30, 0}, {200, 200, 200, 0}, {10, 20, 30, 0}},
        {"alpha half way", 2, 128, {0, 0, 0, 0}, {255, 100, 0, 0}, {127, 50, 0, 0}},
        {"multiply", 3, 0, {255, 128, 0, 0}, {128, 128, 255, 0}, {127, 64, 0, 0}},
        {"overlay below 128", 4, 255, {127, 127, 127, 0}, {200, 200, 200, 0}, {198, 198, 198, 0}},
        {"overlay at 128", 4, 255, {128, 128, 128, 0}, {200, 200, 200, 0}, {201, 201, 201, 0}},
        {"overlay half strength", 4, 128, {127, 0, 0, 0}, {200, 0, 0, 0}, {162, 0, 0, 0}},
        {"screen", 5, 0, {0, 128, 255, 0}, {128, 128, 0, 0}, {129, 192, 255, 0}},
        {"grey overlay ignores colour", 6, 128, {100, 100, 100, 0}, {255, 0, 0, 0}, {99, 99, 99, 0}},
        {"linear burn", 7, 255, {200, 100, 0, 0}, {100, 100, 255, 0}, {45, 0, 0, 0}},
        {"linear burn half", 7, 128, {200, 0, 0, 0}, {100, 0, 0, 0}, {122, 0, 0, 0}},
        {"green negative black", 8, 255, {50, 50, 50, 0}, {0, 0, 0, 0}, {0, 119, 0, 0}},
        {"green negative white", 8, 255, {50, 50, 50, 0}, {255, 255, 255, 0}, {0, 0, 0, 0}},
        {"green negative half", 8, 128, {100, 100, 100, 0}, {0, 0, 0, 0}, {50, 109, 50, 0}},
        {"desaturate red", 9, 255, {255, 0, 0, 0}, {0, 0, 0, 0}, {76, 75, 75, 0}},
    };
    for (const ModeCase& c : cases) {
        SDL_Surface* s = NewCanvas(1, 1, false);
        Put(s, 0, 0, c.dest);
        // Without an alpha mask SDL_MapRGB leaves the low byte 0, which is why the table expects
        // an alpha of 0 throughout.
        const uint32_t colour = SDL_MapRGB(s->format, c.colour.r, c.colour.g, c.colour.b);
        SDL_LockSurface(s);
        RenderPixelTable[c.kind](s, 0, 0, colour, c.factor);
        SDL_UnlockSurface(s);
        const uint32_t raw = gfxtest::Raw(s, 0, 0);
        Color got;
        // The test canvas keeps red in the highest byte and the spare byte lowest.
        got.r = uint8_t(raw >> 24);
        got.g = uint8_t(raw >> 16);
        got.b = uint8_t(raw >> 8);
        got.a = uint8_t(raw);
        EXPECT_EQ(Str(got), Str(c.expect)) << c.name;
        SDL_FreeSurface(s);
    }
}

TEST(RenderPixel, FullFactorAlphaWritesTheValueWithItsAlphaField)
{
    SDL_Surface* s = NewCanvas(1, 1, false);
    SDL_LockSurface(s);
    // At factor 255 nothing is blended: the value is stored whole, so even the 0x44 in the unused
    // low byte survives.
    RenderPixel_Alpha(s, 0, 0, 0x11223344u, 255);
    SDL_UnlockSurface(s);
    EXPECT_EQ(gfxtest::Raw(s, 0, 0), 0x11223344u);
    SDL_FreeSurface(s);
}

TEST(CanvasRenderPixelFunc, Selection)
{
    SDL_Surface* plain = NewCanvas(1, 1, false);
    SDL_Surface* alpha = NewCanvas(1, 1, true);
    SDL_Surface* paletted = gfxtest::NewPaletted(1, 1);
    // A surface with alpha or a palette gets no additive or replace renderer by default in some
    // pairs: alpha refuses mode 1 but takes mode 0, and paletted refuses mode 0. A last argument
    // of 1 lifts the refusal in the cases below, but not for mode 10, which lies past the ten
    // kinds.
    EXPECT_EQ(CanvasRenderPixelFunc(plain, 1, 0), RenderPixel_Additive);
    EXPECT_EQ(CanvasRenderPixelFunc(alpha, 1, 0), nullptr);
    EXPECT_EQ(CanvasRenderPixelFunc(alpha, 1, 1), RenderPixel_Additive);
    EXPECT_EQ(CanvasRenderPixelFunc(alpha, 0, 0), RenderPixel_Replace);
    EXPECT_EQ(CanvasRenderPixelFunc(paletted, 0, 0), nullptr);
    EXPECT_EQ(CanvasRenderPixelFunc(paletted, 3, 1), RenderPixel_Multiply);
    EXPECT_EQ(CanvasRenderPixelFunc(plain, 10, 1), nullptr);
    SDL_FreeSurface(plain);
    SDL_FreeSurface(alpha);
    SDL_FreeSurface(paletted);
}

}  // namespace

}  // namespace draw_modes_test
