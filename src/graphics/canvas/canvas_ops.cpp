/*
 * Draws lines, rectangles, pictures, one-colour shapes, glyphs and masks onto canvases, and also
 * copies, rotates and hit-tests them. A draw mode's kind and factor first settle how pixels
 * combine; the work then goes to an SDL blit or fill, or to a row loop fed by a per-kind pixel
 * renderer. Pictures reduce to one source canvas, a source rectangle and a target corner, which
 * mostly end in the common blit. Functions ending in Held expect the caller to hold the image's
 * lock, since they change its palettes, cached canvases and version fields; their plain twins take
 * it first. Surface locks surround direct pixel access only, because SDL refuses to blit a locked
 * surface.
 */
#include "graphics/canvas/canvas_ops.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "graphics/canvas/canvas.h"
#include "graphics/canvas/picture_blit.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/pixels/draw_modes.h"
#include "graphics/text/font.h"
#include "graphics/pixels/pixel_access.h"
#include "graphics/pixels/pixel_draw.h"
#include "graphics/pixels/pixel_mask.h"
#include "graphics/pixels/product_table.h"
#include "graphics/canvas/rotozoom.h"
#include "graphics/canvas/surface_helpers.h"

void KMX_DrawCanvas_Initialize(void)
{
    // The product table is built at compile time; nothing is left to fill.
}

// Kind 0 with a translucent colour on a target without alpha draws as
// kind 2 with the colour's alpha as factor and the colour made opaque.
static void ApplyColourAlphaRule(KMX_Canvas* target, Color* colour, int* kind, int* factor)
{
    // A colour with alpha 128 leaves here as alpha kind, factor 128 and colour alpha 255,
    // replacing whatever factor the mode carried. Targets with an alpha channel keep the replace
    // kind, so the alpha is stored in the pixels instead.
    if (*kind == DRAWMODE_REPLACE && target->format->Amask == 0 && colour->a < 255) {
        *kind = DRAWMODE_ALPHA;
        *factor = colour->a;
        // Has to follow the copy into the factor. Making the colour opaque keeps its alpha from
        // counting twice.
        colour->a = 255;
    }
}

// Common end of most picture draws. A null sourceRect means the whole source. targetRect is passed
// by value because SDL_UpperBlit writes the clipped rectangle back into it.
void KMX_DrawCanvas_Blit(KMX_Canvas* source, const SDL_Rect* sourceRect, KMX_Canvas* target, SDL_Rect targetRect, int kind,
                         int factor)
{
    // The SDL blit serves sources without alpha and also stands in when KMX_BlitPictureOver
    // returns false.
    if (kind == DRAWMODE_REPLACE) {
        // A picture with its own alpha blends through the row loops.
        if (!source->format->Amask || !KMX_BlitPictureOver(source, sourceRect, target, targetRect))
            SDL_UpperBlit(source, sourceRect, target, &targetRect);
        return;
    }
    // The factor is set on the source surface just for this one blit and taken off afterwards;
    // left on, it would make later replace blits of the same canvas translucent. Only the low 8
    // bits count, so 300 would act as 44.
    if (kind == DRAWMODE_ALPHA && source->format->Amask == 0) {
        KMX_SetSurfaceAlpha(source, factor & 0xFF);
        SDL_UpperBlit(source, sourceRect, target, &targetRect);
        KMX_DisableSurfaceAlpha(source);
        return;
    }
    // Remaining cases go pixel by pixel: the other kinds, and alpha kind for a source with its own
    // alpha. The renderer is chosen by the target's format, and a null one means the kind cannot
    // be drawn there.
    const RenderPixelFn renderer = CanvasRenderPixelFunc(target, kind, 0);
    if (!renderer) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Blit unsupported draw mode (%d)", kind);
        return;
    }
    const SDL_Rect s = sourceRect ? *sourceRect : SDL_Rect{0, 0, source->w, source->h};
    SurfaceLock sl(source);
    SurfaceLock tl(target);
    CanvasBlitPixels(source, s, renderer, factor, target, targetRect);
}

// The colour is mapped after the alpha rule has run, so the mapped value and the factor agree.
// Nothing is drawn when the target has no renderer for the resulting kind.
void KMX_DrawCanvas_Line(int x1, int y1, int x2, int y2, Color colour, DrawMode mode, KMX_Canvas* target, uint8_t thickness)
{
    int kind = mode.kind, factor = mode.factor;
    ApplyColourAlphaRule(target, &colour, &kind, &factor);
    const uint32_t mapped = SDL_MapRGBA(target->format, colour.r, colour.g, colour.b, colour.a);
    const RenderPixelFn renderer = CanvasRenderPixelFunc(target, kind, 0);
    if (!renderer) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Line unsupported draw mode (%d)", kind);
        return;
    }
    SurfaceLock lock(target);
    // Thickness 0 and 1 both give the thin line. A thick horizontal or vertical line becomes a
    // rectangle growing right and down from the smaller coordinates: (10,5) to (20,5) at thickness
    // 3 fills 13 by 3 pixels from (10,5). Equal end points give a square of the thickness.
    if (thickness <= 1)
        CanvasDrawLine(x1, y1, x2, y2, mapped, renderer, factor, target);
    else if (x1 == x2 || y1 == y2)
        CanvasFillRect(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, thickness + std::abs(x2 - x1), thickness + std::abs(y2 - y1),
                       mapped, renderer, factor, target);
    else
        CanvasDrawThickLine(x1, y1, x2, y2, mapped, renderer, factor, target, thickness);
}

// Replace fills that need no blending are written straight as a mapped value; the rest go through
// a renderer.
void KMX_DrawCanvas_Rect(const Rect* rect, Color colour, DrawMode mode, KMX_Canvas* target)
{
    int kind = mode.kind, factor = mode.factor;
    const SDL_PixelFormat* f = target->format;
    if (kind == DRAWMODE_REPLACE && (f->Amask || colour.a == 255)) {
        uint32_t mapped = SDL_MapRGBA(f, colour.r, colour.g, colour.b, colour.a);
        uint32_t key;
        // On an alpha canvas that also has a colour key, a fill in the key colour is written with
        // alpha 0. The comparison leaves out the alpha bits, so an opaque fill in that colour
        // still matches and comes out transparent.
        if (f->Amask && KMX_GetColorKey(target, &key) == 0 && (mapped & ~f->Amask) == (key & ~f->Amask))
            mapped &= ~f->Amask;
        // 32-bit canvases take the replace mode's row loop, which is faster
        // than SDL's fill; other depths take SDL's.
        const RenderPixelFn replace = f->BytesPerPixel == 4 ? CanvasRenderPixelFunc(target, DRAWMODE_REPLACE, 0) : nullptr;
        if (replace) {
            SurfaceLock lock(target);
            CanvasFillRect(rect->corner.x, rect->corner.y, rect->extent.width, rect->extent.height, mapped, replace,
                           factor, target);
            return;
        }
        SDL_Rect r{rect->corner.x, rect->corner.y, rect->extent.width, rect->extent.height};
        SDL_FillRect(target, &r, mapped);
        return;
    }
    // Replace kind gets this far only with a translucent colour on a target without alpha, and the
    // rule then turns it into alpha kind.
    ApplyColourAlphaRule(target, &colour, &kind, &factor);
    const uint32_t mapped = SDL_MapRGBA(f, colour.r, colour.g, colour.b, colour.a);
    const RenderPixelFn renderer = CanvasRenderPixelFunc(target, kind, 0);
    if (!renderer) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Rect unsupported draw mode (%d)", kind);
        return;
    }
    SurfaceLock lock(target);
    CanvasFillRect(rect->corner.x, rect->corner.y, rect->extent.width, rect->extent.height, mapped, renderer, factor, target);
}

static void ApplyColorMapPalette(KMX_Canvas* canvas, const ColorMap* map)
{
    // Sets all 256 entries from index 0, so the map's palette must hold that many.
    KMX_SetSurfacePaletteColors(canvas, map->palette, 0, 256);
}

// Blits an alpha canvas at a factor without touching it: a copy of the
// drawn area with every alpha scaled to (a * factor) >> 8 is blended instead,
// so each draw shows the picture at the factor asked for.
static void BlitAlphaScaled(KMX_Canvas* source, const SDL_Rect* sourceRect, KMX_Canvas* target, SDL_Rect targetRect,
                            int factor)
{
    // The copy loop reads the source without bounds checks, so the rectangle is first cut to the
    // canvas. The source must be a 32-bit canvas, as its rows are read as whole words.
    SDL_Rect s = sourceRect ? *sourceRect : SDL_Rect{0, 0, source->w, source->h};
    // Cutting the left edge moves the target by the same amount, keeping the remaining pixels in
    // place: x -3 and width 10 become x 0 and width 7, drawn 3 pixels further right.
    if (s.x < 0) { s.w += s.x; targetRect.x -= s.x; s.x = 0; }
    if (s.y < 0) { s.h += s.y; targetRect.y -= s.y; s.y = 0; }
    if (s.x + s.w > source->w) s.w = source->w - s.x;
    if (s.y + s.h > source->h) s.h = source->h - s.y;
    if (s.w <= 0 || s.h <= 0)
        return;
    const SDL_PixelFormat* f = source->format;
    SDL_Surface* copy = SDL_CreateRGBSurface(0, s.w, s.h, 32, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!copy) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Image could not make a blend copy: %s", SDL_GetError());
        return;
    }
    {
        // The lock ends with this block, before the blits below.
        SurfaceLock sl(source);
        const uint32_t amask = f->Amask;
        const int ashift = f->Ashift;
        for (int y = 0; y < s.h; ++y) {
            const uint32_t* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                                     size_t(s.y + y) * source->pitch) + s.x;
            uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(copy->pixels) + size_t(y) * copy->pitch);
            for (int x = 0; x < s.w; ++x) {
                const uint32_t p = from[x];
                const uint32_t a = (p & amask) >> ashift;
                // Colour bits pass through untouched and only alpha shrinks: alpha 200 at factor
                // 128 gives 25600 >> 8 = 100.
                to[x] = (p & ~amask) | ((((a * uint32_t(factor)) >> 8) << ashift) & amask);
            }
        }
    }
    SDL_BlendMode mode;
    // The copy takes over the source's blend mode, so the SDL fallback combines it as it would the
    // original.
    if (SDL_GetSurfaceBlendMode(source, &mode) == 0)
        SDL_SetSurfaceBlendMode(copy, mode);
    // The copy is already cropped, so it is drawn whole at the adjusted target corner.
    if (!KMX_BlitPictureOver(copy, nullptr, target, targetRect))
        SDL_UpperBlit(copy, nullptr, target, &targetRect);
    SDL_FreeSurface(copy);
}

// Takes over the caller's reference to colorMap: it is released here for a null image, and
// otherwise by the Held form. Callers must not release it again.
void KMX_DrawCanvas_Image(KMX_DrawImage* image, int x, int y, int scale, int scaleType, ColorMap* colorMap, DrawMode mode,
                          KMX_Canvas* target)
{
    if (!image) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Image passed null image ptr");
        ReleaseColorMap(colorMap);
        return;
    }
    ImageLock lock(image);
    KMX_DrawCanvas_ImageHeld(image, x, y, scale, scaleType, colorMap, mode, target);
}

// Brings the palette up to date, picks the normal or the scaled canvas, places it by its hot spot
// and blits. It releases colorMap before drawing, so a caller that wants to keep the map needs a
// reference of its own.
void KMX_DrawCanvas_ImageHeld(KMX_DrawImage* image, int x, int y, int scale, int scaleType, ColorMap* colorMap,
                              DrawMode mode, KMX_Canvas* target)
{
    KMX_Canvas* normal = image->normal;
    // The palette is loaded only when the map's version differs from the one last used, so
    // repeated draws with one map skip this and leave the scaled copy valid.
    if (normal->format->palette && colorMap && colorMap->version != image->colorMapVersion) {
        ApplyColorMapPalette(normal, colorMap);
        // A filtered scaled copy holds the old colours in its pixels.
        image->dirty = 1;
    }

    KMX_Canvas* source;
    SDL_Rect sourceRect;
    const SDL_Rect* sourceRectPtr;
    SDL_Rect dest{0, 0, 0, 0};
    // Scales 0 and 256 both mean unscaled and use the normal canvas directly.
    if (scale != 0 && scale != 256) {
        // Type 3 works from the mipmap, so without one the draw falls back to type 2.
        if (scaleType == 3 && !image->mipmap)
            scaleType = 2;
        // The mipmap has a palette apart from the normal canvas, and it is loaded on each such
        // draw whatever the version says.
        if (scaleType == 3 && image->mipmap->format->palette && colorMap)
            ApplyColorMapPalette(image->mipmap, colorMap);
        // Must come before image->scaled and lastScaledHotSpot are read, as both belong to the
        // rescaled result.
        KMX_DrawImage_Rescale(image, scale, scaleType);
        source = image->scaled;
        // A scaled canvas that is itself paletted stores indexes, so copying the current colours
        // is enough to recolour it.
        if (source->format->palette && normal->format->palette)
            SDL_SetPaletteColors(source->format->palette, normal->format->palette->colors, 0,
                                 normal->format->palette->ncolors);
        // Limits the draw to the image's extent within the scaled canvas.
        sourceRect = SDL_Rect{0, 0, image->extent.width, image->extent.height};
        sourceRectPtr = &sourceRect;
        dest.x = x - image->lastScaledHotSpot.x;
        dest.y = y - image->lastScaledHotSpot.y;
    } else {
        source = normal;
        sourceRectPtr = nullptr;
        dest.x = x - image->hotSpot.x;
        dest.y = y - image->hotSpot.y;
    }
    if (colorMap) {
        // The version is noted before the release, since the map may not be touched once the
        // reference is given up.
        image->colorMapVersion = colorMap->version;
        ReleaseColorMap(colorMap);
    }
    int kind = mode.kind, factor = mode.factor;
    // The pixel-alpha factor asks for the source's own alpha, which is what
    // the replace-mode blit of an alpha canvas blends by: full strength.
    if (kind == DRAWMODE_ALPHA && source->format->Amask) {
        // Any other factor, 128 for instance, needs the scaled copy. Sources without alpha skip
        // this block and have the factor applied by KMX_DrawCanvas_Blit.
        if (factor != 255 && factor != DRAWMODE_FACTOR_PIXEL_ALPHA) {
            BlitAlphaScaled(source, sourceRectPtr, target, dest, factor);
            return;
        }
        kind = DRAWMODE_REPLACE;
    }
    KMX_DrawCanvas_Blit(source, sourceRectPtr, target, dest, kind, factor);
}

// Builds (or reuses) the image's filled canvas: the source's shape in one
// colour. Returns the canvas to blit, or null when it cannot be filled.
static KMX_Canvas* FillShape(KMX_DrawImage* image, KMX_Canvas* source, bool changed, Color colour, int* kind, int factor)
{
    // A cache at least as large as the source in both directions is kept, even when it is larger;
    // one that is too small either way is dropped and made anew below.
    if (image->filled && (image->filled->w < source->w || image->filled->h < source->h)) {
        KMX_DrawCanvas_Delete(image->filled);
        image->filled = nullptr;
    }
    const SDL_PixelFormat* sf = source->format;
    // A cache made from the scaled canvas keeps its alpha channel when an
    // unscaled draw of a colour-keyed picture reuses it.
    const uint32_t cacheAmask = image->filled ? image->filled->format->Amask : sf->Amask;
    // With an alpha channel in the cache, the factor is baked into its pixels and the kind
    // switches to replace, so the blit does not apply it a second time. This happens before the
    // reuse test, so the caller gets the right kind on a cache hit too.
    int fillAlpha = 255;
    if (*kind == DRAWMODE_ALPHA && cacheAmask) {
        fillAlpha = factor & 0xFF;
        *kind = DRAWMODE_REPLACE;
    }
    // Identifies the cache's contents by colour and baked-in alpha, so the same colour at another
    // factor forces a refill.
    const Color want{colour.r, colour.g, colour.b, uint8_t(fillAlpha)};
    if (image->filled && !changed && SameColor(image->lastFillColor, want))
        return image->filled;

    if (!image->filled)
        image->filled = SDL_CreateRGBSurface(0, source->w, source->h, sf->BitsPerPixel, sf->Rmask, sf->Gmask, sf->Bmask,
                                             sf->Amask);
    KMX_Canvas* cache = image->filled;
    if (!cache) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Fill could not make a canvas: %s", SDL_GetError());
        return nullptr;
    }
    // The loops below treat both canvases as rows of 32-bit words, so other depths are turned
    // away.
    if (sf->BytesPerPixel != 4 || cache->format->BytesPerPixel != 4) {
        LogMessage(log_Warning,
                   "KMX_DrawCanvas_Fill: Unsupported surface formats: %d bytes/pixel source, %d bytes/pixel destination",
                   sf->BytesPerPixel, cache->format->BytesPerPixel);
        return nullptr;
    }
    const SDL_PixelFormat* cf = cache->format;
    const uint32_t mapped = SDL_MapRGBA(cf, colour.r, colour.g, colour.b, uint8_t(fillAlpha));
    const uint32_t colourBits = mapped & ~sf->Amask;
    // The value for empty pixels becomes the cache's colour key, so it must differ from the fill.
    // It is 0 for most colours, but a fill whose bits are all 0, such as black, takes a grey of
    // 127 with alpha 0 instead.
    const uint32_t clear = colourBits ? 0 : SDL_MapRGBA(cf, 127, 127, 127, 0);
    uint32_t key = 0;
    // The colour key matters only for a source without alpha; with alpha, the pixels themselves
    // tell the shape.
    const bool hasKey = !sf->Amask && KMX_GetColorKey(source, &key) == 0;
    {
        SurfaceLock sl(source);
        SurfaceLock cl(cache);
        for (int y = 0; y < source->h; ++y) {
            const uint32_t* from = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source->pixels) +
                                                                     size_t(y) * source->pitch);
            uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(cache->pixels) + size_t(y) * cache->pitch);
            for (int x = 0; x < source->w; ++x) {
                const uint32_t p = from[x];
                if (sf->Amask) {
                    if ((p & sf->Amask) == 0) {
                        to[x] = clear;
                        continue;
                    }
                    uint32_t a = (p & sf->Amask) >> sf->Ashift;
                    // Soft edges survive in proportion: source alpha 200 with a fill alpha of 128
                    // is stored as 100.
                    if (fillAlpha != 255)
                        a = (a * uint32_t(fillAlpha)) >> 8;
                    to[x] = colourBits | ((a << sf->Ashift) & sf->Amask);
                } else if (hasKey) {
                    to[x] = p == key ? clear : colourBits;
                } else {
                    // With neither alpha nor key, the shape is the full rectangle.
                    to[x] = colourBits;
                }
            }
        }
    }
    // Set on each refill because the clear value depends on the colour.
    KMX_SetColorKey(cache, clear, 0);
    // Recorded only after a completed fill, so an attempt that failed above is not mistaken for a
    // usable cache.
    image->lastFillColor = want;
    return cache;
}

void KMX_DrawCanvas_FilledImage(KMX_DrawImage* image, int x, int y, int scale, int scaleType, Color colour, DrawMode mode,
                                KMX_Canvas* target)
{
    if (!image) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_FilledImage passed null image ptr");
        return;
    }
    ImageLock lock(image);
    KMX_DrawCanvas_FilledImageHeld(image, x, y, scale, scaleType, colour, mode, target);
}

// Draws the image's outline in one colour. Paletted canvases do it by swapping the palette for a
// moment, others through the cached canvas from FillShape.
void KMX_DrawCanvas_FilledImageHeld(KMX_DrawImage* image, int x, int y, int scale, int scaleType, Color colour,
                                    DrawMode mode, KMX_Canvas* target)
{
    int kind = mode.kind, factor = mode.factor;
    // Runs before FillShape so that a translucent colour reaches it as a factor. Replace with
    // colour alpha 100 on a target without alpha becomes alpha kind at 100; for a cache with
    // alpha, FillShape then bakes in 100 and returns to replace.
    ApplyColourAlphaRule(target, &colour, &kind, &factor);
    KMX_Canvas* source;
    SDL_Rect sourceRect;
    SDL_Rect dest{0, 0, 0, 0};
    bool changed;
    if (scale != 0 && scale != 256) {
        if (scaleType == 3)
            scaleType = 2;
        // Compared after type 3 has become 2 and before the rescale, while lastScale and
        // lastScaleType still describe the previous draw.
        changed = scale != image->lastScale || scaleType != image->lastScaleType;
        KMX_DrawImage_Rescale(image, scale, scaleType);
        source = image->scaled;
        sourceRect = SDL_Rect{0, 0, image->extent.width, image->extent.height};
        dest.x = x - image->lastScaledHotSpot.x;
        dest.y = y - image->lastScaledHotSpot.y;
    } else {
        // A picture drawn into since (dirty) has a new shape too; the scaled
        // path learns it from the rescale, which drops the filled canvas.
        changed = image->dirty || image->lastScale != 0;
        // Zero marks the cache as holding the unscaled shape. After a draw at 128, the first
        // unscaled draw refills it and the next one can reuse it; a later scaled draw sees a
        // different scale and refills again.
        image->lastScale = 0;
        source = image->normal;
        // The whole normal canvas; a filled cache left larger by a scaled
        // draw holds stale pixels past it, so the rect is given explicitly.
        sourceRect = SDL_Rect{0, 0, source->w, source->h};
        dest.x = x - image->hotSpot.x;
        dest.y = y - image->hotSpot.y;
    }
    if (source->format->palette) {
        // The shape is drawn through a one-colour palette; the picture's own
        // colours come back afterwards, since a picture drawn without a
        // colour map has no other copy of them.
        SDL_Palette* palette = source->format->palette;
        const int count = palette->ncolors < 256 ? palette->ncolors : 256;
        SDL_Color own[256];
        // The colours are saved before the swap and put back only after the blit, which reads the
        // palette while drawing.
        std::copy(palette->colors, palette->colors + count, own);
        SDL_Color all[256];
        for (SDL_Color& c : all)
            c = SDL_Color{colour.r, colour.g, colour.b, colour.a};
        SDL_SetPaletteColors(palette, all, 0, count);
        KMX_DrawCanvas_Blit(source, &sourceRect, target, dest, kind, factor);
        SDL_SetPaletteColors(palette, own, 0, count);
        // A mapped picture still takes its map again on its next draw.
        --image->colorMapVersion;
        return;
    }
    // The kind goes by address because FillShape may turn it into replace. A null result has
    // already been logged, and nothing is drawn.
    KMX_Canvas* cache = FillShape(image, source, changed, colour, &kind, factor);
    if (cache)
        KMX_DrawCanvas_Blit(cache, &sourceRect, target, dest, kind, factor);
}

void KMX_DrawCanvas_FontChar(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode, KMX_Canvas* target)
{
    if (!glyph) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_FontChar passed null char ptr");
        return;
    }
    if (!backing) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_FontChar passed null backing ptr");
        return;
    }
    ImageLock lock(backing);
    KMX_DrawCanvas_FontCharHeld(glyph, backing, x, y, mode, target);
}

// Writes the glyph's coverage into the alpha channel of the backing canvas, then blits that area.
// The text colour is whatever colour the backing pixels already hold, so it must be filled
// beforehand.
void KMX_DrawCanvas_FontCharHeld(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode,
                                 KMX_Canvas* target)
{
    // A size of zero passes and leaves the backing untouched.
    if (glyph->width < 0 || glyph->height < 0) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_FontChar have invalid dimensions");
        return;
    }
    KMX_Canvas* canvas = backing->normal;
    const SDL_PixelFormat* f = canvas->format;
    // The loop writes 32-bit words over the full glyph size, so the backing must have that depth
    // and be at least as large.
    if (f->BytesPerPixel != 4 || canvas->w < glyph->width || canvas->h < glyph->height) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_FontChar bad backing surface: %dx%dx%d; char: %dx%d", canvas->w,
                   canvas->h, f->BytesPerPixel, glyph->width, glyph->height);
        return;
    }
    int kind = mode.kind, factor = mode.factor;
    {
        SurfaceLock sl(canvas);
        const int inKind = kind;
        for (int row = 0; row < glyph->height; ++row) {
            const uint8_t* cov = glyph->pixels + size_t(row) * size_t(glyph->pitch);
            uint32_t* px = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(canvas->pixels) + size_t(row) * canvas->pitch);
            for (int col = 0; col < glyph->width; ++col) {
                uint32_t a = cov[col];
                if (inKind == DRAWMODE_ALPHA) {
                    // The pixel-alpha factor keeps the coverage as it is.
                    if (factor != 255 && factor != DRAWMODE_FACTOR_PIXEL_ALPHA)
                        a = (a * uint32_t(factor)) >> 8;
                } else if (inKind == DRAWMODE_GREY_OVERLAY) {
                    // Any coverage at all counts as full here, so 1 becomes 255 and soft edges
                    // turn hard.
                    a = a ? 255 : 0;
                }
                // Replaces only the alpha bits, which lets the same backing colour serve glyph
                // after glyph.
                px[col] = (px[col] & ~f->Amask) | ((a << f->Ashift) & f->Amask);
            }
        }
        // For these two kinds the effect is now in the alpha channel, and the replace blit blends
        // by it. Keeping alpha kind would apply the factor again. Other kinds go on to their
        // renderer with plain coverage.
        if (inKind == DRAWMODE_ALPHA || inKind == DRAWMODE_GREY_OVERLAY)
            kind = DRAWMODE_REPLACE;
    }
    // The backing may be larger than the glyph and hold remains of earlier ones, so the rectangle
    // covers this glyph alone.
    const SDL_Rect s{0, 0, glyph->width, glyph->height};
    KMX_DrawCanvas_Blit(canvas, &s, target, SDL_Rect{x - glyph->hotX, y - glyph->hotY, 0, 0}, kind, factor);
}

// A null layer is a valid request for a flat colour and has no image to lock.
void KMX_DrawCanvas_Mask(KMX_DrawImage* layer, DrawMode mode, KMX_Canvas* target, const Color* colour)
{
    if (!layer) {
        KMX_DrawCanvas_MaskHeld(nullptr, mode, target, colour);
        return;
    }
    ImageLock lock(layer);
    KMX_DrawCanvas_MaskHeld(layer, mode, target, colour);
}

// Works in one of three ways: a flat colour without a layer, a colour table for a paletted layer
// on an alpha target, or the renderer for the remaining layers.
void KMX_DrawCanvas_MaskHeld(KMX_DrawImage* layer, DrawMode mode, KMX_Canvas* target, const Color* colour)
{
    const int kind = mode.kind;
    int factor = mode.factor;
    if (!layer) {
        if (!colour) {
            LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_FillMask no color were passed down");
            return;
        }
        const RenderPixelFn renderer = CanvasRenderPixelFunc(target, kind, 1);
        if (!renderer) {
            LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Mask unsupported draw mode (%d)", kind);
            return;
        }
        // A flat fill has no layer pixels to take alpha from, so the pixel-alpha factor becomes
        // full strength.
        if (factor == DRAWMODE_FACTOR_PIXEL_ALPHA)
            factor = 255;
        const uint8_t rgb[3] = {colour->r, colour->g, colour->b};
        SurfaceLock tl(target);
        CanvasFillMask(target, renderer, factor, rgb);
        return;
    }
    KMX_Canvas* l = layer->normal;
    if (l->format->palette && layer->colorMapIndex >= 0) {
        // Only an image drawn through a colour map takes its palette from one.
        if (ColorMap* map = get_colormap(layer->colorMapIndex)) {
            // The palette is reloaded on each call without a version check, and the reference from
            // get_colormap is given back at once.
            ApplyColorMapPalette(l, map);
            ReleaseColorMap(map);
        }
    }
    // The layer must cover the target in both directions: one of 640 by 400 is refused for a
    // target of 640 by 480, while a larger one is accepted.
    if (l->w < target->w || l->h < target->h) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Mask layered surface should be not less than base");
        return;
    }
    const RenderPixelFn renderer = CanvasRenderPixelFunc(target, kind, 1);
    if (!renderer) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_Mask unsupported draw mode (%d)", kind);
        return;
    }
    // This path uses neither the factor nor the colour, and the kind only had to pass the renderer
    // check above.
    if (l->format->palette && target->format->Amask) {
        // Entries past the palette's end stay all zero; those taken from the palette get alpha 255
        // whatever alpha the palette holds.
        Color table[256] = {};
        const SDL_Palette* p = l->format->palette;
        for (int i = 0; i < p->ncolors && i < 256; ++i)
            table[i] = Color{p->colors[i].r, p->colors[i].g, p->colors[i].b, 255};
        SurfaceLock ll(l);
        SurfaceLock tl(target);
        CanvasMaskPalette(l, target, table);
        return;
    }
    const uint8_t rgb[3] = {colour ? colour->r : uint8_t(0), colour ? colour->g : uint8_t(0), colour ? colour->b : uint8_t(0)};
    SurfaceLock ll(l);
    SurfaceLock tl(target);
    CanvasMaskLayer(l, renderer, factor, target, colour ? rgb : nullptr);
}

void KMX_DrawCanvas_CopyRect(KMX_Canvas* source, const Rect* rect, KMX_Canvas* target, Point point)
{
    if (!source || !target) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_CopyRect passed null canvas ptr");
        return;
    }
    SDL_Rect s{rect->corner.x, rect->corner.y, rect->extent.width, rect->extent.height};
    // Source and target share one size, so the copy never scales.
    SDL_Rect d{point.x, point.y, rect->extent.width, rect->extent.height};
    KMX_CopySurfaceRect(source, &s, target, &d);
}

void KMX_DrawCanvas_SetClipRect(KMX_Canvas* canvas, const Rect* rect)
{
    if (!canvas) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_SetClipRect passed null canvas ptr");
        return;
    }
    if (!rect) {
        // A null rectangle makes SDL reset clipping to the whole canvas.
        SDL_SetClipRect(canvas, nullptr);
        return;
    }
    const SDL_Rect r{rect->corner.x, rect->corner.y, rect->extent.width, rect->extent.height};
    SDL_SetClipRect(canvas, &r);
}

void KMX_DrawCanvas_Rotate(KMX_Canvas* source, KMX_Canvas* target, int angle, Extent extent)
{
    // The extent is the size the rotated picture needs; a larger target is accepted.
    if (target->w < extent.width || target->h < extent.height) {
        LogMessage(log_Warning,
                   "KMX_DrawCanvas_Rotate: Tried to rotate image to size %d %d when dst_canvas has only dimensions of "
                   "%d %d! Failing.",
                   extent.width, extent.height, target->w, target->h);
        return;
    }
    Color t;
    // The target is keyed and flooded with the source's transparent colour before rotating, so
    // corners the turned picture does not reach stay transparent. If the source has no such
    // colour, the target keeps its former contents there.
    if (KMX_DrawCanvas_GetTransparentColor(source, &t)) {
        const uint32_t k = SDL_MapRGBA(target->format, t.r, t.g, t.b, 0);
        KMX_SetColorKey(target, k, 0);
        if (!target->format->palette)
            KMX_DisableSurfaceAlpha(target);
        SDL_FillRect(target, nullptr, k);
    }
    if (RotateSurfaceInto(source, target, double(angle), 0) != 0)
        LogMessage(log_Warning, "KMX_DrawCanvas_Rotate: WARNING: actual rotation func returned failure\n");
}

namespace {

// Decides whether a pixel counts as solid, with the reader and the format's rule looked up once
// per canvas instead of per pixel.
struct Opacity {
    GetPixelFn get;
    uint32_t amask;
    uint32_t key;
    explicit Opacity(KMX_Canvas* c) : get(CanvasGetPixelFunc(c)), amask(c->format->Amask), key(0)
    {
        // The key is asked for only without an alpha channel. If there is none either, a raw pixel
        // value of 0 counts as empty.
        if (!amask && KMX_GetColorKey(c, &key) != 0)
            key = 0;
    }
    bool opaque(KMX_Canvas* c, int x, int y) const
    {
        // Positions outside the canvas are empty, which also keeps the reader within bounds.
        if (x < 0 || y < 0 || x >= c->w || y >= c->h)
            return false;
        const uint32_t p = get(c, x, y);
        // Any non-zero alpha is solid, even 1.
        return amask ? (p & amask) != 0 : p != key;
    }
};

}  // namespace

// Returns 1 if both canvases have a solid pixel at the same place inside rect, else 0, also when a
// canvas has no pixel reader. The points are the canvases' positions in rect's coordinates.
int KMX_DrawCanvas_Intersect(KMX_Canvas* a, Point pointA, KMX_Canvas* b, Point pointB, const Rect* rect)
{
    SurfaceLock la(a);
    SurfaceLock lb(b);
    const Opacity oa(a), ob(b);
    if (!oa.get || !ob.get)
        return 0;
    int result = 0;
    for (int16_t i = 0; i < rect->extent.height; ++i) {
        for (int16_t j = 0; j < rect->extent.width; ++j) {
            // Turns the shared position into one local to each canvas: with the rect corner at
            // (100,50) and pointA at (90,40), the first test reads pixel (10,10) of a.
            const int ax = int16_t(rect->corner.x - pointA.x + j), ay = int16_t(rect->corner.y - pointA.y + i);
            const int bx = int16_t(rect->corner.x - pointB.x + j), by = int16_t(rect->corner.y - pointB.y + i);
            if (oa.opaque(a, ax, ay) && ob.opaque(b, bx, by)) {
                result = 1;
                break;
            }
        }
    }
    return result;
}

// Writes one coverage byte per pixel and returns 1, or 0 without output. The buffer needs pitch
// bytes per row, with pitch at least the canvas width or rows would overlap; bytes beyond the
// width are left alone.
int KMX_DrawCanvas_GetFontCharData(KMX_Canvas* canvas, uint8_t* out, unsigned pitch)
{
    if (!out)
        return 0;
    const GetPixelFn get = CanvasGetPixelFunc(canvas);
    if (!get)
        return 0;
    SurfaceLock lock(canvas);
    const bool alpha = canvas->format->Amask != 0;
    for (int y = 0; y < canvas->h; ++y)
        for (int x = 0; x < canvas->w; ++x) {
            uint8_t r, g, b, a;
            SDL_GetRGBA(get(canvas, x, y), canvas->format, &r, &g, &b, &a);
            // Without alpha, brightness serves as coverage, weighted 2, 4 and 1 for red, green and
            // blue: white gives 1785 / 7 = 255 and pure red 510 / 7 = 72.
            out[size_t(y) * pitch + size_t(x)] = alpha ? a : uint8_t((2 * r + 4 * g + b) / 7);
        }
    return 1;
}
