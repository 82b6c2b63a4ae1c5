/*
 * Checks the size calculation, rotation and zooming of SDL surfaces by drawing into small targets
 * and reading single pixels back. The size helpers come first because a caller of the drawing
 * functions uses them to allocate a target that is large enough. The rotation tests pre-fill the
 * target with a known value, so they can tell a pixel that was written from one that was left
 * alone. Each test frees its own surfaces, including those that the zoom functions return.
 */
#include "graphics/canvas/rotozoom.h"

#include <gtest/gtest.h>

#include "graphics/test_support.h"

namespace rotozoom_test {

namespace {

using gfxtest::NewCanvas;
using gfxtest::Raw;

TEST(RotatedSize, Table)
{
    struct Case {
        int w, h;
        double angle, zoom;
        int ew, eh;
    };
    // The expected sizes fit twice the ceiling of half the turned extent, with a half of at least
    // 1. For 64x32 at 45 degrees, 96 * 0.7071 / 2 = 33.94 rounds up to 34 and gives 68. An empty
    // picture still yields 2x2.
    const Case cases[] = {
        {64, 32, 0, 1, 64, 32}, {64, 32, 45, 1, 68, 68}, {1, 1, 45, 1, 2, 2}, {10, 10, 0, 2, 20, 20}, {0, 0, 30, 1, 2, 2},
        // The ceilings see the sums before any rounding to a double: the
        // cosine of a quarter turn (about 6e-17) still counts.
        {2, 32, 90, 1, 34, 4}, {4, 4, 90, 1, 6, 6},
    };
    for (const Case& c : cases) {
        int w, h;
        GetRotatedSize(c.w, c.h, c.angle, c.zoom, &w, &h);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " at " << c.angle;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " at " << c.angle;
    }
}

TEST(ZoomedSize, FloorsTheZoom)
{
    int w, h;
    // A zoom of zero or below still has to give a size of at least 1x1.
    GetZoomedSize(10, 10, 0, -3, &w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    // Fractions are cut off, not rounded: 7 * 0.5 = 3.5 gives 3.
    GetZoomedSize(10, 7, 1.5, 0.5, &w, &h);
    EXPECT_EQ(w, 15);
    EXPECT_EQ(h, 3);
}

TEST(RotateSurfaceInto, TinyAngleIsAPlainBlit)
{
    SDL_Surface* src = NewCanvas(3, 3, false);
    gfxtest::Put(src, 2, 0, BuildColor(1, 2, 3, 255));
    SDL_Surface* dst = NewCanvas(3, 3, false);
    EXPECT_EQ(RotateSurfaceInto(src, dst, 0.0005, 0), 0);
    EXPECT_EQ(Raw(dst, 2, 0), Raw(src, 2, 0));
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(RotateSurfaceInto, RefusesATooSmallTargetOrMixedDepths)
{
    SDL_Surface* src = NewCanvas(64, 32, false);
    // One pixel narrower than the 68x68 that this picture needs at 45 degrees, so the width alone
    // causes the refusal.
    SDL_Surface* narrow = NewCanvas(67, 68, false);
    gfxtest::Fill(narrow, BuildColor(9, 9, 9, 255));
    EXPECT_EQ(RotateSurfaceInto(src, narrow, 45, 0), -1);
    // A refused call must leave the target's pixels as they were.
    EXPECT_EQ(gfxtest::Str(gfxtest::At(narrow, 30, 30)), gfxtest::Str(BuildColor(9, 9, 9, 255)));
    // Large enough for the turn, which leaves the differing pixel depth as the reason for the
    // refusal.
    SDL_Surface* pal = gfxtest::NewPaletted(68, 68);
    EXPECT_EQ(RotateSurfaceInto(src, pal, 45, 0), -1);
    EXPECT_EQ(RotateSurfaceInto(nullptr, pal, 45, 0), -1);
    SDL_FreeSurface(src);
    SDL_FreeSurface(narrow);
    SDL_FreeSurface(pal);
}

TEST(RotateSurfaceInto, QuarterTurnIsCounterClockwise)
{
    // A 4x4 picture with one marked pixel in the top-right corner.
    SDL_Surface* src = NewCanvas(4, 4, false);
    gfxtest::Fill(src, BuildColor(10, 10, 10, 255));
    // Red 255 identifies this pixel after the turn, since the grey around it has red 10 and the
    // blue background has red 0.
    gfxtest::Put(src, 3, 0, BuildColor(255, 0, 0, 255));
    int w, h;
    GetRotatedSize(4, 4, 90, 1, &w, &h);
    SDL_Surface* dst = NewCanvas(w, h, false);
    gfxtest::Fill(dst, BuildColor(0, 0, 255, 255));
    ASSERT_EQ(RotateSurfaceInto(src, dst, 90, 0), 0);
    int redX = -1, redY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (gfxtest::At(dst, x, y).r == 255)
                redX = x, redY = y;
    // Top-right turns to top-left.
    EXPECT_LT(redX, w / 2);
    EXPECT_LT(redY, h / 2);

    // At 45 degrees the corners lie outside the turned picture and keep what
    // the caller put there.
    SDL_Surface* wide = NewCanvas(6, 6, false);
    // 6x6 is the exact size for 4x4 at 45 degrees: 8 * 0.7071 / 2 = 2.83, rounded up to 3 and
    // doubled.
    gfxtest::Fill(wide, BuildColor(0, 0, 255, 255));
    ASSERT_EQ(RotateSurfaceInto(src, wide, 45, 0), 0);
    EXPECT_EQ(gfxtest::Str(gfxtest::At(wide, 0, 0)), gfxtest::Str(BuildColor(0, 0, 255, 255)));
    EXPECT_EQ(gfxtest::Str(gfxtest::At(wide, 3, 3)), gfxtest::Str(BuildColor(10, 10, 10, 255)));
    SDL_FreeSurface(wide);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(RotateSurfaceInto, PalettedTargetIsClearedToTheKey)
{
    SDL_Surface* src = gfxtest::NewPaletted(4, 4);
    SDL_FillRect(src, nullptr, 3);
    // The target starts as 1 and the picture is 3, so a 7 in the target's corner can come only
    // from this key.
    SDL_SetColorKey(src, SDL_TRUE, 7);
    SDL_Surface* dst = gfxtest::NewPaletted(6, 6);
    SDL_FillRect(dst, nullptr, 1);
    ASSERT_EQ(RotateSurfaceInto(src, dst, 45, 0), 0);
    EXPECT_EQ(Raw(dst, 0, 0), 7u);
    EXPECT_EQ(Raw(dst, 3, 3), 3u);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(ZoomSurface, EightBitDoublingRepeatsEachPixel)
{
    SDL_Surface* src = gfxtest::NewPaletted(4, 1);
    SDL_LockSurface(src);
    for (int i = 0; i < 4; ++i)
        static_cast<uint8_t*>(src->pixels)[i] = uint8_t(i + 1);
    SDL_UnlockSurface(src);
    SDL_Surface* dst = gfxtest::NewPaletted(8, 1);
    // The 8-bit routine is called directly here, so the test holds both locks around it.
    SDL_LockSurface(src);
    SDL_LockSurface(dst);
    ZoomSurface8(src, dst);
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(src);
    // Integer division pairs the outputs: the source 1, 2, 3, 4 becomes 1, 1, 2, 2, 3, 3, 4, 4.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Raw(dst, i, 0), uint32_t(i / 2 + 1)) << i;
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(ZoomSurface, NewSurfaceOfTheZoomedSize)
{
    SDL_Surface* src = NewCanvas(10, 6, true);
    gfxtest::Fill(src, BuildColor(50, 60, 70, 255));
    SDL_Surface* z = ZoomSurface(src, 2.0, 0.5, 1);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->w, 20);
    EXPECT_EQ(z->h, 3);
    EXPECT_EQ(gfxtest::Str(gfxtest::At(z, 5, 1)), gfxtest::Str(BuildColor(50, 60, 70, 255)));
    SDL_Surface* r = RotozoomSurface(src, 45, 1.0, 0);
    ASSERT_NE(r, nullptr);
    int w, h;
    GetRotatedSize(10, 6, 45, 1.0, &w, &h);
    EXPECT_EQ(r->w, w);
    EXPECT_EQ(ZoomSurface(nullptr, 1, 1, 0), nullptr);
    // A 24-bit source is accepted, but its result has 32 bits per pixel even at zoom 1.
    SDL_Surface* s24 = SDL_CreateRGBSurface(0, 4, 4, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* z24 = ZoomSurface(s24, 1, 1, 0);
    EXPECT_EQ(z24->format->BitsPerPixel, 32);
    for (SDL_Surface* s : {src, z, r, s24, z24})
        SDL_FreeSurface(s);
}

}  // namespace

}  // namespace rotozoom_test
