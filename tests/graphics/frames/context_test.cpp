/*
 * Checks the drawing state: the current context with its colours, draw mode, clip rectangle,
 * foreground frame and font backing, and what holds when no context is set. Setting a context
 * loads its frame as the current one, so most tests make a context, set it, and then give it a
 * frame. Contexts and drawables made through the fixture are kept in two lists that TearDown
 * empties out of the shared state, so tests needn't free them.
 */
#include "graphics/frames/context.h"

#include <gtest/gtest.h>

#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"

namespace context_test {

namespace {

// Every test starts and ends with no context and no frame.
class ContextTest : public ::testing::Test {
protected:
    // The order matters: the current context is unset before the contexts are destroyed, and the
    // drawables go after the contexts that may point to their frames. The frame is forgotten
    // separately because it can be set without a context.
    void TearDown() override
    {
        SetGraphicsContext(nullptr);
        for (GraphicsContext* c : made_)
            DestroyGraphicsContext(c);
        for (Drawable* d : drawables_)
            DeleteDrawable(d);
        ForgetForegroundFrame();
        SelectFont(nullptr);
    }
    // The new context is owned by the fixture and isn't current until the test sets it.
    GraphicsContext* Make()
    {
        made_.push_back(CreateGraphicsContext());
        return made_.back();
    }
    // One frame and no flags; tests that need an alpha channel call NewDrawable themselves.
    Drawable* MakeDrawable(int w, int h)
    {
        drawables_.push_back(NewDrawable(0, w, h, 1));
        return drawables_.back();
    }
    std::vector<GraphicsContext*> made_;
    std::vector<Drawable*> drawables_;
};

TEST_F(ContextTest, GettersGiveDefaultsWithoutContext)
{
    EXPECT_EQ(ColorToWord(GetForegroundColor()), 0xFFFFFFFFu);
    // The setter returns the previous colour, which without a context is the default.
    EXPECT_EQ(ColorToWord(SetForegroundColor(BuildColor(1, 2, 3, 4))), 0xFFFFFFFFu);
    EXPECT_EQ(ColorToWord(GetBackgroundColor()), 0xFF000000u);
    EXPECT_EQ(DrawModeToWord(GetDrawMode()), 0x00FF0000u);
    EXPECT_EQ(GetForegroundFrame(), nullptr);
    EXPECT_EQ(SetFontEffectFrame(nullptr), nullptr);
    // The odd values show that a failing GetClipRect without a context leaves the rectangle as it
    // was.
    Rect r{{7, 7}, {7, 7}};
    EXPECT_FALSE(GetClipRect(&r));
    EXPECT_EQ(r.corner.x, 7);
    EXPECT_FALSE(SetClipRect(nullptr));
    EXPECT_EQ(CaptureContextRect(nullptr), nullptr);
}

TEST_F(ContextTest, NewContextHasDefaults)
{
    SetGraphicsContext(Make());
    EXPECT_EQ(ColorToWord(GetForegroundColor()), 0xFFFFFFFFu);
    EXPECT_EQ(ColorToWord(GetBackgroundColor()), 0xFF000000u);
    EXPECT_EQ(DrawModeToWord(GetDrawMode()), 0x00FF0000u);
    // A context alone isn't enough for drawing; it also needs a frame.
    EXPECT_FALSE(DrawingEnabled());
}

TEST_F(ContextTest, WholeFrameClipMeansNoClip)
{
    SetGraphicsContext(Make());
    SetForegroundFrame(GetFirstFrame(MakeDrawable(20, 10)));
    const Rect whole{{0, 0}, {20, 10}};
    EXPECT_TRUE(SetClipRect(&whole));
    Rect out;
    // A clip as large as the 20x10 frame counts as none, so the result is false, but the rectangle
    // is still filled with the frame's area.
    EXPECT_FALSE(GetClipRect(&out));
    EXPECT_EQ(out.extent.width, 20);
    EXPECT_EQ(out.extent.height, 10);

    const Rect part{{2, 3}, {5, 5}};
    SetClipRect(&part);
    EXPECT_TRUE(GetClipRect(&out));
    EXPECT_EQ(out.corner.x, 2);
    EXPECT_EQ(out.extent.width, 5);
}

TEST_F(ContextTest, ForegroundColourMarksBackingStaleOnlyWhenItChanges)
{
    GraphicsContext* c = Make();
    SetGraphicsContext(c);
    // Cleared so that a flag seen later comes from the colour call being checked.
    c->fontFlags = 0;
    SetForegroundColor(GetForegroundColor());
    EXPECT_EQ(c->fontFlags & FONT_FLAG_BACKING_STALE, 0);
    SetForegroundColor(BuildColor(10, 20, 30, 255));
    EXPECT_NE(c->fontFlags & FONT_FLAG_BACKING_STALE, 0);
    EXPECT_EQ(ColorToWord(CurrentDrawColor()), ColorToWord(BuildColor(10, 20, 30, 255)));

    Drawable* effect = MakeDrawable(2, 2);
    // With an effect frame set, a new foreground colour no longer marks the backing stale.
    SetFontEffectFrame(GetFirstFrame(effect));
    c->fontFlags &= ~FONT_FLAG_BACKING_STALE;
    SetForegroundColor(BuildColor(1, 1, 1, 255));
    EXPECT_EQ(c->fontFlags & FONT_FLAG_BACKING_STALE, 0);
}

TEST_F(ContextTest, SwitchingContextsRestoresFrameSet)
{
    GraphicsContext* a = Make();
    GraphicsContext* b = Make();
    SetGraphicsContext(a);
    SetForegroundFrame(GetFirstFrame(MakeDrawable(4, 4)));
    EXPECT_TRUE(DrawingEnabled());
    // The frame belongs to the first context; the second has none, so drawing stops until the
    // first is set again.
    SetGraphicsContext(b);
    EXPECT_FALSE(DrawingEnabled());
    SetGraphicsContext(a);
    EXPECT_TRUE(DrawingEnabled());
    SetGraphicsContext(nullptr);
    EXPECT_FALSE(DrawingEnabled());
}

TEST_F(ContextTest, DeletingTheDrawableOfTheCurrentFrameStopsDrawing)
{
    GraphicsContext* c = Make();
    SetGraphicsContext(c);
    // Made without MakeDrawable because the test deletes it; in the fixture's list it would be
    // deleted a second time.
    Drawable* d = NewDrawable(0, 4, 4, 1);
    SetForegroundFrame(GetFirstFrame(d));
    EXPECT_TRUE(DeleteDrawable(d));
    EXPECT_FALSE(DrawingEnabled());
    EXPECT_EQ(GetForegroundFrame(), nullptr);
    // Deletion clears the context's own pointer too, so setting this context again can't bring
    // back a frame that is gone.
    EXPECT_EQ(c->foregroundFrame, nullptr);
}

TEST_F(ContextTest, FontBackingFilledWithForegroundColour)
{
    // Static because TearDown deselects the font after the test body has ended, when a local one
    // would no longer exist. Its largest character size, 3x2, sets the size of the backing.
    static Font font{};
    font.maxWidth = 3;
    font.maxHeight = 2;
    GraphicsContext* c = Make();
    SetGraphicsContext(c);
    SelectFont(&font);
    SetForegroundColor(BuildColor(200, 100, 50, 255));
    RefreshFontBacking();
    ASSERT_NE(c->fontBacking, nullptr);
    EXPECT_EQ(c->fontBacking->extent.width, 3);
    EXPECT_EQ(c->fontBacking->extent.height, 2);
    EXPECT_EQ(c->fontFlags & FONT_FLAG_BACKING_STALE, 0);
    Color px;
    // Reads the first pixel as one 32-bit value, so the backing has to be a 32-bit surface.
    SDL_GetRGBA(*static_cast<uint32_t*>(c->fontBacking->normal->pixels), c->fontBacking->normal->format, &px.r, &px.g,
                &px.b, &px.a);
    EXPECT_EQ(ColorToWord(px), ColorToWord(BuildColor(200, 100, 50, 255)));
    KMX_DrawImage* first = c->fontBacking;
    RefreshFontBacking();
    EXPECT_EQ(c->fontBacking, first);  // not stale: kept
}

TEST_F(ContextTest, CaptureCopiesTheClipAreaOfAnOffscreenFrame)
{
    SetGraphicsContext(Make());
    Drawable* d = MakeDrawable(8, 8);
    SetForegroundFrame(GetFirstFrame(d));
    const Rect area{{2, 2}, {3, 3}};
    Drawable* copy = CaptureContextRect(&area);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->frames[0].extent.width, 3);
    // The copy belongs to the caller, so it joins the list that TearDown deletes.
    drawables_.push_back(copy);
    // An area that misses the 8x8 frame completely gives null, not an empty drawable.
    const Rect outside{{20, 20}, {3, 3}};
    EXPECT_EQ(CaptureContextRect(&outside), nullptr);
}

TEST_F(ContextTest, CaptureOfAnOffscreenFrameKeepsTranslucentPixels)
{
    SetGraphicsContext(Make());
    drawables_.push_back(NewDrawable(DRAWABLE_ALPHA, 4, 4, 1));
    Frame* f = GetFirstFrame(drawables_.back());
    SDL_Surface* s = f->image->normal;
    const SDL_Rect at{2, 1, 1, 1};
    // SDL_FillRect writes the value without blending, so the pixel really holds alpha 128.
    SDL_FillRect(s, &at, SDL_MapRGBA(s->format, 200, 100, 50, 128));
    SetForegroundFrame(f);
    const Rect area{{1, 1}, {2, 2}};
    Drawable* copy = CaptureContextRect(&area);
    ASSERT_NE(copy, nullptr);
    drawables_.push_back(copy);
    // The pixel at (2, 1) in the frame is (1, 0) in a copy that starts at (1, 1). Blending during
    // the copy would change its colour or alpha.
    EXPECT_EQ(ColorToWord(ReadFramePixel(&copy->frames[0], Point{1, 0})),
              ColorToWord(BuildColor(200, 100, 50, 128)));
}

TEST_F(ContextTest, ForegroundFrameIsSetWithoutAContext)
{
    Frame* f = GetFirstFrame(MakeDrawable(4, 4));
    Frame* g = GetFirstFrame(MakeDrawable(2, 2));
    EXPECT_EQ(SetForegroundFrame(f), nullptr);
    EXPECT_EQ(SetForegroundFrame(g), f);  // the previous frame
    EXPECT_EQ(CurrentDrawFrame(), g);
    EXPECT_NE(GetDrawStatus() & DRAW_STATUS_FRAME, 0);
    EXPECT_EQ(GetForegroundFrame(), nullptr);  // the getter needs a context
    // The frame is current, but drawing also needs a context.
    EXPECT_FALSE(DrawingEnabled());
    GraphicsContext* c = Make();
    // Setting a context replaces the current frame with the context's own, here none, so the frame
    // set earlier is dropped and not adopted.
    SetGraphicsContext(c);
    EXPECT_EQ(c->foregroundFrame, nullptr);  // not stored in a context
    EXPECT_EQ(CurrentDrawFrame(), nullptr);  // loaded from the new context
}

}  // namespace

}  // namespace context_test
