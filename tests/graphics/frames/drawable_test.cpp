/*
 * Exercises how drawables and their frames are made, walked, copied, scaled, turned and read. A
 * test builds a drawable, works on entries of its frames array through free functions, and deletes
 * the drawable at the end. Functions that derive a frame hand it back inside a new drawable of its
 * own, so source and result are deleted separately. Pixels sit in the frame's image, whose lock is
 * shared with other threads and is tested with a second thread. The last test also installs a
 * current graphics context, which it unsets before destroying it.
 */
#include "graphics/frames/drawable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/runtime/sync.h"
#include "graphics/canvas/canvas.h"
#include "graphics/canvas/surface_helpers.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"

namespace drawable_test {

namespace {

using gfxtest::At;
using gfxtest::Str;

TEST(FrameAccessors, WrapAround)
{
    Drawable* d = NewDrawable(0, 2, 2, 5);
    Frame* f0 = &d->frames[0];
    Frame* f4 = &d->frames[4];
    struct Case {
        const char* name;
        Frame* got;
        Frame* want;
    };
    // Offsets wrap modulo the five frames, in both directions and over more than one lap: -11 from
    // 0 is -11 + 15 = 4, 7 from 4 is 11 - 10 = 1, and index 12 lands on 2. A null frame gives null
    // rather than a wrapped neighbour.
    const Case cases[] = {
        {"offset -1 from 0", GetFrameAtOffset(f0, -1), f4},
        {"offset -11 from 0", GetFrameAtOffset(f0, -11), f4},
        {"offset 7 from 4", GetFrameAtOffset(f4, 7), &d->frames[1]},
        {"next of last", GetNextFrame(f4), f0},
        {"prev of first", GetPrevFrame(f0), f4},
        {"at 12", GetFrameAt(f0, 12), &d->frames[2]},
        {"matching", GetMatchingFrame(f0, &d->frames[3]), &d->frames[3]},
        {"matching null", GetMatchingFrame(f0, nullptr), nullptr},
        {"first", GetFirstFrame(d), f0},
        {"null", GetNextFrame(nullptr), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(CountFrames(f0), 5);
    EXPECT_EQ(CountFrames(nullptr), 0);
    EXPECT_EQ(GetFrameNumber(f4), 4);
    EXPECT_EQ(GetOwningDrawable(f4), d);
    DeleteDrawable(d);
}

TEST(Drawables, ZeroWidthFramesHaveNoImage)
{
    // Flag bits outside the low four are dropped, so 0xFF is stored as 0x0F. A zero width leaves
    // the image null while height and type are still filled in, so code that uses a memory frame's
    // image has to allow for null.
    Drawable* d = NewDrawable(0xFF, 0, 7, 2);
    EXPECT_EQ(d->flags, 0x0F);
    EXPECT_EQ(d->frames[1].image, nullptr);
    EXPECT_EQ(d->frames[1].extent.height, 7);
    EXPECT_EQ(d->frames[1].type, FRAME_MEMORY_IMAGE);
    DeleteDrawable(d);
    Drawable* a = NewDrawable(DRAWABLE_ALPHA, 3, 3, 1);
    EXPECT_NE(a->frames[0].image->normal->format->Amask, 0u);
    // The new frame belongs to a separate drawable that takes over the alpha flag. It is reached,
    // and deleted, through the frame's parent.
    Frame* like = NewFrameLike(&a->frames[0], 5, 1);
    EXPECT_EQ(like->parent->flags, DRAWABLE_ALPHA);
    DeleteDrawable(like->parent);
    DeleteDrawable(a);
    EXPECT_FALSE(DeleteDrawable(nullptr));
    EXPECT_EQ(NewPalettedDrawable(nullptr, 0, 3), nullptr);
    // A count below one still makes one frame, and the accessors stay on it.
    Drawable* none = NewDrawable(0, 2, 2, 0);
    EXPECT_EQ(CountFrames(&none->frames[0]), 1);
    EXPECT_EQ(GetPrevFrame(&none->frames[0]), &none->frames[0]);
    DeleteDrawable(none);
}

// The size comes back through the two pointers. A screen frame has no image even though its size
// is not zero, and only the low two flag bits survive here, against four for a memory drawable.
TEST(Drawables, ScreenDrawableHasNoImage)
{
    int16_t w = 0, h = 0;
    Drawable* d = CreateScreenDrawable(0xFF, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(d->flags, 0x03);
    EXPECT_EQ(d->frames[0].type, FRAME_SCREEN);
    EXPECT_EQ(d->frames[0].image, nullptr);
    DeleteDrawable(d);
}

TEST(DerivedFrames, ScaleByPercent)
{
    // Half of a 1x1 frame rounds down to nothing, which is reported as null instead of an empty
    // drawable.
    Drawable* one = NewDrawable(0, 1, 1, 1);
    EXPECT_EQ(ScaleFrameByPercent(&one->frames[0], 50), nullptr);
    // Sizes and hot spot are all rounded down: 7 becomes 3 (from 3.5), 9 becomes 4 (from 4.5) and
    // the hot spot's 3 becomes 1 (from 1.5).
    Drawable* d = NewDrawable(0, 7, 9, 1);
    d->frames[0].hotSpot = Point{3, 3};
    Drawable* half = ScaleFrameByPercent(&d->frames[0], 50);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->frames[0].extent.width, 3);
    EXPECT_EQ(half->frames[0].extent.height, 4);
    EXPECT_EQ(half->frames[0].hotSpot.x, 1);
    EXPECT_EQ(half->frames[0].hotSpot.y, 1);
    for (Drawable* x : {one, d, half})
        DeleteDrawable(x);
}

TEST(DerivedFrames, ResizeKeepsPaletteAndScalesHotSpot)
{
    Color palette[256] = {};
    palette[1] = BuildColor(10, 20, 30, 255);
    Drawable* d = NewPalettedDrawable(palette, 4, 4);
    d->frames[0].hotSpot = Point{2, 1};
    const uint8_t ones[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    PutFrameIndexRows(&d->frames[0], ones, 4, 4);
    Drawable* big = ResizeFrame(&d->frames[0], 8, 6);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(IsFramePaletted(&big->frames[0]));
    // Each axis scales by its own ratio and rounds down: x is 2 * 8 / 4 = 4, y is 1 * 6 / 4 = 1.5,
    // kept as 1.
    EXPECT_EQ(big->frames[0].hotSpot.x, 4);
    EXPECT_EQ(big->frames[0].hotSpot.y, 1);
    // The last pixel of the 8x6 result shows that the index fill reached the far corner and that
    // the palette came along with it.
    EXPECT_EQ(Str(ReadFramePixel(&big->frames[0], Point{7, 5})), Str(palette[1]));
    DeleteDrawable(big);
    DeleteDrawable(d);
}

TEST(DerivedFrames, DuplicateCopiesPixelsAndHotSpot)
{
    Drawable* d = NewDrawable(0, 3, 3, 1);
    d->frames[0].hotSpot = Point{1, 2};
    const Rect dot{{2, 0}, {1, 1}};
    KMX_DrawImage_Rect(&dot, BuildColor(1, 2, 3, 255), DRAWMODE_DEFAULT, d->frames[0].image);
    Drawable* copy = DuplicateFrame(&d->frames[0]);
    EXPECT_EQ(copy->frames[0].hotSpot.y, 2);
    EXPECT_EQ(Str(ReadFramePixel(&copy->frames[0], Point{2, 0})), Str(BuildColor(1, 2, 3, 255)));
    DeleteDrawable(copy);
    DeleteDrawable(d);
}

TEST(DerivedFrames, CopiesKeepTranslucentPixelsExact)
{
    // A translucent pixel over a transparent one and an opaque one: a copy
    // that blends would darken the first and mix the others.
    const Color half = BuildColor(200, 100, 50, 128);
    const Color clear = BuildColor(10, 20, 30, 0);
    const Color solid = BuildColor(1, 2, 3, 255);
    // The field at is where the half-transparent pixel lands in the copy. Extracting from corner
    // (1, 0) moves it to (0, 0), while the other two ways leave it at (1, 0).
    struct Case { const char* what; Drawable* (*copy)(Frame*); Point at; };
    const Case cases[] = {
        {"duplicate", [](Frame* f) { return DuplicateFrame(f); }, {1, 0}},
        {"extract", [](Frame* f) { const Rect r{{1, 0}, {2, 2}}; return ExtractFrameRect(f, &r); }, {0, 0}},
        {"rotate by 0", [](Frame* f) { return MakeRotatedFrame(f, 0); }, {1, 0}},
    };
    for (const Case& c : cases) {
        Drawable* d = NewDrawable(DRAWABLE_ALPHA, 4, 2, 1);
        SDL_Surface* s = d->frames[0].image->normal;
        // The exact copies below mean something only if the source has blending switched on, since
        // that is when a plain blit would mix the pixels.
        ASSERT_TRUE(KMX_IsSurfaceAlphaBlended(s)) << "the source blends when drawn";
        gfxtest::Put(s, 1, 0, half);
        gfxtest::Put(s, 2, 0, clear);
        gfxtest::Put(s, 1, 1, solid);
        Drawable* copy = c.copy(&d->frames[0]);
        ASSERT_NE(copy, nullptr) << c.what;
        Frame* f = &copy->frames[0];
        const Point at = c.at;
        // The three pixels keep their layout in the copy: the clear one is to the right of the
        // translucent one, the solid one below it.
        EXPECT_EQ(Str(ReadFramePixel(f, at)), Str(half)) << c.what;
        EXPECT_EQ(Str(ReadFramePixel(f, Point{int16_t(at.x + 1), at.y})), Str(clear)) << c.what;
        EXPECT_EQ(Str(ReadFramePixel(f, Point{at.x, int16_t(at.y + 1)})), Str(solid)) << c.what;
        // A copy that turns blending off for its own blit has to restore it, or later drawing of
        // the source would change.
        EXPECT_TRUE(KMX_IsSurfaceAlphaBlended(s)) << c.what << ": the source keeps its blend mode";
        DeleteDrawable(copy);
        DeleteDrawable(d);
    }
}

TEST(DerivedFrames, RotatedHotSpotTurnsWithThePicture)
{
    Drawable* d = NewDrawable(0, 10, 10, 1);
    struct Case {
        Point hot;
        int degrees;
        Point want;
    };
    const Case cases[] = {
        {{5, 5}, 45, {8, 8}},    // centre stays the centre of the 16x16 result
        // A quarter turn of 10x10 gives 12x12 (the ceilings count the tiny
        // cosine), the picture one pixel in from each edge.
        {{0, 5}, 90, {6, 11}},   // left middle turns to bottom middle
        {{10, 5}, 90, {6, 1}},   // right middle turns to top middle
    };
    // The hot spot turns about the centre. For {0, 5} at 90 degrees the offset from (5, 5) is (-5,
    // 0), which turns to (0, 5); added to the new centre (6, 6) that gives (6, 11).
    for (const Case& c : cases) {
        d->frames[0].hotSpot = c.hot;
        Drawable* r = MakeRotatedFrame(&d->frames[0], c.degrees);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->frames[0].hotSpot.x, c.want.x) << c.degrees;
        EXPECT_EQ(r->frames[0].hotSpot.y, c.want.y) << c.degrees;
        DeleteDrawable(r);
    }
    DeleteDrawable(d);
}

TEST(FramePixels, ColourKeyAndBounds)
{
    Drawable* d = NewDrawable(0, 2, 2, 1);
    Frame* f = &d->frames[0];
    SetFrameColorKey(f, BuildColor(0, 0, 0, 255));
    EXPECT_EQ(KMX_DrawCanvas_GetTransparentIndex(f->image->normal) >= 0, true);
    Rect bounds;
    // Bounds are placed relative to the hot spot, so a hot spot at (1, 1) puts the corner at -1
    // while the width stays 2.
    f->hotSpot = Point{1, 1};
    EXPECT_TRUE(GetFrameBounds(f, &bounds));
    EXPECT_EQ(bounds.corner.x, -1);
    EXPECT_EQ(bounds.extent.width, 2);
    // A point outside the 2x2 frame reads as an all-zero colour.
    EXPECT_EQ(ColorToWord(ReadFramePixel(f, Point{5, 5})), 0u);
    EXPECT_FALSE(IsFramePaletted(f));
    EXPECT_EQ(SetFrameHotSpot(nullptr, Point{3, 3}).x, 0);
    DeleteDrawable(d);
}

// The renderer may be drawing the image on another thread; a colour block
// transfer must wait for the image lock instead of racing it.
TEST(FramePixels, ColourBlocksTakeTheImageLock)
{
    Drawable* d = NewDrawable(DRAWABLE_ALPHA, 2, 2, 1);
    Frame* f = &d->frames[0];
    const uint8_t block[16] = {9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255};
    std::atomic<bool> done{false};
    // The lock is held by this thread, so the transfer has to run on another one to show whether
    // it waits.
    Mutex_lock(f->image->lock);  // the "renderer" holds the image
    std::thread writer([&] {
        PutFrameColorBlock(f, block, 2, 2);
        done = true;
    });
    // Leaves the writer time to reach the lock; a transfer that ignored the lock would normally be
    // finished by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done.load());
    // The unlock must come before the join, because the writer cannot end while the lock is held.
    Mutex_unlock(f->image->lock);
    writer.join();
    EXPECT_TRUE(done.load());
    uint8_t out[16] = {};
    // The same check for reading. The out array is examined only after the reader is joined, so
    // the two threads never touch it at once.
    Mutex_lock(f->image->lock);
    std::atomic<bool> read{false};
    std::thread reader([&] {
        GetFrameColorBlock(f, out, 2, 2);
        read = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(read.load());
    Mutex_unlock(f->image->lock);
    reader.join();
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[15], 255);
    DeleteDrawable(d);
}

// The outcome depends on the foreground frame. With an offscreen one the call logs a message and
// still returns a frame of the requested size; with a screen one it queues a copy command whose
// target is the new frame's image.
TEST(LoadDisplayPixmap, OffscreenTargetLogsAndGivesAnEmptyFrame)
{
    GraphicsContext* c = CreateGraphicsContext();
    SetGraphicsContext(c);
    Drawable* off = NewDrawable(0, 8, 8, 1);
    SetForegroundFrame(&off->frames[0]);
    const Rect r{{0, 0}, {4, 3}};
    gfxtest::LogCapture log;
    Drawable* got = LoadDisplayPixmap(&r, nullptr);
    EXPECT_TRUE(log.contains("Unimplemented function activated: LoadDisplayPixmap()"));
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->flags, 0x06);
    EXPECT_EQ(got->frames[0].extent.width, 4);
    DeleteDrawable(got);

    int16_t w, h;
    Drawable* screen = CreateScreenDrawable(0, &w, &h);
    SetForegroundFrame(&screen->frames[0]);
    gfxtest::QueuedCommands queue;
    got = LoadDisplayPixmap(&r, nullptr);
    ASSERT_EQ(queue.commands().size(), 1u);
    EXPECT_EQ(queue.commands()[0].kind, DCQ_COPYTOIMAGE);
    EXPECT_EQ(queue.commands()[0].copyToImage.image, got->frames[0].image);
    // The queued command still points at the image of got, so the queue is emptied before that
    // image is deleted.
    queue.clear();
    DeleteDrawable(got);
    // The context is unset before it is destroyed, so no later code finds a dead one as current.
    // The frames it used as foreground are deleted after it.
    SetGraphicsContext(nullptr);
    DestroyGraphicsContext(c);
    DeleteDrawable(screen);
    DeleteDrawable(off);
}

}  // namespace

}  // namespace drawable_test
