/*
 * Wraps the KMX_Prim primitives for game code. Most calls first ask DrawArea whether drawing is
 * enabled and the clip meets the frame, and return without drawing if not. The origin found on the
 * way goes to the primitive, usually with the context's colour and draw mode as they are at the
 * time of the call. The XY variants pack integers into 16-bit geometry and call the pointer
 * versions. Copies between screens skip these tests and go straight to the draw queue.
 */
#include "graphics/drawing/drawing_api.h"

#include "core/startup/startup_globals.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/primitives.h"
#include "graphics/queue/draw_queue.h"

bool GetContextDrawArea(Rect* rect, Point* origin)
{
    // Without a current frame the area is empty and the origin is (0, 0); that alone does not make
    // the result false.
    const Frame* frame = CurrentDrawFrame();
    *rect = Rect{{0, 0}, frame ? frame->extent : Extent{0, 0}};
    *origin = frame ? frame->hotSpot : Point{0, 0};
    // A clip of width 0 counts as no clip: the area stays the whole frame and the origin its hot
    // spot.
    if (!CurrentContext || CurrentContext->clip.extent.width == 0)
        return true;
    const Rect clip = CurrentContext->clip;
    if (!IntersectRects(&clip, rect, rect))
        return false;
    // Shifts by the clip's own corner, not by that of the cut area: a hot spot of (5, 5) and a
    // clip corner of (10, 20) give (15, 25).
    origin->x = int16_t(origin->x + clip.corner.x);
    origin->y = int16_t(origin->y + clip.corner.y);
    return true;
}

namespace {

// The visible area and origin when drawing is possible.
bool DrawArea(Rect* rect, Point* origin)
{
    if (!DrawingEnabled())
        return false;
    return GetContextDrawArea(rect, origin);
}

// Each value keeps only its low 16 bits, so callers must stay within the int16_t range: 40000
// would become -25536.
Rect MakeRect(int x, int y, int width, int height)
{
    return Rect{{int16_t(x), int16_t(y)}, {int16_t(width), int16_t(height)}};
}

}  // namespace

void ClearDrawableArea(void)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    // The rectangle starts at (0, 0) because area.corner, passed as the origin, places it; the hot
    // spot therefore does not move the fill.
    const Rect r{{0, 0}, area.extent};
    KMX_Prim_FillRect(&r, GetBackgroundColor(), DRAWMODE_DEFAULT, area.corner);
}

// Other parts of the system describe this fill as placed at the current
// origin; this follows the drawing API's own rule: the whole screen at
// (0, 0), without a visible-area test.
void ClearScreenArea(void)
{
    if (!DrawingEnabled())
        return;
    const Rect r = MakeRect(0, 0, ScreenWidth, ScreenHeight);
    KMX_Prim_FillRect(&r, GetBackgroundColor(), DRAWMODE_DEFAULT, Point{0, 0});
}

void PlotPoint(const Point* point)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    KMX_Prim_Point(*point, CurrentDrawColor(), GetDrawMode(), origin, false);
}

void PlotPointXY(int x, int y)
{
    const Point p{int16_t(x), int16_t(y)};
    PlotPoint(&p);
}

void DrawRectOutline(const Rect* rect, bool thick)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    KMX_Prim_Rect(rect, CurrentDrawColor(), GetDrawMode(), origin, thick);
}

void DrawRectOutlineXYWH(int x, int y, int width, int height, bool thick)
{
    const Rect r = MakeRect(x, y, width, height);
    DrawRectOutline(&r, thick);
}

void DrawFilledRect(const Rect* rect)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    KMX_Prim_FillRect(rect, CurrentDrawColor(), GetDrawMode(), origin);
}

void DrawFilledRectXYWH(int x, int y, int width, int height)
{
    const Rect r = MakeRect(x, y, width, height);
    DrawFilledRect(&r);
}

void DrawLineSegment(const Line* line, uint8_t thickness)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    KMX_Prim_Line(line, CurrentDrawColor(), GetDrawMode(), origin, thickness);
}

void DrawLineXY(int x1, int y1, int x2, int y2)
{
    const Line l{{int16_t(x1), int16_t(y1)}, {int16_t(x2), int16_t(y2)}};
    DrawLineSegment(&l, 1);
}

void PutStamp(const Stamp* stamp)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    KMX_Prim_Stamp(stamp, GetDrawMode(), origin, false);
}

void PutFilledStamp(const Stamp* stamp)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    KMX_Prim_StampFill(stamp, CurrentDrawColor(), GetDrawMode(), origin, false);
}

// Other parts of the system list the base frame first; this follows the
// drawing API's own order: layer (or null), then base.
void ApplyFrameMask(Frame* layer, Frame* base, DrawMode mode, const Color* colour)
{
    Rect area;
    Point origin;
    if (!DrawArea(&area, &origin))
        return;
    // DrawArea serves only as the test here: neither the area nor the origin reaches the mask
    // call.
    KMX_Prim_MaskFrame(layer, base, mode, colour);
}

void RestoreFromExtraScreen(const Rect* rect) { KMX_QueueCopy(rect, 1, 0); }

void SaveToExtraScreen(const Rect* rect) { KMX_QueueCopy(rect, 0, 1); }

void CopyScreenToTransition(void) { KMX_QueueCopy(nullptr, 0, 2); }

// The uint16_t casts keep the sign bits of a negative x out of the y half: MakePoint(-1, 2) gives
// 0x0002FFFF.
uint32_t MakePoint(int x, int y) { return uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16; }
