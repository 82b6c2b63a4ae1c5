/*
 * Exercises the drawing calls along two routes. In the first, a fixture makes a fresh context
 * current and selects an off-screen frame and a colour, and the tests then read the resulting
 * pixels. In the second, the target is the screen, so the tests pop the queued commands or look at
 * the calls recorded by the test backend. Clip, colours and scale are state that persists between
 * calls, which is why expected positions combine the clip corner, the frame's hot spot and the
 * given point.
 */
#include "graphics/drawing/drawing_api.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/timing.h"
#include "fakes/manual_clock.h"
#include "graphics/drawing/crossfade.h"
#include "graphics/drawing/draw_scale.h"
#include "graphics/drawing/primitive_list.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/renderer_fixture.h"
#include "graphics/test_support.h"

namespace drawing_api_test {

namespace {

using gfxtest::At;
using gfxtest::Str;

const Color kRed = BuildColor(255, 0, 0, 255);
const Color kGreen = BuildColor(0, 255, 0, 255);
const Color kBlack = BuildColor(0, 0, 0, 255);

Rect R(int x, int y, int w, int h) { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }

// Drawing into a 32 x 32 off-screen frame with its hot spot at (1, 2).
class DrawingApiTest : public ::testing::Test {
protected:
    // The context is made current before the frame and colour are selected, and each test gets a
    // new one, so a clip or scale set by one test does not reach the next.
    void SetUp() override
    {
        context = CreateGraphicsContext();
        SetGraphicsContext(context);
        frame = NewDrawable(0, 32, 32, 1);
        frame->frames[0].hotSpot = Point{1, 2};
        SetForegroundFrame(&frame->frames[0]);
        SetForegroundColor(kRed);
    }
    // The context is detached before it is destroyed, and the drawable goes last because the
    // context had one of its frames selected.
    void TearDown() override
    {
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(context);
        DeleteDrawable(frame);
    }
    SDL_Surface* canvas() { return frame->frames[0].image->normal; }
    // Scans the whole 32x32 canvas, so an exact count also proves that nothing was drawn in an
    // unexpected place.
    int CountColour(Color c)
    {
        int n = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                n += SameColor(At(canvas(), x, y), c);
        return n;
    }
    GraphicsContext* context;
    Drawable* frame;
};

TEST_F(DrawingApiTest, ClipShiftsTheOriginAndAMissingClipDrawsNothing)
{
    // The point lands at clip corner plus hot spot plus coordinate: 10 + 1 + 0 = 11 and 20 + 2 + 0
    // = 22.
    const Rect clip = R(10, 20, 5, 5);
    SetClipRect(&clip);
    PlotPointXY(0, 0);
    EXPECT_EQ(Str(At(canvas(), 11, 22)), Str(kRed));
    EXPECT_EQ(CountColour(kRed), 1);

    // Starts beyond the 32x32 frame, so nothing visible remains. The count stays at the one point
    // drawn earlier.
    const Rect outside = R(40, 40, 5, 5);
    SetClipRect(&outside);
    DrawFilledRectXYWH(0, 0, 4, 4);
    DrawLineXY(0, 0, 3, 3);
    EXPECT_EQ(CountColour(kRed), 1);
}

TEST_F(DrawingApiTest, ClearDrawableAreaFillsTheVisibleArea)
{
    // Clearing takes the clip corner without the hot spot: columns 4 to 9 and rows 4 to 6, which
    // is 6 * 3 = 18 pixels.
    const Rect clip = R(4, 4, 6, 3);
    SetClipRect(&clip);
    SetBackgroundColor(kGreen);
    ClearDrawableArea();
    EXPECT_EQ(CountColour(kGreen), 18);
    EXPECT_EQ(Str(At(canvas(), 4, 4)), Str(kGreen));
    EXPECT_EQ(Str(At(canvas(), 9, 6)), Str(kGreen));
}

TEST_F(DrawingApiTest, DrawScaleZeroMeansOneToOne)
{
    // The setters return the previous value, so this first call also shows that a new context
    // starts at 256, and the mode check below shows a start at 1.
    EXPECT_EQ(SetDrawScale(128), 256);
    EXPECT_EQ(SetDrawScale(0), 128);
    EXPECT_EQ(GetDrawScale(), 256);
    EXPECT_EQ(SetDrawScaleMode(2), 1);
    EXPECT_EQ(SetDrawScaleMode(1), 2);
    // The y value fills the high 16 bits and x the low 16, so x = -1 becomes FFFF without spilling
    // into y.
    EXPECT_EQ(MakePoint(-1, 2), 0x0002FFFFu);
}

TEST_F(DrawingApiTest, PrimitiveListFollowsTheLinks)
{
    BatchPrimitive list[4] = {};
    // The index of the next entry sits in the upper half of the links word.
    auto link = [](uint16_t next) { return uint32_t(next) << 16; };
    list[0].links = link(2);
    list[0].kind = PRIM_POINT;
    list[0].colour = kGreen;
    list[0].shape.point = Point{3, 3};
    list[1].links = link(PRIM_END_OF_LIST);  // never reached
    list[1].kind = PRIM_FILLRECT;
    list[1].colour = kGreen;
    list[1].shape.rect = R(0, 0, 30, 30);
    list[2].links = link(3);
    // Its link must still be followed, otherwise the big point in entry 3 would not appear.
    list[2].kind = 9;  // unknown: skipped
    list[3].links = link(PRIM_END_OF_LIST);
    list[3].kind = PRIM_BIGPOINT;
    list[3].colour = kRed;
    list[3].shape.point = Point{10, 10};
    DrawPrimitiveList(list, 0, 0);
    EXPECT_EQ(Str(At(canvas(), 4, 5)), Str(kGreen)) << "drawn at the hot spot";
    // Entry 1 would add a 30x30 green block, so a count of one proves that the walk went from 0
    // straight to 2.
    EXPECT_EQ(CountColour(kGreen), 1);
    // A big point covers nine pixels where a plain point covers one.
    EXPECT_EQ(CountColour(kRed), 9);

    // An empty list with flag 1 only clears.
    SetBackgroundColor(kBlack);
    DrawPrimitiveList(list, PRIM_END_OF_LIST, 1);
    EXPECT_EQ(CountColour(kBlack), 32 * 32);
}

TEST_F(DrawingApiTest, FrameMaskTakesTheLayerFirst)
{
    Drawable* base = NewDrawable(DRAWABLE_ALPHA, 4, 4, 1);
    SDL_Surface* s = base->frames[0].image->normal;
    gfxtest::Fill(s, BuildColor(0, 0, 0, 0));
    gfxtest::Put(s, 2, 2, kGreen);
    const Color blue = BuildColor(0, 0, 255, 255);
    // With no layer given, the colour is applied to the base itself. The green pixel turns blue,
    // while pixels with alpha 0 stay transparent.
    ApplyFrameMask(nullptr, &base->frames[0], DRAWMODE_DEFAULT, &blue);
    EXPECT_EQ(At(s, 2, 2).b, 255) << "the colour lands on the base's pixels";
    EXPECT_EQ(At(s, 2, 2).g, 0);
    EXPECT_EQ(At(s, 1, 1).a, 0) << "and nowhere else";
    DeleteDrawable(base);
}

// --- On the screen, through the queue -------------------------------------------

using DrawingApiScreenTest = gfxtest::RendererTest;

// Empties the queue in order, so a second call returns just the commands queued since the first.
std::vector<DrawCommand> PopAll(void)
{
    std::vector<DrawCommand> out;
    DrawCommand c;
    while (KMX_DCQ_Pop(&c))
        out.push_back(c);
    return out;
}

TEST_F(DrawingApiScreenTest, ClearScreenAreaFillsTheWholeScreenFromTheCorner)
{
    GraphicsContext* context = CreateGraphicsContext();
    SetGraphicsContext(context);
    int16_t w, h;
    Drawable* screenDrawable = CreateScreenDrawable(0, &w, &h);
    // A hot spot away from the corner shows that the screen clear ignores it: the queued rectangle
    // still starts at x = 0.
    screenDrawable->frames[0].hotSpot = Point{5, 5};
    SetForegroundFrame(&screenDrawable->frames[0]);
    ClearScreenArea();
    std::vector<DrawCommand> got = PopAll();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, DCQ_RECT);
    EXPECT_EQ(got[0].rect.rect.corner.x, 0);
    EXPECT_EQ(got[0].rect.rect.extent.width, ScreenWidth);
    EXPECT_EQ(got[0].rect.rect.extent.height, ScreenHeight);

    // Both calls queue a copy from screen 0: the first goes to screen 1, the second to screen 2.
    SaveToExtraScreen(nullptr);
    CopyScreenToTransition();
    got = PopAll();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].copy.source, 0);
    EXPECT_EQ(got[0].copy.dest, 1);
    EXPECT_EQ(got[1].copy.dest, 2);

    SetGraphicsContext(nullptr);
    DestroyGraphicsContext(context);
    DeleteDrawable(screenDrawable);
}

TEST_F(DrawingApiScreenTest, CrossfadeOfKindTwoDoesNothing)
{
    // Set beforehand so that a fade, which would change this value or queue commands, could not go
    // unnoticed.
    TransitionAmount = 255;
    CrossfadeScreen(2, nullptr);
    EXPECT_EQ(TransitionAmount.load(), 255);
    EXPECT_EQ(KMX_DCQ_FullSize(), 0);
}

TEST_F(DrawingApiScreenTest, CrossfadeFadesTheOldPictureOutOver434Ticks)
{
    fakes::ManualClock clock;
    const TimeCount start = TimeCount_now();
    CrossfadeScreen(0, nullptr);
    EXPECT_EQ(TransitionAmount.load(), 255);
    const TimeCount took = TimeCount_now() - start;
    EXPECT_GE(took, 434u);
    // The fade may overrun its length by less than 16 ticks, so results from 434 to 449 pass.
    EXPECT_LT(took, 434u + 16u);
    ASSERT_FALSE(gfxtest::g_backend.calls.empty());
    EXPECT_EQ(gfxtest::g_backend.calls[0], "upload transition") << "marked before the fade starts";
}

}  // namespace

}  // namespace drawing_api_test
