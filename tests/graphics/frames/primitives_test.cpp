/*
 * Draws rectangles, points, lines and stamps through the KMX_Prim calls and checks where they end
 * up. The foreground frame decides the path: with the off-screen frame the pixels change at once
 * and are read back from its surface, while with the screen frame the call leaves draw commands in
 * the queue, whose fields are compared instead. Each test therefore picks its frame with
 * SetForegroundFrame before it draws. The fixture rebuilds the state the tests share, which is the
 * colour maps, the current context, the draw scale and the command queue.
 */
#include "graphics/frames/primitives.h"

#include <gtest/gtest.h>

#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/drawing/draw_scale.h"
#include "graphics/frames/drawable.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"

namespace primitives_test {

namespace {

using gfxtest::At;
using gfxtest::Str;

const Color kRed = BuildColor(255, 0, 0, 255);
const Color kBlack = BuildColor(0, 0, 0, 255);

// The casts are needed because brace initialisation rejects a narrowing from int to int16_t;
// arguments have to fit 16 bits.
Rect R(int x, int y, int w, int h) { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }

// A context drawing into an off-screen frame or into the screen.
class PrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitColorMaps();
        context = CreateGraphicsContext();
        SetGraphicsContext(context);
        offscreen = NewDrawable(0, 16, 16, 1);
        int16_t w, h;
        screen = CreateScreenDrawable(0, &w, &h);
        // Emptied last, so the command counts in the tests include nothing left from the set-up.
        queue.clear();
    }
    void TearDown() override
    {
        // Queued stamps can hold colour-map references, so the queue is emptied before the
        // drawables and the colour maps go.
        queue.clear();
        // The scale outlives a test, and 256 is full size; without this the 128 set by the first
        // test would shrink later drawing.
        SetDrawScale(256);
        // The context is detached before it is destroyed, so the current context never points at a
        // dead one.
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(context);
        DeleteDrawable(offscreen);
        DeleteDrawable(screen);
        UninitColorMaps();
    }
    SDL_Surface* canvas() { return offscreen->frames[0].image->normal; }
    GraphicsContext* context;
    Drawable* offscreen;
    Drawable* screen;
    gfxtest::QueuedCommands queue;
};

TEST_F(PrimitivesTest, FillRectFollowsTheDrawScale)
{
    SetForegroundFrame(&offscreen->frames[0]);
    SetDrawScale(128);
    const Rect r = R(1, 1, 5, 3);
    // The origin moves the corner from (1, 1) to (3, 1). At full size the fill would then reach
    // column 7 and row 3; at 128, half of 256, the 5 by 3 extent becomes 2.5 by 1.5 and the pixels
    // checked show it covering columns 3 to 5 and rows 1 to 2.
    KMX_Prim_FillRect(&r, kRed, DRAWMODE_DEFAULT, Point{2, 0});
    EXPECT_EQ(Str(At(canvas(), 3, 1)), Str(kRed));
    EXPECT_EQ(Str(At(canvas(), 5, 2)), Str(kRed));
    EXPECT_EQ(Str(At(canvas(), 6, 1)), Str(kBlack));
    EXPECT_EQ(Str(At(canvas(), 3, 3)), Str(kBlack));
    EXPECT_EQ(offscreen->frames[0].image->dirty, 1);
}

TEST_F(PrimitivesTest, ThickOutlineIsFourFills)
{
    SetForegroundFrame(&screen->frames[0]);
    const Rect r = R(0, 0, 10, 10);
    KMX_Prim_Rect(&r, kRed, DRAWMODE_DEFAULT, Point{0, 0}, true);
    const auto& cmds = queue.commands();
    ASSERT_EQ(cmds.size(), 4u);
    // Top, left, right and bottom bands, each 4 thick and overlapping in the corners. The right
    // and bottom ones start at 10 - 4 = 6, so the outline stays inside the rectangle.
    const Rect want[4] = {R(0, 0, 10, 4), R(0, 0, 4, 10), R(6, 0, 4, 10), R(0, 6, 10, 4)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cmds[size_t(i)].kind, DCQ_RECT);
        EXPECT_EQ(cmds[size_t(i)].rect.rect.corner.x, want[i].corner.x) << i;
        EXPECT_EQ(cmds[size_t(i)].rect.rect.corner.y, want[i].corner.y) << i;
        EXPECT_EQ(cmds[size_t(i)].rect.rect.extent.width, want[i].extent.width) << i;
        EXPECT_EQ(cmds[size_t(i)].rect.rect.extent.height, want[i].extent.height) << i;
    }
}

TEST_F(PrimitivesTest, PointAndLineGetTheOrigin)
{
    SetForegroundFrame(&screen->frames[0]);
    KMX_Prim_Point(Point{1, 2}, kRed, DRAWMODE_DEFAULT, Point{10, 20}, true);
    const Line l{{0, 0}, {5, 5}};
    KMX_Prim_Line(&l, kRed, DRAWMODE_DEFAULT, Point{1, 1}, 2);
    const auto& cmds = queue.commands();
    ASSERT_EQ(cmds.size(), 2u);
    // 1 + 10 = 11: the thick point grows to 3 pixels from its corner and is not centred on it.
    EXPECT_EQ(cmds[0].rect.rect.corner.x, 11);
    EXPECT_EQ(cmds[0].rect.rect.extent.width, 3);
    EXPECT_EQ(cmds[1].kind, DCQ_LINE);
    // The origin is added to the end point as well, 5 + 1 = 6.
    EXPECT_EQ(cmds[1].line.x2, 6);
    EXPECT_EQ(cmds[1].line.thickness, 2);
}

TEST_F(PrimitivesTest, StampOfPalettedImageWithoutMapQueuesNoMap)
{
    SetForegroundFrame(&screen->frames[0]);
    Drawable* d = NewPalettedDrawable(nullptr, 4, 4);
    d->frames[0].hotSpot = Point{2, 2};
    const Stamp s{{5, 5}, &d->frames[0]};
    KMX_Prim_Stamp(&s, DRAWMODE_DEFAULT, Point{0, 0}, false);
    ASSERT_EQ(queue.commands().size(), 1u);
    const DrawCommand& c = queue.commands()[0];
    EXPECT_EQ(c.kind, DCQ_IMAGE);
    EXPECT_EQ(c.image.colorMap, nullptr);
    EXPECT_EQ(c.image.scale, 0);
    // Stamping copies the frame's hot spot to its image; the test itself set it on the frame only.
    EXPECT_EQ(d->frames[0].image->hotSpot.x, 2);
    queue.clear();
    DeleteDrawable(d);
}

TEST_F(PrimitivesTest, StampWithAColourMapCarriesAReference)
{
    std::vector<uint8_t> data(2 + COLORMAP_DATA_BYTES, 9);
    data[0] = 2;
    data[1] = 2;
    // The two leading bytes are 2, and the image below asks for map 2, so the stamp finds this
    // map.
    SetColorMap(ColorMapData(data));
    SetForegroundFrame(&screen->frames[0]);
    Drawable* d = NewPalettedDrawable(nullptr, 4, 4);
    d->frames[0].image->colorMapIndex = 2;
    const Stamp s{{0, 0}, &d->frames[0]};
    KMX_Prim_Stamp(&s, DRAWMODE_DEFAULT, Point{0, 0}, true);
    ASSERT_EQ(queue.commands().size(), 1u);
    ColorMap* map = queue.commands()[0].image.colorMap;
    ASSERT_NE(map, nullptr);
    // The queued command holds one reference beside the one that existed before, so the map stays
    // alive until the command is done with.
    EXPECT_EQ(map->refcount, 2);
    // A colour-map number from content that names no map draws without one.
    d->frames[0].image->colorMapIndex = 200;
    gfxtest::LogCapture log;
    KMX_Prim_Stamp(&s, DRAWMODE_DEFAULT, Point{0, 0}, true);
    EXPECT_EQ(queue.commands()[1].image.colorMap, nullptr);
    queue.clear();
    DeleteDrawable(d);
}

TEST_F(PrimitivesTest, StampIntoAnImageDrawsAtOnce)
{
    SetForegroundFrame(&offscreen->frames[0]);
    Drawable* d = NewDrawable(0, 2, 2, 1);
    const Rect all = R(0, 0, 2, 2);
    KMX_DrawImage_Rect(&all, kRed, DRAWMODE_DEFAULT, d->frames[0].image);
    // The hot spot lands on the stamp's point, so the 2 by 2 image at (4, 4) covers (3, 3) to (4,
    // 4) and leaves (5, 5) black.
    d->frames[0].hotSpot = Point{1, 1};
    const Stamp s{{4, 4}, &d->frames[0]};
    KMX_Prim_Stamp(&s, DRAWMODE_DEFAULT, Point{0, 0}, false);
    EXPECT_TRUE(queue.commands().empty());
    EXPECT_EQ(Str(At(canvas(), 3, 3)), Str(kRed));
    EXPECT_EQ(Str(At(canvas(), 5, 5)), Str(kBlack));
    KMX_Prim_StampFill(&s, BuildColor(0, 255, 0, 255), DRAWMODE_DEFAULT, Point{0, 0}, false);
    EXPECT_EQ(Str(At(canvas(), 4, 4)), Str(BuildColor(0, 255, 0, 255)));
    DeleteDrawable(d);
}

TEST_F(PrimitivesTest, MissingFramesAndImagesAreLogged)
{
    SetForegroundFrame(&offscreen->frames[0]);
    gfxtest::LogCapture log;
    const Stamp none{{0, 0}, nullptr};
    KMX_Prim_Stamp(&none, DRAWMODE_DEFAULT, Point{0, 0}, false);
    EXPECT_TRUE(log.contains("KMX_Prim_Stamp: Tried to draw a NULL frame"));
    // The screen's frame exists but has no image, which takes a different error path from a null
    // frame.
    const Stamp screenStamp{{0, 0}, &screen->frames[0]};
    KMX_Prim_StampFill(&screenStamp, kRed, DRAWMODE_DEFAULT, Point{0, 0}, false);
    EXPECT_TRUE(log.contains("Non-existent image to KMX_Prim_StampFill()"));
    KMX_Prim_MaskFrame(nullptr, nullptr, DRAWMODE_DEFAULT, nullptr);
    EXPECT_TRUE(log.contains("KMX_Prim_MaskFrame: NULL frame passed"));
    KMX_Prim_MaskFrame(&screen->frames[0], &offscreen->frames[0], DRAWMODE_DEFAULT, nullptr);
    EXPECT_TRUE(log.contains("Non-existent layer image to KMX_Prim_MaskFrame()"));
}

}  // namespace

}  // namespace primitives_test
