/*
 * Checks the three rescalers, the size calculation and the choice of a scaling target on pictures
 * small enough to work out by hand. Scales are in 256ths, so 128 halves a picture and 256 keeps
 * its size. A typical test paints a source, draws it into a target that it made itself, then
 * compares the reported size, the scaled hot spot and a few raw pixels. Refused calls are
 * recognised by the log text, which is why a LogCapture is set up before the call. The tests share
 * no state and free their own surfaces.
 */
#include "graphics/canvas/canvas_rescale.h"

#include <gtest/gtest.h>

#include "graphics/canvas/canvas.h"
#include "graphics/test_support.h"

namespace canvas_rescale_test {

namespace {

using gfxtest::At;
using gfxtest::NewCanvas;
using gfxtest::Raw;
using gfxtest::Str;

TEST(RescaleNearest, HalfScaleSamplesFromThreeEighthsIn)
{
    SDL_Surface* src = NewCanvas(10, 10, false);
    SDL_LockSurface(src);
    // Each pixel holds its own position, y * 100 + x, so a value read from the target tells which
    // source pixel was sampled. Rows are stepped by pitch, in bytes, because a surface row may be
    // longer than its pixels.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(src->pixels) + y * src->pitch)[x] = uint32_t(y * 100 + x);
    SDL_UnlockSurface(src);
    SDL_Surface* dst = NewCanvas(10, 10, false);
    const Point hot{4, 6};
    Extent size{};
    Point outHot{};
    KMX_DrawCanvas_Rescale_Nearest(src, dst, 128, &hot, &size, &outHot);
    EXPECT_EQ(size.width, 5);
    EXPECT_EQ(size.height, 5);
    EXPECT_EQ(outHot.x, 2);
    EXPECT_EQ(outHot.y, 3);
    // The expected columns are 0.375 + 2.25 * j cut down to whole numbers: 0.375, 2.625, 4.875,
    // 7.125 and 9.375 give 0, 2, 4, 7 and 9. Rows follow the same positions, times 100.
    const int cols[5] = {0, 2, 4, 7, 9};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(Raw(dst, j, 0), uint32_t(cols[j])) << "column " << j;
        EXPECT_EQ(Raw(dst, 0, j), uint32_t(cols[j] * 100)) << "row " << j;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(RescaleNearest, TinyScaleGivesOnePixel)
{
    SDL_Surface* src = NewCanvas(10, 10, false);
    SDL_Surface* dst = NewCanvas(10, 10, false);
    const Point hot{0, 0};
    Extent size{};
    Point outHot{};
    // 10 * 1 / 256 is less than one pixel; the size is held at 1 instead of falling to 0.
    KMX_DrawCanvas_Rescale_Nearest(src, dst, 1, &hot, &size, &outHot);
    EXPECT_EQ(size.width, 1);
    EXPECT_EQ(size.height, 1);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(RescaleNearest, TooWideTargetIsRefused)
{
    SDL_Surface* src = NewCanvas(10, 10, false);
    SDL_Surface* dst = NewCanvas(4, 10, false);
    // A source that is not zero makes a stray write visible: the target pixel must still be 0
    // after the refusal. Only the width is short here, 4 against the 5 needed.
    gfxtest::Fill(src, BuildColor(9, 9, 9, 255));
    const Point hot{0, 0};
    Extent size{};
    Point outHot{};
    gfxtest::LogCapture log;
    KMX_DrawCanvas_Rescale_Nearest(src, dst, 128, &hot, &size, &outHot);
    EXPECT_TRUE(log.contains("Tried to scale image to size 5 5 when dest_canvas has only dimensions of 4 10"));
    EXPECT_EQ(Raw(dst, 0, 0), 0u);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(GetRescaleExtent, Table)
{
    struct Case {
        const char* name;
        int w, h, hx, hy, scale, type;
        int ew, eh, ehx, ehy;
    };
    // Type 2 rounds a broken size up and type 1 cuts it: 33 * 128 / 256 = 16.5 gives 17 or 16. In
    // the third case the hot spot 3 * 100 / 256 = 1.17 moves up to 2, and the size 3.9 becomes 5,
    // one more than plain rounding up would give. The last case shows the lower limit of 1.
    const Case cases[] = {
        {"bilinear half", 33, 20, 16, 10, 128, 2, 17, 10, 8, 5},
        {"nearest half", 33, 20, 16, 10, 128, 1, 16, 10, 8, 5},
        {"bilinear hot with fraction", 10, 10, 3, 3, 100, 2, 5, 5, 2, 2},
        {"tiny", 3, 3, 0, 0, 1, 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SDL_Surface* src = NewCanvas(c.w, c.h, false);
        const Point hot{int16_t(c.hx), int16_t(c.hy)};
        Extent size{};
        Point outHot{};
        GetRescaleExtent(src, &hot, nullptr, nullptr, c.scale, c.type, &size, &outHot);
        EXPECT_EQ(size.width, c.ew) << c.name;
        EXPECT_EQ(size.height, c.eh) << c.name;
        EXPECT_EQ(outHot.x, c.ehx) << c.name;
        EXPECT_EQ(outHot.y, c.ehy) << c.name;
        SDL_FreeSurface(src);
    }
}

TEST(RescaleBilinear, OpaqueTargetThresholdsAtHalfAlpha)
{
    // Left half opaque grey, right half transparent; the target has a key.
    SDL_Surface* src = NewCanvas(4, 1, true);
    gfxtest::Put(src, 0, 0, BuildColor(100, 100, 100, 255));
    gfxtest::Put(src, 1, 0, BuildColor(100, 100, 100, 255));
    SDL_Surface* dst = NewCanvas(4, 1, false);
    SDL_SetColorKey(dst, SDL_TRUE, 0x12345600);
    const Point hot{0, 0};
    Extent size{};
    Point outHot{};
    KMX_DrawCanvas_Rescale_Bilinear(src, dst, 256, &hot, &size, &outHot);
    // Column 1 is left unchecked because it borders on the transparent half; the columns checked
    // lie at the left edge or inside that half.
    EXPECT_EQ(size.width, 4);
    EXPECT_NE(Raw(dst, 0, 0), 0x12345600u);
    EXPECT_EQ(Raw(dst, 2, 0), 0x12345600u);
    EXPECT_EQ(Raw(dst, 3, 0), 0x12345600u);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(RescaleBilinear, AllTransparentNeighboursGiveZeroWithoutKey)
{
    SDL_Surface* src = NewCanvas(2, 2, true);
    SDL_Surface* dst = NewCanvas(2, 2, false);
    // The target starts out filled, so a zero afterwards proves that the pixel was written and not
    // skipped.
    gfxtest::Fill(dst, BuildColor(5, 5, 5, 255));
    KMX_DrawCanvas_Rescale_Bilinear(src, dst, -1, nullptr, nullptr, nullptr);
    EXPECT_EQ(Raw(dst, 1, 1), 0u);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(RescaleBilinear, AlphaTargetAveragesOnlyOpaqueNeighbours)
{
    SDL_Surface* src = NewCanvas(2, 1, true);
    gfxtest::Put(src, 0, 0, BuildColor(255, 0, 0, 255));
    SDL_Surface* dst = NewCanvas(1, 1, true);
    // The single target pixel draws on both source pixels. Alpha is the mean of both, (255 + 0) /
    // 2 = 127, while red comes from the opaque one alone and stays 255; a plain mean would darken
    // it to 127.
    KMX_DrawCanvas_Rescale_Bilinear(src, dst, -1, nullptr, nullptr, nullptr);
    const Color c = At(dst, 0, 0);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.a, 127);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST(RescaleTrilinear, EndsOfTheRangeGiveMipmapOrSource)
{
    SDL_Surface* src = NewCanvas(8, 8, true);
    SDL_Surface* mip = NewCanvas(4, 4, true);
    gfxtest::Fill(src, BuildColor(255, 0, 0, 255));
    gfxtest::Fill(mip, BuildColor(0, 0, 255, 255));
    const Point hot{0, 0}, mipHot{0, 0};
    struct Case {
        int scale;
        int w;
        Color expect;
    };
    // At 128 only the blue mipmap shows, at its own width of 4; at 256 only the red source, at its
    // width of 8.
    const Case cases[] = {{128, 4, BuildColor(0, 0, 255, 255)}, {256, 8, BuildColor(255, 0, 0, 255)}};
    for (const Case& c : cases) {
        // A new target for each scale keeps the pixels of the first draw out of the second check.
        SDL_Surface* dst = NewCanvas(9, 9, true);
        Extent size{};
        Point outHot{};
        KMX_DrawCanvas_Rescale_Trilinear(src, mip, dst, c.scale, &hot, &mipHot, &size, &outHot);
        EXPECT_EQ(size.width, c.w) << c.scale;
        EXPECT_EQ(Str(At(dst, 1, 1)), Str(c.expect)) << c.scale;
        SDL_FreeSurface(dst);
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(mip);
}

TEST(RescaleTrilinear, PalettedMipmapNeedsPalettedSource)
{
    SDL_Surface* src = NewCanvas(8, 8, true);
    SDL_Surface* mip = gfxtest::NewPaletted(4, 4);
    SDL_Surface* dst = NewCanvas(9, 9, true);
    const Point hot{0, 0};
    gfxtest::LogCapture log;
    KMX_DrawCanvas_Rescale_Trilinear(src, mip, dst, 200, &hot, &hot, nullptr, nullptr);
    EXPECT_TRUE(log.contains("Mipmap is paletted, but source is not! Failing."));
    SDL_FreeSurface(src);
    SDL_FreeSurface(mip);
    SDL_FreeSurface(dst);
}

TEST(ScaleTarget, ReusedForTheSameFamily)
{
    SDL_Surface* src = NewCanvas(6, 4, true);
    KMX_Canvas* bilinear = KMX_DrawCanvas_New_ScaleTarget(src, nullptr, 2, -1);
    EXPECT_EQ(bilinear->w, 7);
    EXPECT_EQ(bilinear->h, 5);
    EXPECT_NE(bilinear->format->Amask, 0u);
    // Types 2 and 3 count as one family, so the old canvas comes back in either direction. The
    // last argument is the type that the old canvas was made for.
    EXPECT_EQ(KMX_DrawCanvas_New_ScaleTarget(src, bilinear, 3, 2), bilinear);
    EXPECT_EQ(KMX_DrawCanvas_New_ScaleTarget(src, bilinear, 2, 3), bilinear);
    // Type 1 needs no extra column, hence 6 where the bilinear canvas has 7. The test gives
    // bilinear up with this call and neither reads nor deletes it afterwards.
    KMX_Canvas* nearest = KMX_DrawCanvas_New_ScaleTarget(src, bilinear, 1, 2);
    EXPECT_EQ(nearest->w, 6);
    KMX_DrawCanvas_Delete(nearest);
    SDL_FreeSurface(src);
}

}  // namespace

}  // namespace canvas_rescale_test
