/*
 * Checks the canvas drawing calls by drawing onto small SDL surfaces and reading single pixels
 * back, with a log capture where a call has to refuse its input. The first tests share a fixture
 * with a fresh black screen; the later ones make their own surfaces and, where a colour map is
 * needed, set up the map tables. A canvas handed to KMX_DrawImage_New is released through
 * KMX_DrawImage_Delete, while bare surfaces are freed with SDL_FreeSurface. Much of the ground
 * covered is the scaled and filled copies an image keeps, and when a draw must rebuild them.
 */
#include "graphics/canvas/canvas_ops.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/canvas/canvas.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/text/font.h"
#include "graphics/test_support.h"

namespace canvas_ops_test {

namespace {

using gfxtest::At;
using gfxtest::Fill;
using gfxtest::NewCanvas;
using gfxtest::Put;
using gfxtest::Str;

const Color kBlack = BuildColor(0, 0, 0, 255);
const Color kRed = BuildColor(255, 0, 0, 255);

Rect R(int x, int y, int w, int h) { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }

// Each test gets its own opaque 32 x 32 screen, filled with black so that an untouched pixel can
// be told from a drawn one.
class CanvasOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = NewCanvas(32, 32, false);
        Fill(screen, kBlack);
    }
    void TearDown() override { SDL_FreeSurface(screen); }
    SDL_Surface* screen;
};

TEST_F(CanvasOpsTest, TranslucentReplaceLineBlendsHalfway)
{
    // The colour's alpha blends the line even in the default mode: 255 * 128 / 256 gives 127 after
    // rounding down. The line ends at x = 5, so 6 stays black.
    KMX_DrawCanvas_Line(0, 0, 5, 0, BuildColor(255, 0, 0, 128), DRAWMODE_DEFAULT, screen, 1);
    EXPECT_EQ(Str(At(screen, 3, 0)), Str(BuildColor(127, 0, 0, 255)));
    EXPECT_EQ(Str(At(screen, 6, 0)), Str(kBlack));
}

TEST_F(CanvasOpsTest, ThickVerticalLineIsOneRect)
{
    // Thickness 3 grows the line to the right and downwards: columns 10 to 12, and rows 10 to 20 +
    // 2 = 22.
    KMX_DrawCanvas_Line(10, 10, 10, 20, kRed, DRAWMODE_DEFAULT, screen, 3);
    EXPECT_EQ(Str(At(screen, 10, 10)), Str(kRed));
    EXPECT_EQ(Str(At(screen, 12, 22)), Str(kRed));
    EXPECT_EQ(Str(At(screen, 13, 22)), Str(kBlack));
    EXPECT_EQ(Str(At(screen, 12, 23)), Str(kBlack));
}

TEST_F(CanvasOpsTest, BlendingRectOnAlphaCanvasIsRefused)
{
    SDL_Surface* image = NewCanvas(4, 4, true);
    const Rect r = R(0, 0, 4, 4);
    gfxtest::LogCapture log;
    // The call refuses this mode on a canvas with alpha: it logs the kind, 1, and leaves the
    // pixels at their initial 0.
    KMX_DrawCanvas_Rect(&r, kRed, MakeDrawMode(DRAWMODE_ADDITIVE, 255), image);
    EXPECT_TRUE(log.contains("ERROR: KMX_DrawCanvas_Rect unsupported draw mode (1)"));
    EXPECT_EQ(gfxtest::Raw(image, 1, 1), 0u);
    SDL_FreeSurface(image);
}

TEST_F(CanvasOpsTest, ReplaceFillMatchingTheKeyIsTransparent)
{
    SDL_Surface* image = NewCanvas(2, 2, true);
    // The key is stored with alpha 0. A fill whose red, green and blue equal the key becomes
    // transparent despite its own alpha of 255; one step off in green, at 254, it stays opaque.
    SDL_SetColorKey(image, SDL_TRUE, SDL_MapRGBA(image->format, 0, 255, 0, 0));
    const Rect r = R(0, 0, 2, 2);
    KMX_DrawCanvas_Rect(&r, BuildColor(0, 255, 0, 255), DRAWMODE_DEFAULT, image);
    EXPECT_EQ(At(image, 0, 0).a, 0);
    KMX_DrawCanvas_Rect(&r, BuildColor(0, 254, 0, 255), DRAWMODE_DEFAULT, image);
    EXPECT_EQ(At(image, 0, 0).a, 255);
    SDL_FreeSurface(image);
}

TEST_F(CanvasOpsTest, RectInEachBlendKindOnAOpaqueCanvas)
{
    // One 1x1 fill per kind through the whole canvas path.
    struct Case {
        int kind, factor;
        Color dest, colour, expect;
    };
    // Kind 1 adds the channels, 100 + 100 = 200. Kind 2 with factor 128 takes white over black to
    // 127. Kind 3 multiplies: 255 * 128 / 256 rounds down to 127 and 255 * 255 / 256 to 254, so
    // even a full channel loses one step.
    const Case cases[] = {
        {1, 255, BuildColor(100, 0, 0, 255), BuildColor(100, 10, 0, 255), BuildColor(200, 10, 0, 255)},
        {2, 128, BuildColor(0, 0, 0, 255), BuildColor(255, 255, 255, 255), BuildColor(127, 127, 127, 255)},
        {3, 0, BuildColor(255, 255, 255, 255), BuildColor(128, 0, 255, 255), BuildColor(127, 0, 254, 255)},
        {9, 255, BuildColor(255, 0, 0, 255), kBlack, BuildColor(76, 75, 75, 255)},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = NewCanvas(1, 1, false);
        Fill(s, c.dest);
        const Rect r = R(0, 0, 1, 1);
        KMX_DrawCanvas_Rect(&r, c.colour, MakeDrawMode(uint8_t(c.kind), c.factor), s);
        EXPECT_EQ(Str(At(s, 0, 0)), Str(c.expect)) << "kind " << c.kind;
        SDL_FreeSurface(s);
    }
}

TEST_F(CanvasOpsTest, ImageUnscaledUsesHotSpotScaledUsesScaledHotSpot)
{
    KMX_Canvas* c = NewCanvas(8, 8, false);
    Fill(c, kRed);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    image->hotSpot = Point{4, 4};
    // A scale of 256 means full size: the hot spot puts the 8 x 8 image at 10 - 4 = 6, so it
    // covers 6 to 13, and no scaled copy is made.
    KMX_DrawCanvas_Image(image, 10, 10, 256, 1, nullptr, DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 6, 6)), Str(kRed));
    EXPECT_EQ(Str(At(screen, 5, 6)), Str(kBlack));
    EXPECT_EQ(Str(At(screen, 13, 13)), Str(kRed));
    EXPECT_EQ(image->scaled, nullptr);

    Fill(screen, kBlack);
    // 128 is half size: the image shrinks to 4 x 4 and its hot spot to (2, 2), so the draw covers
    // 8 to 11. The unscaled hot spot would start it at 6.
    KMX_DrawCanvas_Image(image, 10, 10, 128, 1, nullptr, DRAWMODE_DEFAULT, screen);
    ASSERT_NE(image->scaled, nullptr);
    EXPECT_EQ(image->lastScaledHotSpot.x, 2);
    EXPECT_EQ(image->extent.width, 4);
    EXPECT_EQ(Str(At(screen, 8, 8)), Str(kRed));
    EXPECT_EQ(Str(At(screen, 11, 11)), Str(kRed));
    EXPECT_EQ(Str(At(screen, 12, 12)), Str(kBlack));
    KMX_DrawImage_Delete(image);
}

// An alpha image drawn in blend mode must look the same on every draw: the
// factor applies to the draw, not to the image's own pixels.
TEST_F(CanvasOpsTest, BlendDrawOfAnAlphaImageDoesNotFadeTheImage)
{
    KMX_Canvas* c = NewCanvas(2, 2, true);
    Fill(c, BuildColor(200, 0, 0, 255));
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    const DrawMode half = MakeDrawMode(DRAWMODE_ALPHA, 128);
    KMX_DrawCanvas_Image(image, 0, 0, 256, 1, nullptr, half, screen);
    const Color first = At(screen, 0, 0);
    // The picture's alpha has to stay 255: if the factor were multiplied into it, the second draw
    // would come out near 50 instead of 100.
    EXPECT_EQ(At(image->normal, 0, 0).a, 255);
    Fill(screen, kBlack);
    KMX_DrawCanvas_Image(image, 0, 0, 256, 1, nullptr, half, screen);
    EXPECT_EQ(Str(At(screen, 0, 0)), Str(first));
    EXPECT_NEAR(first.r, 100, 2);

    // The scaled cache is not faded either.
    Fill(screen, kBlack);
    KMX_DrawCanvas_Image(image, 0, 0, 200, 2, nullptr, half, screen);
    const Color scaled1 = At(screen, 0, 0);
    EXPECT_NEAR(scaled1.r, 100, 2);
    // This repeat gives a reused scaled copy the chance to fade before the screen is cleared and
    // the third draw is compared with the first.
    KMX_DrawCanvas_Image(image, 0, 0, 200, 2, nullptr, half, screen);
    Fill(screen, kBlack);
    KMX_DrawCanvas_Image(image, 0, 0, 200, 2, nullptr, half, screen);
    EXPECT_EQ(Str(At(screen, 0, 0)), Str(scaled1));
    KMX_DrawImage_Delete(image);
}

// The pixel-alpha factor with the blend kind draws by each pixel's own
// alpha, as factor 255 does: an image pixel of alpha 128 lands halfway, and a
// glyph's coverage is used unscaled.
TEST_F(CanvasOpsTest, PixelAlphaFactorBlendsByTheSourceAlpha)
{
    const DrawMode pixelAlpha = MakeDrawMode(DRAWMODE_ALPHA, DRAWMODE_FACTOR_PIXEL_ALPHA);
    KMX_Canvas* c = NewCanvas(2, 2, true);
    Fill(c, BuildColor(200, 0, 0, 128));
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    KMX_DrawCanvas_Image(image, 0, 0, 256, 1, nullptr, pixelAlpha, screen);
    EXPECT_NEAR(At(screen, 0, 0).r, 100, 2);
    KMX_DrawImage_Delete(image);

    // The backing supplies the glyph's colour and the coverage byte its strength, so coverage 128
    // over black also gives about 100.
    uint8_t coverage[1] = {128};
    const Glyph glyph{1, 1, 1, 1, 0, 0, coverage, 1};
    KMX_DrawImage* backing = KMX_DrawImage_New_ForScreen(1, 1, 1);
    const Rect r = R(0, 0, 1, 1);
    KMX_DrawImage_Rect(&r, BuildColor(200, 0, 0, 255), DRAWMODE_DEFAULT, backing);
    KMX_DrawCanvas_FontChar(&glyph, backing, 5, 5, pixelAlpha, screen);
    EXPECT_NEAR(At(screen, 5, 5).r, 100, 2);
    KMX_DrawImage_Delete(backing);
}

TEST_F(CanvasOpsTest, FilledImageCachesItsShape)
{
    KMX_Canvas* c = NewCanvas(4, 4, true);
    Put(c, 1, 1, kRed);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    KMX_DrawCanvas_FilledImage(image, 0, 0, 256, 1, BuildColor(0, 255, 0, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 1, 1)), Str(BuildColor(0, 255, 0, 255)));
    EXPECT_EQ(Str(At(screen, 0, 0)), Str(kBlack));
    KMX_Canvas* cache = image->filled;
    ASSERT_NE(cache, nullptr);
    // The pointer and the raw pixel together tell reuse from rebuilding: the same colour leaves
    // both alone, while a new colour changes the pixel inside the same surface.
    const uint32_t before = gfxtest::Raw(cache, 1, 1);
    KMX_DrawCanvas_FilledImage(image, 0, 0, 256, 1, BuildColor(0, 255, 0, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(image->filled, cache);
    EXPECT_EQ(gfxtest::Raw(cache, 1, 1), before);
    KMX_DrawCanvas_FilledImage(image, 0, 0, 256, 1, BuildColor(0, 0, 255, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(image->filled, cache);  // rebuilt in place
    EXPECT_NE(gfxtest::Raw(cache, 1, 1), before);
    EXPECT_EQ(Str(At(screen, 1, 1)), Str(BuildColor(0, 0, 255, 255)));

    // Drawing into the picture changes its shape: the cache is rebuilt.
    const Rect dot = R(2, 2, 1, 1);
    KMX_DrawImage_Rect(&dot, kRed, DRAWMODE_DEFAULT, image);
    KMX_DrawCanvas_FilledImage(image, 0, 0, 256, 1, BuildColor(0, 0, 255, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 2, 2)), Str(BuildColor(0, 0, 255, 255)));
    // At half scale (nearest) the shape's pixel (1, 1) comes from (3, 3).
    const Rect corner = R(3, 3, 1, 1);
    KMX_DrawImage_Rect(&corner, kRed, DRAWMODE_DEFAULT, image);
    KMX_DrawCanvas_FilledImage(image, 0, 0, 128, 1, BuildColor(0, 0, 255, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_NE(Str(At(image->filled, 1, 1)), Str(At(image->filled, 0, 0)));
    KMX_DrawImage_Rect(&corner, BuildColor(0, 0, 0, 0), DRAWMODE_DEFAULT, image);
    // The plain draw refreshes the scaled picture first, so the filled draw cannot learn of the
    // change from having to rescale; its cache must still be found out of date.
    KMX_DrawCanvas_Image(image, 0, 0, 128, 1, nullptr, DRAWMODE_DEFAULT, screen);  // the rescale happens here
    KMX_DrawCanvas_FilledImage(image, 0, 0, 128, 1, BuildColor(0, 0, 255, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(image->filled, 1, 1)), Str(At(image->filled, 0, 0)));  // gone from the shape
    KMX_DrawImage_Delete(image);
}

TEST_F(CanvasOpsTest, GreyOverlayGlyphHasHardEdges)
{
    // Coverage is a yes or no in this mode: 1 already paints the full backing colour, undimmed by
    // the factor of 128, and 0 leaves the screen as it was.
    uint8_t coverage[2] = {1, 0};
    const Glyph glyph{2, 1, 2, 1, 0, 0, coverage, 2};
    KMX_DrawImage* backing = KMX_DrawImage_New_ForScreen(2, 1, 1);
    const Rect r = R(0, 0, 2, 1);
    KMX_DrawImage_Rect(&r, kRed, DRAWMODE_DEFAULT, backing);
    KMX_DrawCanvas_FontChar(&glyph, backing, 3, 3, MakeDrawMode(DRAWMODE_GREY_OVERLAY, 128), screen);
    EXPECT_EQ(Str(At(screen, 3, 3)), Str(kRed));
    EXPECT_EQ(Str(At(screen, 4, 3)), Str(kBlack));
    KMX_DrawImage_Delete(backing);
}

TEST_F(CanvasOpsTest, FontCharRejectsASmallBacking)
{
    uint8_t coverage[9] = {};
    const Glyph glyph{3, 3, 3, 3, 0, 0, coverage, 3};
    KMX_DrawImage* backing = KMX_DrawImage_New_ForScreen(2, 2, 1);
    gfxtest::LogCapture log;
    KMX_DrawCanvas_FontChar(&glyph, backing, 0, 0, DRAWMODE_DEFAULT, screen);
    EXPECT_TRUE(log.contains("ERROR: KMX_DrawCanvas_FontChar bad backing surface: 2x2x4; char: 3x3"));
    KMX_DrawImage_Delete(backing);
}

TEST_F(CanvasOpsTest, MaskLayerSmallerThanBaseIsRefused)
{
    KMX_DrawImage* layer = KMX_DrawImage_New(NewCanvas(2, 2, true));
    SDL_Surface* base = NewCanvas(4, 4, true);
    Fill(base, BuildColor(1, 2, 3, 255));
    gfxtest::LogCapture log;
    // The layer has to be at least as large as the base. A smaller one is logged and the base
    // keeps its colour.
    KMX_DrawCanvas_Mask(layer, DRAWMODE_DEFAULT, base, nullptr);
    EXPECT_TRUE(log.contains("ERROR: KMX_DrawCanvas_Mask layered surface should be not less than base"));
    EXPECT_EQ(Str(At(base, 0, 0)), Str(BuildColor(1, 2, 3, 255)));
    SDL_FreeSurface(base);
    KMX_DrawImage_Delete(layer);
}

// A paletted layer whose image is drawn without a colour map (index -1) must
// not ask the map table for map -1.
TEST_F(CanvasOpsTest, MaskWithPalettedLayerWithoutColourMap)
{
    InitColorMaps();
    KMX_Canvas* l = KMX_DrawCanvas_New_Paletted(2, 2, nullptr, -1);
    SDL_Color blue{0, 0, 255, 255};
    // The pixels of the new canvas are at index 0, so this one palette entry makes the layer blue.
    // In the result the colour comes from the layer and the alpha of 200 from the base.
    SDL_SetPaletteColors(l->format->palette, &blue, 0, 1);
    KMX_DrawImage* layer = KMX_DrawImage_New(l);
    ASSERT_EQ(layer->colorMapIndex, -1);
    SDL_Surface* base = NewCanvas(2, 2, true);
    Fill(base, BuildColor(9, 9, 9, 200));
    gfxtest::LogCapture log;
    KMX_DrawCanvas_Mask(layer, DRAWMODE_DEFAULT, base, nullptr);
    EXPECT_EQ(log.text().find("get_colormap"), std::string::npos);
    EXPECT_EQ(Str(At(base, 1, 1)), Str(BuildColor(0, 0, 255, 200)));
    SDL_FreeSurface(base);
    KMX_DrawImage_Delete(layer);
    UninitColorMaps();
}

TEST(CanvasIntersect, OpaquePixelsMustShareAPosition)
{
    SDL_Surface* a = NewCanvas(2, 2, true);
    SDL_Surface* b = NewCanvas(2, 2, true);
    Put(a, 0, 0, kRed);
    Put(b, 1, 1, kRed);
    const Rect both = R(0, 0, 2, 2);
    EXPECT_EQ(KMX_DrawCanvas_Intersect(a, Point{0, 0}, b, Point{0, 0}, &both), 0);
    // Moving a by (1, 1) lays its opaque pixel on that of b; at equal positions the surfaces
    // overlap but their opaque pixels do not.
    EXPECT_EQ(KMX_DrawCanvas_Intersect(a, Point{1, 1}, b, Point{0, 0}, &both), 1);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST(CanvasFontCharData, CoverageFromAlphaOrBrightness)
{
    SDL_Surface* c = NewCanvas(2, 1, false);
    Put(c, 0, 0, BuildColor(255, 255, 255, 255));
    // This canvas has no alpha, so coverage is taken from brightness. The channels are weighted:
    // pure green gives 145, where a plain average would give 85.
    Put(c, 1, 0, BuildColor(0, 255, 0, 255));
    uint8_t out[2] = {};
    EXPECT_EQ(KMX_DrawCanvas_GetFontCharData(c, out, 2), 1);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 145);
    EXPECT_EQ(KMX_DrawCanvas_GetFontCharData(c, nullptr, 2), 0);
    SDL_FreeSurface(c);
}

TEST(CanvasRotate, KeyedSourceFillsTheTargetWithTheKey)
{
    SDL_Surface* src = NewCanvas(4, 4, false);
    Fill(src, kRed);
    // No source pixel has the key colour, so a key found in the target was put there by the
    // rotation and not copied from a pixel.
    SDL_SetColorKey(src, SDL_TRUE, SDL_MapRGB(src->format, 0, 255, 0));
    SDL_Surface* dst = NewCanvas(6, 6, false);
    Fill(dst, BuildColor(7, 7, 7, 255));
    // The turned 4 x 4 square has a diagonal of about 5.7 and fits into 6 x 6. The target's
    // corners lie outside it, so (0, 0) goes from grey to the key while (3, 3) is red.
    KMX_DrawCanvas_Rotate(src, dst, 45, Extent{6, 6});
    Uint32 key;
    ASSERT_EQ(SDL_GetColorKey(dst, &key), 0);
    EXPECT_EQ(gfxtest::Raw(dst, 0, 0), key);
    EXPECT_EQ(Str(At(dst, 3, 3)), Str(kRed));
    gfxtest::LogCapture log;
    KMX_DrawCanvas_Rotate(src, dst, 45, Extent{7, 6});
    EXPECT_TRUE(log.contains("Tried to rotate image to size 7 6 when dst_canvas has only dimensions of 6 6"));
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

}  // namespace

namespace {

TEST(CanvasMask, LayerBlendsByItsAlphaAndKeepsTheBaseAlpha)
{
    KMX_Canvas* l = NewCanvas(2, 1, true);
    Put(l, 0, 0, BuildColor(255, 0, 0, 128));
    Put(l, 1, 0, BuildColor(255, 0, 0, 0));
    KMX_DrawImage* layer = KMX_DrawImage_New(l);
    SDL_Surface* base = NewCanvas(2, 1, true);
    Fill(base, BuildColor(0, 0, 0, 90));
    // Half strength red over black gives 127, and the layer pixel of alpha 0 changes nothing; the
    // base keeps its alpha of 90 in both.
    KMX_DrawCanvas_Mask(layer, MakeDrawMode(DRAWMODE_ALPHA, DRAWMODE_FACTOR_PIXEL_ALPHA), base, nullptr);
    EXPECT_EQ(Str(At(base, 0, 0)), Str(BuildColor(127, 0, 0, 90)));
    EXPECT_EQ(Str(At(base, 1, 0)), Str(BuildColor(0, 0, 0, 90)));
    // With a fill colour the layer only gives the shape and the strength.
    const Color green = BuildColor(0, 255, 0, 255);
    // In replace mode the pixel of alpha 128 takes the full green of 255, not a half blend, and
    // the base alpha is still kept.
    KMX_DrawCanvas_Mask(layer, MakeDrawMode(DRAWMODE_REPLACE, 255), base, &green);
    EXPECT_EQ(Str(At(base, 0, 0)), Str(BuildColor(0, 255, 0, 90)));
    SDL_FreeSurface(base);
    KMX_DrawImage_Delete(layer);
}

}  // namespace

namespace {

// A paletted image takes its palette from the colour map it is drawn with,
// once per map version; a filled draw overwrites the palette and makes the
// next draw take the map again.
TEST(CanvasImageColourMap, PaletteFollowsTheMapVersion)
{
    InitColorMaps();
    // Two leading bytes, both set to 1 for map 1, come before the colours of three bytes each, so
    // the red of entry 4 is at 2 + 3 * 4 = 14 and its green at 15.
    std::vector<uint8_t> data(2 + COLORMAP_DATA_BYTES, 0);
    data[0] = 1;
    data[1] = 1;
    data[2 + 3 * 4] = 200;  // entry 4 is red-ish
    SetColorMap(ColorMapData(data));
    KMX_Canvas* c = KMX_DrawCanvas_New_Paletted(2, 2, nullptr, -1);
    SDL_FillRect(c, nullptr, 4);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    image->colorMapIndex = 1;
    SDL_Surface* screen = NewCanvas(4, 4, false);

    // get_colormap takes a reference that the draw gives back, so the call can stand in the
    // argument list without a release.
    KMX_DrawCanvas_Image(image, 0, 0, 256, 1, get_colormap(1), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 0, 0)), Str(BuildColor(200, 0, 0, 255)));
    EXPECT_EQ(image->colorMapVersion, 1);

    KMX_DrawCanvas_FilledImage(image, 0, 0, 256, 1, BuildColor(0, 0, 99, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 0, 0)), Str(BuildColor(0, 0, 99, 255)));
    // Version 0 marks the palette as no longer the map's, so the next draw loads it again although
    // the map itself has not changed.
    EXPECT_EQ(image->colorMapVersion, 0);

    KMX_DrawCanvas_Image(image, 0, 0, 256, 1, get_colormap(1), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 0, 0)), Str(BuildColor(200, 0, 0, 255)));
    ColorMap* map = get_colormap(1);
    // One reference is the map table's and one comes from the get_colormap call just above; a draw
    // that kept its own would raise the count.
    EXPECT_EQ(map->refcount, 2);  // the draws released their references
    ReleaseColorMap(map);
    SDL_FreeSurface(screen);
    KMX_DrawImage_Delete(image);
    UninitColorMaps();
}

// A paletted picture drawn without a colour map (a status label, say) keeps
// its own colours after a filled draw of its shape: the next plain draw
// shows them, not the fill colour.
TEST(CanvasImageColourMap, FilledDrawLeavesTheOwnPaletteOfAPictureWithoutMap)
{
    KMX_Canvas* c = KMX_DrawCanvas_New_Paletted(2, 2, nullptr, -1);
    const SDL_Color own{200, 10, 20, 255};
    // Entry 4 is the index the pixels hold. With no map to reload from, the filled draw must not
    // lose this colour.
    SDL_SetPaletteColors(c->format->palette, &own, 4, 1);
    SDL_FillRect(c, nullptr, 4);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    SDL_Surface* screen = NewCanvas(4, 4, false);

    KMX_DrawCanvas_FilledImage(image, 0, 0, 256, 1, BuildColor(255, 255, 82, 255), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 0, 0)), Str(BuildColor(255, 255, 82, 255)));
    KMX_DrawCanvas_Image(image, 0, 0, 256, 1, nullptr, DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 1, 1)), Str(BuildColor(200, 10, 20, 255)));
    SDL_FreeSurface(screen);
    KMX_DrawImage_Delete(image);
}

// A new map version reaches a picture drawn through the bilinear scaled
// cache, whose pixels hold the colours of the palette they were made from.
TEST(CanvasImageColourMap, NewMapVersionRebuildsTheScaledPicture)
{
    InitColorMaps();
    std::vector<uint8_t> data(2 + COLORMAP_DATA_BYTES, 0);
    data[0] = 1;
    data[1] = 1;
    data[2 + 3 * 4] = 200;  // entry 4 red
    SetColorMap(ColorMapData(data));
    KMX_Canvas* c = KMX_DrawCanvas_New_Paletted(4, 4, nullptr, -1);
    SDL_FillRect(c, nullptr, 4);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    image->colorMapIndex = 1;
    SDL_Surface* screen = NewCanvas(4, 4, false);
    KMX_DrawCanvas_Image(image, 0, 0, 128, 2, get_colormap(1), DRAWMODE_DEFAULT, screen);
    EXPECT_NEAR(At(screen, 0, 0).r, 200, 2);

    // Defining map 1 again turns entry 4 from red to green under a new version. The picture's
    // pixels stay at index 4, so a scaled copy kept from the first draw would still show red.
    data[2 + 3 * 4] = 0;
    data[2 + 3 * 4 + 1] = 200;  // entry 4 green
    SetColorMap(ColorMapData(data));
    KMX_DrawCanvas_Image(image, 0, 0, 128, 2, get_colormap(1), DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(At(screen, 0, 0).r, 0);
    EXPECT_NEAR(At(screen, 0, 0).g, 200, 2);
    SDL_FreeSurface(screen);
    KMX_DrawImage_Delete(image);
    UninitColorMaps();
}

// The fill strength of the blend kind is decided by the cache's own format:
// a cache made with an alpha channel by a scaled draw and reused by an
// unscaled draw of a colour-keyed picture carries the strength in its alpha,
// so it can be drawn onto a target with alpha too.
TEST(CanvasFilledImage, ReusedAlphaCacheCarriesTheBlendStrength)
{
    KMX_Canvas* c = NewCanvas(4, 4, false);
    Fill(c, kRed);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    KMX_DrawCanvas_SetTransparentColor(image->normal, BuildColor(0, 0, 0, 255), 0);
    SDL_Surface* screen = NewCanvas(8, 8, false);
    // The scaled draw comes first so that the fill cache is created with an alpha channel, as the
    // assertions confirm; the unscaled draw below then finds that cache in place.
    KMX_DrawCanvas_FilledImage(image, 0, 0, 128, 2, BuildColor(0, 200, 0, 255), DRAWMODE_DEFAULT, screen);
    ASSERT_NE(image->filled, nullptr);
    ASSERT_NE(image->filled->format->Amask, 0u);

    SDL_Surface* alphaTarget = NewCanvas(8, 8, true);
    Fill(alphaTarget, BuildColor(0, 0, 0, 255));
    gfxtest::LogCapture log;
    KMX_DrawCanvas_FilledImage(image, 0, 0, 256, 1, BuildColor(0, 200, 0, 255), MakeDrawMode(DRAWMODE_ALPHA, 128),
                               alphaTarget);
    EXPECT_FALSE(log.contains("unsupported draw mode"));
    // The strength of 128 is stored as the alpha of the cached fill colour, which brings green 200
    // to about 100 on the target.
    EXPECT_EQ(image->lastFillColor.a, 128);
    EXPECT_NEAR(At(alphaTarget, 1, 1).g, 100, 2);
    SDL_FreeSurface(alphaTarget);
    SDL_FreeSurface(screen);
    KMX_DrawImage_Delete(image);
}

}  // namespace

}  // namespace canvas_ops_test
