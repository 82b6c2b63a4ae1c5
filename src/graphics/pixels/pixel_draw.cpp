/*
 * Draws lines, filled rectangles and blits by clipping first and then handing the surviving pixels
 * to a renderer. Lines are stepped point by point, and a thick line turns each point into a small
 * rectangle fill. Fills and blits on 32-bit canvases switch to whole-row loops when
 * RenderPixelKind recognises the renderer; otherwise they call it once per pixel. Row loops and
 * per-pixel calls receive the same colour and factor, so changes to one path need matching changes
 * in the others.
 */
#include "graphics/pixels/pixel_draw.h"

#include <cstdint>
#include <cstdlib>

#include "graphics/frames/geometry.h"
#include "graphics/pixels/draw_modes.h"
#include "graphics/pixels/draw_rows.h"
#include "graphics/pixels/pixel_access.h"
#include "graphics/pixels/pixel_clip.h"
#include "graphics/canvas/surface_helpers.h"

// Bresenham over the clipped line; calls plot(x, y) for every point, both
// ends included.
template <typename Plot>
static void StepLine(int x1, int y1, int x2, int y2, KMX_Canvas* canvas, Plot plot)
{
    SDL_Rect clip;
    SDL_GetClipRect(canvas, &clip);
    if (!CanvasClipLine(&x1, &y1, &x2, &y2, &clip))
        return;
    const int dx = x2 - x1, dy = y2 - y1;
    // Both distances are doubled so that the half-step starting error below stays an integer.
    const int ax = 2 * std::abs(dx), ay = 2 * std::abs(dy);
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int x = x1, y = y1;
    if (ax > ay) {
        // d decides when the minor axis moves. From (0,0) to (5,2), ax is 10, ay is 4 and d starts
        // at -1, which plots (0,0), (1,0), (2,1), (3,1), (4,2), (5,2).
        int d = ay - (ax >> 1);
        for (;;) {
            plot(x, y);
            // Tested after plotting and before stepping, so the last point is drawn and x never
            // passes it.
            if (x == x2)
                return;
            if (d >= 0) {
                y += sy;
                d -= ax;
            }
            x += sx;
            d += ay;
        }
    } else {
        // Also takes exact diagonals and single points; for a single point y equals y2 at once, so
        // it is plotted one time.
        int d = ax - (ay >> 1);
        for (;;) {
            plot(x, y);
            if (y == y2)
                return;
            if (d >= 0) {
                x += sx;
                d -= ay;
            }
            y += sy;
            d += ax;
        }
    }
}

void CanvasDrawLine(int x1, int y1, int x2, int y2, uint32_t colour, RenderPixelFn renderer, int factor, KMX_Canvas* canvas)
{
    StepLine(x1, y1, x2, y2, canvas, [&](int x, int y) { renderer(canvas, x, y, colour, factor); });
}

// Each line point is the top left corner of a thickness-sized square, which CanvasFillRect clips
// again. Thickness 0 draws nothing, because an empty rectangle is rejected there.
void CanvasDrawThickLine(int x1, int y1, int x2, int y2, uint32_t colour, RenderPixelFn renderer, int factor,
                         KMX_Canvas* canvas, uint8_t thickness)
{
    StepLine(x1, y1, x2, y2, canvas,
             [&](int x, int y) { CanvasFillRect(x, y, thickness, thickness, colour, renderer, factor, canvas); });
}

void CanvasFillRect(int x, int y, int w, int h, uint32_t colour, RenderPixelFn renderer, int factor, KMX_Canvas* canvas)
{
    SDL_Rect clip;
    SDL_GetClipRect(canvas, &clip);
    SDL_Rect r{x, y, w, h};
    if (!CanvasClipRect(&r, &clip))
        return;
    // A table renderer on a 32-bit canvas: its mode's row loop, row by row.
    const int kind = RenderPixelKind(renderer);
    // A negative kind means the renderer has no row loop. The row loops also work on uint32_t
    // pixels, so other byte widths must take the per-pixel path below.
    if (kind >= 0 && canvas->format->BytesPerPixel == 4) {
        const FillRowFn fill = CurrentRowLoops().fill[kind];
        const RowFormat f{canvas->format->Rshift, canvas->format->Gshift, canvas->format->Bshift};
        uint8_t* row = static_cast<uint8_t*>(canvas->pixels) + ptrdiff_t(r.y) * canvas->pitch + ptrdiff_t(r.x) * 4;
        // Whole rows without padding between them are one long row.
        if (canvas->pitch == r.w * 4 && int64_t(r.w) * r.h <= INT32_MAX) {
            fill(reinterpret_cast<uint32_t*>(row), r.w * r.h, colour, factor, f);
            return;
        }
        // Rows advance by pitch in bytes, not by width, to step over padding and the columns
        // outside the rectangle.
        for (int i = 0; i < r.h; ++i, row += canvas->pitch)
            fill(reinterpret_cast<uint32_t*>(row), r.w, colour, factor, f);
        return;
    }
    for (int row = r.y; row < r.y + r.h; ++row)
        for (int col = r.x; col < r.x + r.w; ++col)
            renderer(canvas, col, row, colour, factor);
}

void CanvasBlitPixels(KMX_Canvas* source, SDL_Rect s, RenderPixelFn renderer, int factor, KMX_Canvas* target, SDL_Rect d)
{
    // Fetched up front so that a source without a getter draws nothing.
    const GetPixelFn get = CanvasGetPixelFunc(source);
    if (!get)
        return;
    SDL_Rect clip;
    SDL_GetClipRect(target, &clip);
    if (!CanvasClipBlitRects(&s, &d, &clip))
        return;
    // The clip above has made s.x and s.y non-negative; now the far sides are held to the source.
    // Trimming there leaves the target origin alone: source width 32 with s.x 20 and s.w 20 leaves
    // 12 columns.
    if (s.x >= source->w || s.y >= source->h)
        return;
    if (s.x + s.w > source->w)
        s.w = source->w - s.x;
    if (s.y + s.h > source->h)
        s.h = source->h - s.y;

    const SDL_PixelFormat* sf = source->format;
    const SDL_PixelFormat* tf = target->format;
    const uint32_t alphaMask = sf->Amask;
    uint32_t key = 0;
    // A colour key counts only for sources without an alpha mask; with one, zero alpha alone hides
    // a pixel.
    const bool hasKey = alphaMask == 0 && KMX_GetColorKey(source, &key) == 0;
    // This special factor value asks for each pixel's own alpha as its factor, in place of one
    // constant.
    const bool pixelAlpha = factor == DRAWMODE_FACTOR_PIXEL_ALPHA;

    // Two 32-bit formats with the same colour masks: splitting a pixel into
    // r, g, b, a and mapping it again only moves the alpha byte, so the
    // common sprite-onto-screen case skips SDL's per-pixel conversion.
    const uint32_t rgbMask = sf->Rmask | sf->Gmask | sf->Bmask;
    // Zero loss means full 8-bit channels, so the bits can be copied without scaling. The target's
    // colour losses need no test, since its masks equal the source's.
    if (sf->BytesPerPixel == 4 && tf->BytesPerPixel == 4 && sf->Rmask == tf->Rmask && sf->Gmask == tf->Gmask &&
        sf->Bmask == tf->Bmask && sf->Rloss == 0 && sf->Gloss == 0 && sf->Bloss == 0 && (!alphaMask || sf->Aloss == 0) &&
        (!tf->Amask || tf->Aloss == 0)) {
        const int kind = RenderPixelKind(renderer);
        if (kind >= 0) {
            // A table renderer: its mode's row loop, row by row. A canvas
            // drawn onto itself keeps the strict pixel order of plain loops.
            const BlitRowFn blit = (source == target ? PortableRowLoops : CurrentRowLoops()).blit[kind];
            const BlitRowSource how{alphaMask, sf->Ashift,  hasKey,     key,       rgbMask,
                                    tf->Amask, tf->Ashift, pixelAlpha};
            const RowFormat f{tf->Rshift, tf->Gshift, tf->Bshift};
            const uint8_t* from = static_cast<const uint8_t*>(source->pixels) + ptrdiff_t(s.y) * source->pitch +
                                  ptrdiff_t(s.x) * 4;
            uint8_t* to = static_cast<uint8_t*>(target->pixels) + ptrdiff_t(d.y) * target->pitch + ptrdiff_t(d.x) * 4;
            for (int row = 0; row < s.h; ++row, from += source->pitch, to += target->pitch)
                blit(reinterpret_cast<uint32_t*>(to), reinterpret_cast<const uint32_t*>(from), s.w, how, factor, f);
            return;
        }
        // Same masks but a renderer without a row loop: the pixel is still mapped by bit moves,
        // then passed on singly.
        for (int row = 0; row < s.h; ++row) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                                    size_t(s.y + row) * source->pitch) + s.x;
            for (int col = 0; col < s.w; ++col) {
                const uint32_t p = src[col];
                if (alphaMask) {
                    if ((p & alphaMask) == 0)
                        continue;
                } else if (hasKey && p == key) {
                    continue;
                }
                // A source without alpha counts as opaque, so a per-pixel factor becomes 255.
                const uint32_t alpha8 = alphaMask ? ((p & alphaMask) >> sf->Ashift) : 255;
                // With alpha in the top byte, 0x80112233 gives alpha8 0x80; a target without an
                // alpha mask then receives 0x00112233.
                const uint32_t mapped = (p & rgbMask) | (tf->Amask ? (alpha8 << tf->Ashift) & tf->Amask : 0);
                renderer(target, d.x + col, d.y + row, mapped, pixelAlpha ? int(alpha8) : factor);
            }
        }
        return;
    }

    // General path for differing formats or byte widths.
    for (int row = 0; row < s.h; ++row) {
        for (int col = 0; col < s.w; ++col) {
            // The raw value is tested against mask and key before conversion, because the key is
            // in the source's format.
            const uint32_t p = get(source, s.x + col, s.y + row);
            if (alphaMask) {
                if ((p & alphaMask) == 0)
                    continue;
            } else if (hasKey && p == key) {
                continue;
            }
            uint8_t r, g, b, a;
            // SDL reports alpha 255 for formats without an alpha channel, which matches the opaque
            // rule of the 32-bit path.
            SDL_GetRGBA(p, sf, &r, &g, &b, &a);
            const uint32_t mapped = SDL_MapRGBA(tf, r, g, b, a);
            renderer(target, d.x + col, d.y + row, mapped, pixelAlpha ? a : factor);
        }
    }
}
