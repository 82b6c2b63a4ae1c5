/*
 * Recolours a target canvas in place where its mask lets a pixel through. Each function walks the
 * target's width and height and reads the layer, if it has one, at the same x and y. In 32-bit
 * targets alpha 0 means outside the mask and other alphas survive the recolouring, so a format
 * without alpha bits is left unchanged. Formats a function doesn't handle make it return before
 * touching a pixel.
 */
#include "graphics/pixels/pixel_mask.h"

#include "graphics/pixels/pixel_access.h"
#include "graphics/canvas/surface_helpers.h"

void CanvasMaskLayer(KMX_Canvas* layer, RenderPixelFn renderer, int factor, KMX_Canvas* target, const uint8_t* fillRgb)
{
    const SDL_PixelFormat* lf = layer->format;
    const SDL_PixelFormat* tf = target->format;
    if (lf->BytesPerPixel != tf->BytesPerPixel)
        return;
    if (lf->palette) {
        uint32_t lk = 0, tk = 0;
        // -1 stands for no colour key. Pixel values are unsigned and widened to 64 bits for the
        // comparison, so none can equal it.
        const int64_t layerKey = KMX_GetColorKey(layer, &lk) == 0 ? int64_t(lk) : -1;
        const int64_t targetKey = KMX_GetColorKey(target, &tk) == 0 ? int64_t(tk) : -1;
        for (int y = 0; y < target->h; ++y)
            for (int x = 0; x < target->w; ++x) {
                const uint32_t v = CanvasGetPixel8(layer, x, y);
                if (int64_t(v) != layerKey && int64_t(CanvasGetPixel8(target, x, y)) != targetKey)
                    CanvasPutPixel8(target, x, y, v);
            }
        return;
    }
    if (tf->BytesPerPixel != 4)
        return;
    // The fill is packed in the target's format, but a layer pixel goes to the renderer as read,
    // so both canvases need the same channel layout.
    const uint32_t fill = fillRgb ? SDL_MapRGB(tf, fillRgb[0], fillRgb[1], fillRgb[2]) : 0;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x) {
            const uint32_t l = CanvasGetPixel32(layer, x, y);
            const uint32_t t = CanvasGetPixel32(target, x, y);
            if ((l & lf->Amask) == 0 || (t & tf->Amask) == 0)
                continue;
            // The renderer may overwrite the alpha bits, so the old alpha is saved here and put
            // back over the pixel the renderer leaves.
            const uint32_t a = (t & tf->Amask) >> tf->Ashift;
            // In the per-pixel mode a layer pixel of alpha 64 gives the factor 64; other factors
            // hold for the whole canvas.
            const int f = factor == DRAWMODE_FACTOR_PIXEL_ALPHA ? int((l & lf->Amask) >> lf->Ashift) : factor;
            renderer(target, x, y, fillRgb ? fill : l, f);
            const uint32_t now = CanvasGetPixel32(target, x, y);
            CanvasPutPixel32(target, x, y, (now & ~tf->Amask) | (a << tf->Ashift));
        }
}

// The target's alpha alone is the mask here. Unlike in CanvasMaskLayer, fillRgb must not be null.
void CanvasFillMask(KMX_Canvas* target, RenderPixelFn renderer, int factor, const uint8_t* fillRgb)
{
    const SDL_PixelFormat* tf = target->format;
    if (tf->palette || tf->BytesPerPixel != 4)
        return;
    const uint32_t mapped = SDL_MapRGB(tf, fillRgb[0], fillRgb[1], fillRgb[2]);
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x) {
            const uint32_t t = CanvasGetPixel32(target, x, y);
            if ((t & tf->Amask) == 0)
                continue;
            const uint32_t a = (t & tf->Amask) >> tf->Ashift;
            renderer(target, x, y, mapped, factor);
            const uint32_t now = CanvasGetPixel32(target, x, y);
            CanvasPutPixel32(target, x, y, (now & ~tf->Amask) | (a << tf->Ashift));
        }
}

void CanvasMaskPalette(KMX_Canvas* layer, KMX_Canvas* target, const Color* table)
{
    const SDL_PixelFormat* tf = target->format;
    if (!layer->format->palette || tf->BytesPerPixel != 4)
        return;
    for (int y = 0; y < target->h; ++y)
        for (int x = 0; x < target->w; ++x) {
            const uint32_t t = CanvasGetPixel32(target, x, y);
            if ((t & tf->Amask) == 0)
                continue;
            // The index picks the colour with no blending or colour-key test, so the table needs
            // an entry for every index the layer holds. The entry's own alpha is ignored.
            const Color c = table[CanvasGetPixel8(layer, x, y)];
            const uint32_t a = (t & tf->Amask) >> tf->Ashift;
            CanvasPutPixel32(target, x, y,
                             uint32_t(c.r) << tf->Rshift | uint32_t(c.g) << tf->Gshift | uint32_t(c.b) << tf->Bshift |
                                 a << tf->Ashift);
        }
}
