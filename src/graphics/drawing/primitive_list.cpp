/*
 * Draws a linked list of primitives from a caller's array in one batch. The area, origin and draw
 * mode are read once before the loop and hold for the whole list, while each element brings its
 * own shape and, where needed, colour. The early return comes before BeginDrawBatch, so the batch
 * brackets stay paired.
 */
#include "graphics/drawing/primitive_list.h"

#include "core/startup/startup_globals.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/primitives.h"

void (*KMX_PrimitiveTextDrawer)(const PrimitiveTextStorage* text, Point origin);

void DrawPrimitiveList(const BatchPrimitive* primitives, uint16_t first, uint32_t flags)
{
    Rect area;
    Point origin;
    if (!DrawingEnabled() || !GetContextDrawArea(&area, &origin))
        return;
    const DrawMode mode = GetDrawMode();
    BeginDrawBatch();
    if (flags & 1) {
        const Rect r{{0, 0}, area.extent};
        KMX_Prim_FillRect(&r, GetBackgroundColor(), DRAWMODE_DEFAULT, area.corner);
    }
    // A list longer than the index space is a broken link chain.
    int guard = 0x10000;
    // A links value of 0x00050000 leads to primitives[5]. The array must hold each index that the
    // links name; the guard ends a chain that runs in a circle after 65536 steps.
    for (uint16_t i = first; i != PRIM_END_OF_LIST && guard-- > 0; i = GetSuccLink(primitives[i].links)) {
        const BatchPrimitive& p = primitives[i];
        const bool unscaled = (p.flags & PRIM_FLAG_UNSCALED) != 0;
        switch (p.kind) {
        case PRIM_POINT:
            KMX_Prim_Point(p.shape.point, p.colour, mode, origin, false);
            break;
        case PRIM_STAMP: {
            // The flag replaces the context's draw mode for this one stamp; the next element uses
            // the common mode again.
            const DrawMode m = (p.flags & PRIM_FLAG_GREEN_NEGATIVE)
                                   ? MakeDrawMode(DRAWMODE_GREEN_NEGATIVE, DRAWMODE_FACTOR_PIXEL_ALPHA)
                                   : mode;
            KMX_Prim_Stamp(&p.shape.stamp, m, origin, unscaled);
            break;
        }
        case PRIM_STAMPFILL: {
            const DrawMode m =
                (p.flags & PRIM_FLAG_OVERLAY) ? MakeDrawMode(DRAWMODE_OVERLAY, DRAWMODE_FACTOR_PIXEL_ALPHA) : mode;
            KMX_Prim_StampFill(&p.shape.stamp, p.colour, m, origin, unscaled);
            break;
        }
        case PRIM_LINE:
            KMX_Prim_Line(&p.shape.line, p.colour, mode, origin, ResolutionFactor == 2 ? 3 : 1);
            break;
        case PRIM_TEXT:
            if (KMX_PrimitiveTextDrawer)
                KMX_PrimitiveTextDrawer(&p.shape.text, origin);
            break;
        case PRIM_RECT:
            KMX_Prim_Rect(&p.shape.rect, p.colour, mode, origin, false);
            break;
        case PRIM_FILLRECT:
            KMX_Prim_FillRect(&p.shape.rect, p.colour, mode, origin);
            break;
        case PRIM_BIGPOINT:
            KMX_Prim_Point(p.shape.point, p.colour, mode, origin, true);
            break;
        // An unknown kind draws nothing, but the walk still goes on along its link.
        default:
            break;
        }
    }
    EndDrawBatch();
}
