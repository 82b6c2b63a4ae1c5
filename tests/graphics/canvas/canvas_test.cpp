/*
 * Checks how canvases are created, how their transparency is set and copied, how pixels move
 * between them and plain byte buffers, and what size a turned canvas needs. The tests make
 * canvases through the creation functions or the test helper, then compare the SDL surface fields
 * or the values read back with known ones. Transfers use buffers larger than the canvas, to show
 * that copying stops at its edge. Canvases are given back through KMX_DrawCanvas_Delete.
 */
#include "graphics/canvas/canvas.h"

#include <gtest/gtest.h>

#include "core/runtime/memory.h"
#include "graphics/test_support.h"

namespace canvas_test {

namespace {

using gfxtest::NewCanvas;

TEST(CanvasCreation, FormatsFollowTheScreen)
{
    // The last argument chooses the alpha channel: 0 leaves the alpha mask empty, 1 puts alpha in
    // the lowest byte, below red, green and blue.
    KMX_Canvas* screen = KMX_DrawCanvas_New_ForScreen(4, 3, 0);
    EXPECT_EQ(screen->format->BitsPerPixel, 32);
    EXPECT_EQ(screen->format->Rmask, 0xFF000000u);
    EXPECT_EQ(screen->format->Amask, 0u);
    KMX_Canvas* alpha = KMX_DrawCanvas_New_ForScreen(4, 3, 1);
    EXPECT_EQ(alpha->format->Amask, 0x000000FFu);
    KMX_PixelFormat pf;
    KMX_DrawCanvas_GetScreenFormat(&pf);
    EXPECT_EQ(pf.bitsPerPixel, 32u);
    EXPECT_EQ(pf.bmask, 0x0000FF00u);
    KMX_DrawCanvas_Delete(screen);
    KMX_DrawCanvas_Delete(alpha);
}

TEST(CanvasCreation, PalettedWithKey)
{
    Color palette[256] = {};
    palette[3] = BuildColor(1, 2, 3, 255);
    KMX_Canvas* c = KMX_DrawCanvas_New_Paletted(2, 2, palette, 5);
    EXPECT_TRUE(KMX_DrawCanvas_IsPaletted(c));
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentIndex(c), 5);
    // The extracted palette is a heap copy that belongs to the caller, who must release it with
    // HFree.
    Color* copy = KMX_DrawCanvas_ExtractPalette(c);
    EXPECT_EQ(ColorToWord(copy[3]), ColorToWord(BuildColor(1, 2, 3, 255)));
    HFree(copy);
    // Index -1 stands for no transparent index, both when setting and when reading.
    KMX_DrawCanvas_SetTransparentIndex(c, -1, 0);
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentIndex(c), -1);
    KMX_DrawCanvas_Delete(c);
}

TEST(CanvasTransparency, CopyTransparencyInfo)
{
    KMX_Canvas* keyed = KMX_DrawCanvas_New_Paletted(2, 2, nullptr, 5);
    KMX_Canvas* unkeyed = KMX_DrawCanvas_New_Paletted(2, 2, nullptr, -1);
    KMX_Canvas* target = KMX_DrawCanvas_New_Paletted(2, 2, nullptr, 9);
    // The target starts with index 9, so 5 proves that an existing key is replaced. It then holds
    // 5 when the unkeyed canvas is copied, which proves that copying no key removes the old one.
    KMX_DrawCanvas_CopyTransparencyInfo(keyed, target);
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentIndex(target), 5);
    KMX_DrawCanvas_CopyTransparencyInfo(unkeyed, target);
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentIndex(target), -1);

    KMX_Canvas* rgb = NewCanvas(2, 2, false);
    KMX_DrawCanvas_SetTransparentColor(rgb, BuildColor(0, 255, 0, 255), 0);
    Color c;
    // ASSERT ends the test here on failure, since c holds no colour worth comparing unless the
    // call returns 1. A paletted canvas returns 0 below even though it has a transparent index.
    ASSERT_EQ(KMX_DrawCanvas_GetTransparentColor(rgb, &c), 1);
    EXPECT_EQ(ColorToWord(c), ColorToWord(BuildColor(0, 255, 0, 255)));
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentColor(keyed, &c), 0);
    for (KMX_Canvas* s : {keyed, unkeyed, target, rgb})
        KMX_DrawCanvas_Delete(s);
}

TEST(CanvasTransfer, ColorsRoundTripAndClampToTheCanvas)
{
    KMX_Canvas* c = NewCanvas(2, 2, true);
    // The buffers are 3 pixels wide and the canvas 2, so pixel (x, y) lies at byte (y * 3 + x) * 4
    // in both. The first byte past the canvas, number 8, is 8 * 7 = 56 on the way in; finding 0
    // there on the way out shows that it was not copied.
    uint8_t in[3 * 3 * 4];
    for (size_t i = 0; i < sizeof in; ++i)
        in[i] = uint8_t(i * 7);
    EXPECT_EQ(KMX_DrawCanvas_SetPixels(c, in, 3, 3), 1);
    uint8_t out[3 * 3 * 4] = {};
    EXPECT_EQ(KMX_DrawCanvas_GetPixels(c, out, 3, 3), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(out[(y * 3 + x) * 4 + k], in[(y * 3 + x) * 4 + k]);
    EXPECT_EQ(out[2 * 4], 0);  // third column is past the canvas: untouched
    KMX_DrawCanvas_Delete(c);
    gfxtest::LogCapture log;
    EXPECT_EQ(KMX_DrawCanvas_GetPixels(nullptr, out, 1, 1), 0);
    EXPECT_TRUE(log.contains("ERROR: KMX_DrawCanvas_TransferColors passed null canvas"));
}

TEST(CanvasTransfer, IndexesOnlyOnPalettedCanvases)
{
    KMX_Canvas* p = KMX_DrawCanvas_New_Paletted(3, 2, nullptr, -1);
    // Rows are 4 bytes apart in the buffer though the canvas is 3 wide. Byte 3 is therefore never
    // filled on the way back, and byte 4 starts the second row with 5.
    const uint8_t rows[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(KMX_DrawCanvas_SetPixelIndexes(p, rows, 4, 2), 1);
    uint8_t back[8] = {};
    EXPECT_EQ(KMX_DrawCanvas_GetPixelIndexes(p, back, 4, 2), 1);
    EXPECT_EQ(back[0], 1);
    EXPECT_EQ(back[2], 3);
    EXPECT_EQ(back[3], 0);
    EXPECT_EQ(back[4], 5);
    KMX_Canvas* t = NewCanvas(2, 2, false);
    gfxtest::LogCapture log;
    EXPECT_EQ(KMX_DrawCanvas_GetPixelIndexes(t, back, 2, 2), 0);
    EXPECT_TRUE(log.contains("not an 8bpp indexed canvasActual bits per pixel = 32"));
    KMX_DrawCanvas_Delete(p);
    KMX_DrawCanvas_Delete(t);
}

TEST(CanvasTransfer, GetPixelOutsideIsZero)
{
    KMX_Canvas* c = NewCanvas(3, 3, false);
    gfxtest::Fill(c, BuildColor(10, 20, 30, 255));
    // 3 is the first column past the right edge and -1 the row above the top; (2, 2) is the last
    // pixel inside.
    EXPECT_EQ(ColorToWord(KMX_DrawCanvas_GetPixel(c, 3, 0)), 0u);
    EXPECT_EQ(ColorToWord(KMX_DrawCanvas_GetPixel(c, 0, -1)), 0u);
    EXPECT_EQ(ColorToWord(KMX_DrawCanvas_GetPixel(c, 2, 2)), ColorToWord(BuildColor(10, 20, 30, 255)));
    KMX_DrawCanvas_Delete(c);
}

TEST(CanvasQueries, RotatedExtentAndRotationTarget)
{
    KMX_Canvas* c = NewCanvas(64, 32, true);
    Extent e;
    // Both sides come to (64 + 32) * 0.7071 = 67.9, rounded up to 68.
    KMX_DrawCanvas_GetRotatedExtent(c, 45, &e);
    EXPECT_EQ(e.width, 68);
    EXPECT_EQ(e.height, 68);
    // cos 90 degrees is not exactly 0: the ceiling of 16 + 2e-15 is 17, and
    // of 32 + 1e-15 (held wider than a double) 33.
    KMX_Canvas* t = KMX_DrawCanvas_New_RotationTarget(c, 90);
    // The size is twice the rounded-up half extent: 2 * 17 = 34 and 2 * 33 = 66.
    EXPECT_EQ(t->w, 34);
    EXPECT_EQ(t->h, 66);
    EXPECT_EQ(t->format->Amask, c->format->Amask);
    KMX_DrawCanvas_Delete(t);
    KMX_DrawCanvas_Delete(c);
}

}  // namespace

}  // namespace canvas_test
