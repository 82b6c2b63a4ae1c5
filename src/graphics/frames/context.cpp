/*
 * Keeps the drawing state that primitives read: a status byte, a current frame and a cached
 * foreground colour, kept in step with one current GraphicsContext. SetGraphicsContext saves the
 * frame bit into the outgoing context and loads the shared state from the incoming one; setters
 * then update the context and, where one exists, the cached copy. The font backing is built on
 * demand: a change of font, effect frame or relevant colour marks it stale, and RefreshFontBacking
 * rebuilds it.
 */
#include "graphics/frames/context.h"

#include "core/runtime/memory.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"

GraphicsContext* CurrentContext;

static uint8_t g_status;
static Frame* g_frame;
static Color g_foreground = {255, 255, 255, 255};

static bool HasContext() { return (g_status & DRAW_STATUS_CONTEXT) != 0; }

uint8_t GetDrawStatus(void) { return g_status; }
bool DrawingEnabled(void) { return (g_status & (DRAW_STATUS_CONTEXT | DRAW_STATUS_FRAME)) == (DRAW_STATUS_CONTEXT | DRAW_STATUS_FRAME); }
Frame* CurrentDrawFrame(void) { return g_frame; }
Color CurrentDrawColor(void) { return g_foreground; }

// The new context is not made current; it has no effect on drawing until SetGraphicsContext
// selects it.
GraphicsContext* CreateGraphicsContext(void)
{
    GraphicsContext* c = static_cast<GraphicsContext*>(HCalloc(sizeof(GraphicsContext)));
    c->foreground = Color{255, 255, 255, 255};
    c->background = Color{0, 0, 0, 255};
    c->drawMode = DRAWMODE_DEFAULT;
    return c;
}

bool DestroyGraphicsContext(GraphicsContext* context)
{
    if (!context)
        return false;
    if (context == CurrentContext && HasContext()) {
        context->flags = uint16_t((context->flags & ~CONTEXT_FLAG_FRAME_SET) | ((g_status & DRAW_STATUS_FRAME) << 8));
        g_status &= ~DRAW_STATUS_CONTEXT;
    }
    if (context == CurrentContext)
        CurrentContext = nullptr;
    // The font backing is the only thing released along with the context. Its font and frames are
    // plain pointers to objects kept elsewhere, and g_frame keeps its value after the context is
    // gone.
    KMX_QueueDeleteImage(context->fontBacking);
    HFree(context);
    return true;
}

GraphicsContext* SetGraphicsContext(GraphicsContext* context)
{
    GraphicsContext* old = CurrentContext;
    if (context == old)
        return old;
    if (old && HasContext()) {
        // Parks the frame bit in the outgoing context: 0x08 shifted left by 8 gives 0x0800, which
        // is CONTEXT_FLAG_FRAME_SET. The old flag is masked out first so that a cleared bit is
        // saved as well.
        old->flags = uint16_t((old->flags & ~CONTEXT_FLAG_FRAME_SET) | ((g_status & DRAW_STATUS_FRAME) << 8));
        g_status &= ~DRAW_STATUS_CONTEXT;
    }
    CurrentContext = context;
    // Selecting null leaves g_frame, CurrentFont and g_foreground as they were. Drawing still
    // stops, because the context bit is now clear.
    if (context) {
        if (context->flags & CONTEXT_FLAG_FRAME_SET)
            g_status |= DRAW_STATUS_FRAME;
        else
            g_status &= ~DRAW_STATUS_FRAME;
        g_status |= DRAW_STATUS_CONTEXT;
        g_frame = context->foregroundFrame;
        CurrentFont = context->font;
        g_foreground = context->foreground;
    }
    return old;
}

Color SetForegroundColor(Color colour)
{
    if (!HasContext())
        return Color{255, 255, 255, 255};
    const Color old = CurrentContext->foreground;
    if (!SameColor(old, colour)) {
        CurrentContext->foreground = colour;
        // The backing is filled with the foreground colour only when no effect frame supplies its
        // picture, so with an effect frame the colour change needs no rebuild. Removing the effect
        // frame marks the backing stale, which picks up the new colour then.
        if (!(CurrentContext->fontFlags & FONT_FLAG_EFFECT_FRAME))
            CurrentContext->fontFlags |= FONT_FLAG_BACKING_STALE;
    }
    g_foreground = CurrentContext->foreground;
    return old;
}

Color GetForegroundColor(void) { return HasContext() ? CurrentContext->foreground : Color{255, 255, 255, 255}; }

Color SetBackgroundColor(Color colour)
{
    if (!HasContext())
        return Color{0, 0, 0, 255};
    const Color old = CurrentContext->background;
    CurrentContext->background = colour;
    return old;
}

Color GetBackgroundColor(void) { return HasContext() ? CurrentContext->background : Color{0, 0, 0, 255}; }

DrawMode SetDrawMode(DrawMode mode)
{
    if (!HasContext())
        return DRAWMODE_DEFAULT;
    const DrawMode old = CurrentContext->drawMode;
    CurrentContext->drawMode = mode;
    return old;
}

DrawMode GetDrawMode(void) { return HasContext() ? CurrentContext->drawMode : DRAWMODE_DEFAULT; }

static Extent FrameExtent(const Frame* frame) { return frame ? frame->extent : Extent{0, 0}; }

bool SetClipRect(const Rect* rect)
{
    if (!HasContext())
        return false;
    const Extent e = FrameExtent(CurrentContext->foregroundFrame);
    // A rectangle equal to the whole frame is stored as "no clip", so it follows a later change of
    // frame. With a 320x240 frame, (0, 0, 320, 240) stores width 0, and GetClipRect then answers
    // with whatever frame is current.
    if (!rect || (rect->corner.x == 0 && rect->corner.y == 0 && rect->extent.width == e.width &&
                  rect->extent.height == e.height)) {
        CurrentContext->clip.extent.width = 0;
        return true;
    }
    CurrentContext->clip = *rect;
    return true;
}

// Returns true only for an explicit clip. With a context but no clip, it returns false and still
// fills in the whole frame; without a context, the output is left untouched.
bool GetClipRect(Rect* out)
{
    if (!HasContext())
        return false;
    if (CurrentContext->clip.extent.width) {
        *out = CurrentContext->clip;
        return true;
    }
    *out = Rect{{0, 0}, FrameExtent(CurrentContext->foregroundFrame)};
    return false;
}

Point SetDrawOrigin(Point origin)
{
    if (!HasContext())
        return Point{0, 0};
    // The origin is the hot spot of the frame itself, not a context field, so it stays with the
    // frame when another context is selected.
    return SetFrameHotSpot(g_frame, origin);
}

Frame* SetFontEffectFrame(Frame* frame)
{
    if (!HasContext())
        return nullptr;
    Frame* old = CurrentContext->fontEffectFrame;
    if (frame != old) {
        CurrentContext->fontEffectFrame = frame;
        if (frame)
            CurrentContext->fontFlags |= FONT_FLAG_BACKING_STALE | FONT_FLAG_EFFECT_FRAME;
        else
            CurrentContext->fontFlags = uint16_t((CurrentContext->fontFlags & ~FONT_FLAG_EFFECT_FRAME) | FONT_FLAG_BACKING_STALE);
    }
    return old;
}

// Works without a context too: the frame becomes current and is stored in
// the context only when one is current.
Frame* SetForegroundFrame(Frame* frame)
{
    Frame* old = g_frame;
    if (frame != old) {
        if (g_status & DRAW_STATUS_FRAME)
            g_status &= ~DRAW_STATUS_FRAME;
        g_frame = frame;
        if (frame)
            g_status |= DRAW_STATUS_FRAME;
        if (HasContext())
            CurrentContext->foregroundFrame = frame;
    }
    return old;
}

// Null without a context even if g_frame is still set; CurrentDrawFrame returns the kept frame in
// that case.
Frame* GetForegroundFrame(void) { return HasContext() ? g_frame : nullptr; }

void ForgetForegroundFrame(void)
{
    g_frame = nullptr;
    g_status &= ~DRAW_STATUS_FRAME;
    if (CurrentContext)
        CurrentContext->foregroundFrame = nullptr;
}

void SetContextFont(Font* font)
{
    if (!HasContext())
        return;
    // Only the context's field is written here, not CurrentFont. The backing is sized from the
    // font's largest glyph dimensions, so a new font makes it stale.
    CurrentContext->font = font;
    CurrentContext->fontFlags |= FONT_FLAG_BACKING_STALE;
}

void RefreshFontBacking(void)
{
    if (!HasContext())
        return;
    GraphicsContext* c = CurrentContext;
    if (c->fontBacking && !(c->fontFlags & FONT_FLAG_BACKING_STALE))
        return;
    int16_t w, h;
    // Failing here keeps the old backing and its stale mark, so the next call tries again.
    if (!GetFontMaxHeight(&h) || !GetFontMaxWidth(&w))
        return;
    KMX_QueueDeleteImage(c->fontBacking);
    c->fontBacking = nullptr;
    KMX_DrawImage* backing = KMX_DrawImage_New_ForScreen(w, h, 1);
    if ((c->fontFlags & FONT_FLAG_EFFECT_FRAME) && c->fontEffectFrame && c->fontEffectFrame->image) {
        const Frame* e = c->fontEffectFrame;
        // The effect picture is placed by its negated hot spot: a hot spot of (3, 5) passes x = -3
        // and y = -5.
        KMX_DrawImage_Image(e->image, -e->hotSpot.x, -e->hotSpot.y, 0, 0, nullptr, DRAWMODE_DEFAULT, backing);
    } else {
        const Rect r{{0, 0}, {w, h}};
        KMX_DrawImage_Rect(&r, c->foreground, DRAWMODE_DEFAULT, backing);
    }
    c->fontFlags &= ~FONT_FLAG_BACKING_STALE;
    c->fontBacking = backing;
}

Drawable* CaptureContextRect(const Rect* rect)
{
    if (!HasContext() || !g_frame)
        return nullptr;
    Rect r;
    GetClipRect(&r);
    if (rect) {
        // The caller's rectangle is relative to the clip corner: with a clip at (10, 20), a corner
        // of (5, 5) becomes (15, 25). Its extent replaces that of the clip, so the cut below is
        // made against the frame.
        r.corner.x = int16_t(r.corner.x + rect->corner.x);
        r.corner.y = int16_t(r.corner.y + rect->corner.y);
        r.extent = rect->extent;
    }
    const Rect whole{{0, 0}, g_frame->extent};
    if (!IntersectRects(&r, &whole, &r))
        return nullptr;
    // A screen frame has no image to copy from, so its pixels are fetched through the draw queue;
    // other frames are copied at once.
    if (g_frame->type == FRAME_SCREEN)
        return LoadDisplayPixmap(&r, nullptr);
    return ExtractFrameRect(g_frame, &r);
}
