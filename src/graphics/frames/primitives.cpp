/*
 * Turns drawing requests into either queued screen commands or immediate drawing into an image.
 * Each primitive apart from KMX_Prim_MaskFrame offsets its position by the origin and looks up the
 * current draw frame: a screen frame leads to a KMX_Queue call, a frame with an image to the
 * matching KMX_DrawImage call, and anything else draws nothing. Points, filled rectangles and
 * outlines all end in FillRectAt. Stamps also bring the image's hot spot up to date and, when
 * paletted, pick a colour map before they are drawn.
 */
#include "graphics/frames/primitives.h"

#include "core/runtime/log.h"
#include "graphics/canvas/canvas.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/drawing/draw_scale.h"
#include "graphics/frames/drawable.h"

static constexpr int kScreen = 0;

static bool ToScreen(const Frame* target) { return target->type == FRAME_SCREEN; }

// Scale 256 is full size, and adding 128 rounds to nearest: length 5 at scale 128 gives 768 / 256
// = 3. Small results can vanish, as length 1 at scale 64 gives 0.
static int ScaleLength(int length, int scale) { return (length * scale + 128) / 256; }

static void FillRectAt(Rect r, Color colour, DrawMode mode)
{
    Frame* target = CurrentDrawFrame();
    if (!target)
        return;
    if (ToScreen(target))
        KMX_QueueRect(&r, colour, mode, kScreen);
    else if (target->image)
        KMX_DrawImage_Rect(&r, colour, mode, target->image);
}

// The point is the top left pixel of the 3x3 block, not its centre. Calling FillRectAt directly
// leaves the draw scale out, so the size stays 1 or 3.
void KMX_Prim_Point(Point point, Color colour, DrawMode mode, Point origin, bool big)
{
    const int16_t size = big ? 3 : 1;
    FillRectAt(Rect{{int16_t(point.x + origin.x), int16_t(point.y + origin.y)}, {size, size}}, colour, mode);
}

void KMX_Prim_FillRect(const Rect* rect, Color colour, DrawMode mode, Point origin)
{
    // Works on a copy, so the caller's rectangle is unchanged. Only the extent is scaled; the
    // corner is taken as already placed.
    Rect r = *rect;
    r.corner.x = int16_t(r.corner.x + origin.x);
    r.corner.y = int16_t(r.corner.y + origin.y);
    const int scale = GetDrawScale();
    if (scale != 256) {
        r.extent.width = int16_t(ScaleLength(r.extent.width, scale));
        r.extent.height = int16_t(ScaleLength(r.extent.height, scale));
    }
    FillRectAt(r, colour, mode);
}

void KMX_Prim_Rect(const Rect* rect, Color colour, DrawMode mode, Point origin, bool thick)
{
    const int16_t t = thick ? 4 : 1;
    const int16_t x = rect->corner.x, y = rect->corner.y;
    const int16_t w = rect->extent.width, h = rect->extent.height;
    const int scale = GetDrawScale();
    // The scaled lengths serve to place the right and bottom sides. The table below keeps unscaled
    // extents because KMX_Prim_FillRect scales them itself, and scaling here as well would apply
    // it twice. At scale 128, x 10, w 100 and t 1 give sw 50 and a right side at 59, the last
    // column of a top side covering 10 to 59.
    const int16_t sw = int16_t(scale != 256 ? ScaleLength(w, scale) : w);
    const int16_t sh = int16_t(scale != 256 ? ScaleLength(h, scale) : h);
    const Rect sides[4] = {
        {{x, y}, {w, t}},
        {{x, y}, {t, h}},
        {{int16_t(x + sw - t), y}, {t, h}},
        {{x, int16_t(y + sh - t)}, {w, t}},
    };
    for (const Rect& r : sides)
        KMX_Prim_FillRect(&r, colour, mode, origin);
}

// The draw scale is not applied: both end points are only moved by the origin, and the thickness
// is passed on as given.
void KMX_Prim_Line(const Line* line, Color colour, DrawMode mode, Point origin, uint8_t thickness)
{
    Frame* target = CurrentDrawFrame();
    if (!target)
        return;
    const int x1 = int16_t(line->first.x + origin.x), y1 = int16_t(line->first.y + origin.y);
    const int x2 = int16_t(line->second.x + origin.x), y2 = int16_t(line->second.y + origin.y);
    if (ToScreen(target))
        KMX_QueueLine(x1, y1, x2, y2, colour, mode, kScreen, thickness);
    else if (target->image)
        KMX_DrawImage_Line(x1, y1, x2, y2, colour, mode, target->image, thickness);
}

// The stamp's image, or null (logged with the primitive's name) when the
// stamp has no frame or the frame no image.
static KMX_DrawImage* StampImage(const Stamp* stamp, const char* primitive)
{
    // The frame is tested before its image is read. The stamp pointer itself must not be null.
    if (!stamp->frame) {
        LogMessage(log_Warning, "%s: Tried to draw a NULL frame (Stamp address = %p)", primitive,
                   static_cast<const void*>(stamp));
        return nullptr;
    }
    if (!stamp->frame->image) {
        LogMessage(log_Warning, "Non-existent image to %s()", primitive);
        return nullptr;
    }
    return stamp->frame->image;
}

void KMX_Prim_Stamp(const Stamp* stamp, DrawMode mode, Point origin, bool unscaled)
{
    KMX_DrawImage* image = StampImage(stamp, "KMX_Prim_Stamp");
    Frame* target = CurrentDrawFrame();
    // Returning before a colour map is fetched means there is none to release on this path.
    if (!image || !target)
        return;
    ColorMap* map = nullptr;
    {
        ImageLock lock(image);
        // The draw calls below receive the image but not the frame, so the frame's hot spot has to
        // be stored in the image first, under its lock.
        image->hotSpot = stamp->frame->hotSpot;
        if (KMX_DrawCanvas_IsPaletted(image->normal) && image->colorMapIndex != -1)
            map = get_colormap(image->colorMapIndex);
    }
    // unscaled overrides the scale alone; the current scale mode is still passed on.
    const int scale = unscaled ? 256 : GetDrawScale();
    const int x = int16_t(stamp->origin.x + origin.x), y = int16_t(stamp->origin.y + origin.y);
    if (ToScreen(target))
        KMX_QueueImage(image, x, y, scale, GetDrawScaleMode(), map, mode, kScreen);
    else if (target->image)
        KMX_DrawImage_Image(image, x, y, scale, GetDrawScaleMode(), map, mode, target->image);
    else
        ReleaseColorMap(map);
}

// Works like KMX_Prim_Stamp, but no colour map is fetched because the pixels take the given
// colour.
void KMX_Prim_StampFill(const Stamp* stamp, Color colour, DrawMode mode, Point origin, bool unscaled)
{
    KMX_DrawImage* image = StampImage(stamp, "KMX_Prim_StampFill");
    Frame* target = CurrentDrawFrame();
    if (!image || !target)
        return;
    {
        ImageLock lock(image);
        image->hotSpot = stamp->frame->hotSpot;
    }
    const int scale = unscaled ? 256 : GetDrawScale();
    const int x = int16_t(stamp->origin.x + origin.x), y = int16_t(stamp->origin.y + origin.y);
    if (ToScreen(target))
        KMX_QueueFilledImage(image, x, y, scale, GetDrawScaleMode(), colour, mode, kScreen);
    else if (target->image)
        KMX_DrawImage_FilledImage(image, x, y, scale, GetDrawScaleMode(), colour, mode, target->image);
}

// The draw scale plays no part: the glyph is placed at point plus origin and passed on at its own
// size.
void KMX_Prim_FontChar(Point point, const Glyph* glyph, KMX_DrawImage* backing, DrawMode mode, Point origin)
{
    Frame* target = CurrentDrawFrame();
    if (!target)
        return;
    const int x = int16_t(point.x + origin.x), y = int16_t(point.y + origin.y);
    if (ToScreen(target))
        KMX_QueueFontChar(glyph, backing, x, y, mode, kScreen);
    else if (target->image)
        KMX_DrawImage_FontChar(glyph, backing, x, y, mode, target->image);
}

// Draws into base at once and ignores the current draw frame, so nothing is queued even when that
// is the screen. A null layer is allowed and passed on as a null image, but a layer that has no
// image is refused, as is a base that is null or has none.
void KMX_Prim_MaskFrame(Frame* layer, Frame* base, DrawMode mode, const Color* colour)
{
    if (!base) {
        LogMessage(log_Warning, "KMX_Prim_MaskFrame: NULL frame passed");
        return;
    }
    if (layer && !layer->image) {
        LogMessage(log_Warning, "Non-existent layer image to KMX_Prim_MaskFrame()");
        return;
    }
    if (!base->image) {
        LogMessage(log_Warning, "Non-existent base image to KMX_Prim_MaskFrame()");
        return;
    }
    KMX_DrawImage_Mask(layer ? layer->image : nullptr, mode, base->image, colour);
}
