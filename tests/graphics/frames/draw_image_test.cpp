#include "graphics/frames/draw_image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/runtime/sync.h"
#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/frames/color_map.h"
#include "graphics/test_support.h"

namespace draw_image_test {

namespace {

using gfxtest::At;
using gfxtest::Fill;
using gfxtest::NewCanvas;
using gfxtest::Str;

const Color kRed = BuildColor(255, 0, 0, 255);

TEST(DrawImage, NewTakesItsCanvasInDisplayFormat)
{
    SDL_Surface* odd = SDL_CreateRGBSurface(0, 3, 2, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    KMX_DrawImage* image = KMX_DrawImage_New(odd);
    EXPECT_EQ(image->normal->format->Rmask, 0xFF000000u);
    EXPECT_EQ(image->extent.width, 3);
    EXPECT_EQ(image->colorMapIndex, -1);
    EXPECT_EQ(image->lastScaleType, -1);
    KMX_DrawImage_Delete(image);
    KMX_DrawImage* pal = KMX_DrawImage_New(gfxtest::NewPaletted(2, 2));
    EXPECT_TRUE(KMX_DrawCanvas_IsPaletted(pal->normal));
    KMX_DrawImage_Delete(pal);
    gfxtest::LogCapture log;
    KMX_DrawImage_Delete(nullptr);
    EXPECT_TRUE(log.contains("INTERNAL ERROR: Tried to delete a null image!"));
}

TEST(DrawImage, RescaleCacheIsKeptUntilTheImageIsDrawnInto)
{
    KMX_Canvas* c = NewCanvas(8, 8, false);
    Fill(c, kRed);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    SDL_Surface* screen = NewCanvas(16, 16, false);
    KMX_DrawCanvas_Image(image, 0, 0, 128, 1, nullptr, DRAWMODE_DEFAULT, screen);
    KMX_Canvas* scaled = image->scaled;
    ASSERT_NE(scaled, nullptr);
    gfxtest::Put(scaled, 0, 0, BuildColor(0, 255, 0, 255));  // a mark the rescale would overwrite
    KMX_DrawCanvas_Image(image, 0, 0, 128, 1, nullptr, DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(At(scaled, 0, 0).g, 255);  // not rescaled again
    const Rect dot{{7, 7}, {1, 1}};
    KMX_DrawImage_Rect(&dot, kRed, DRAWMODE_DEFAULT, image);
    EXPECT_EQ(image->dirty, 1);
    KMX_DrawCanvas_Image(image, 0, 0, 128, 1, nullptr, DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(image->scaled, 0, 0)), Str(kRed));
    EXPECT_EQ(image->dirty, 0);
    SDL_FreeSurface(screen);
    KMX_DrawImage_Delete(image);
}

TEST(DrawImage, PalettedMipmapUnderAnotherColourMapIsDropped)
{
    KMX_DrawImage* image = KMX_DrawImage_New(gfxtest::NewPaletted(8, 8));
    KMX_DrawImage* mip = KMX_DrawImage_New(gfxtest::NewPaletted(4, 4));
    image->colorMapIndex = 3;
    mip->colorMapIndex = 3;
    KMX_DrawImage_SetMipmap(image, mip, 1, 2);
    EXPECT_EQ(image->mipmap, mip->normal);
    EXPECT_EQ(image->mipmapHotSpot.y, 2);
    mip->colorMapIndex = 4;
    KMX_DrawImage_SetMipmap(image, mip, 1, 2);
    EXPECT_EQ(image->mipmap, nullptr);
    KMX_DrawImage_Delete(mip);
    KMX_DrawImage_Delete(image);
}

// The image holds a reference to the mipmap's pixels: deleting the mipmap's
// own image (as the renderer does on its DELETEIMAGE) leaves them alive for
// trilinear scaling.
TEST(DrawImage, MipmapOutlivesTheImageItCameFrom)
{
    KMX_Canvas* c = NewCanvas(8, 8, true);
    Fill(c, kRed);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    KMX_Canvas* m = NewCanvas(4, 4, true);
    Fill(m, BuildColor(0, 0, 255, 255));
    KMX_DrawImage* mip = KMX_DrawImage_New(m);
    KMX_DrawImage_SetMipmap(image, mip, 0, 0);
    KMX_DrawImage_Delete(mip);
    ASSERT_NE(image->mipmap, nullptr);
    SDL_Surface* screen = NewCanvas(16, 16, false);
    KMX_DrawCanvas_Image(image, 0, 0, 128, 3, nullptr, DRAWMODE_DEFAULT, screen);
    EXPECT_EQ(Str(At(screen, 1, 1)), Str(BuildColor(0, 0, 255, 255)));
    SDL_FreeSurface(screen);
    KMX_DrawImage_Delete(image);  // releases the last reference
}

TEST(DrawImage, RotatedImageHasTheRotatedSize)
{
    KMX_DrawImage* image = KMX_DrawImage_New(NewCanvas(64, 32, true));
    KMX_DrawImage* turned = KMX_DrawImage_New_Rotated(image, 45);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->extent.width, 68);
    EXPECT_EQ(turned->extent.height, 68);
    gfxtest::LogCapture log;
    EXPECT_EQ(KMX_DrawImage_New_Rotated(nullptr, 45), nullptr);
    EXPECT_TRUE(log.contains("KMX_DrawImage_New_Rotated: source canvas is NULL! Failing."));
    KMX_DrawImage_Delete(turned);
    KMX_DrawImage_Delete(image);
}

TEST(DrawImage, IntersectAndCopyRect)
{
    KMX_DrawImage* a = KMX_DrawImage_New(NewCanvas(4, 4, true));
    KMX_DrawImage* b = KMX_DrawImage_New(NewCanvas(4, 4, true));
    const Rect dot{{1, 1}, {1, 1}};
    KMX_DrawImage_Rect(&dot, kRed, DRAWMODE_DEFAULT, a);
    const Rect whole{{0, 0}, {4, 4}};
    EXPECT_FALSE(KMX_DrawImage_Intersect(a, Point{0, 0}, b, Point{0, 0}, &whole));
    KMX_DrawImage_CopyRect(a, &whole, b, Point{0, 0});
    EXPECT_EQ(b->dirty, 1);
    EXPECT_TRUE(KMX_DrawImage_Intersect(a, Point{0, 0}, b, Point{0, 0}, &whole));
    EXPECT_TRUE(KMX_DrawImage_Intersect(a, Point{0, 0}, a, Point{0, 0}, &whole));
    KMX_DrawImage_Delete(a);
    KMX_DrawImage_Delete(b);
}

// Drawing one image into another takes the source's lock before the
// target's. While another thread holds the source, a drawing thread waits
// for it without holding the target, so a third thread can still take the
// target. (Taken the other way round the third thread would wait until the
// source is released; the test then fails instead of hanging.)
TEST(DrawImage, DrawingIntoAnImageLocksTheSourceFirst)
{
    KMX_DrawImage* source = KMX_DrawImage_New(NewCanvas(4, 4, true));
    KMX_DrawImage* target = KMX_DrawImage_New(NewCanvas(4, 4, true));
    Mutex_lock(source->lock);
    std::thread drawer([&] { KMX_DrawImage_Image(source, 0, 0, 256, 1, nullptr, DRAWMODE_DEFAULT, target); });
    SDL_Delay(20);  // give the drawer time to block on the first lock it wants
    std::atomic<bool> targetTaken{false};
    std::thread other([&] {
        Mutex_lock(target->lock);
        targetTaken = true;
        Mutex_unlock(target->lock);
    });
    for (int i = 0; i < 200 && !targetTaken; ++i)
        SDL_Delay(5);
    EXPECT_TRUE(targetTaken.load());
    Mutex_unlock(source->lock);
    drawer.join();
    other.join();
    EXPECT_EQ(target->dirty, 1);
    KMX_DrawImage_Delete(source);
    KMX_DrawImage_Delete(target);
}

}  // namespace

}  // namespace draw_image_test
