/*
 * Creates, converts and accesses the SDL surfaces that serve as canvases. The functions that make
 * blank canvases end in CreateOrDie, which exits the program instead of returning null, while
 * loading, copying and conversion can fail and leave that to be handled. Transparency is kept as a
 * colour key: a palette index on paletted canvases, a packed pixel value on others, where setting
 * the key also disables surface alpha. Bulk pixel access goes through one routine for colours and
 * one for indexes, each with a write flag, clipped to the canvas and run under a surface lock.
 */
#include "graphics/canvas/canvas.h"

#include <cstdlib>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "graphics/files/image_file.h"
#include "graphics/pixels/pixel_access.h"
#include "graphics/canvas/rotozoom.h"
#include "graphics/canvas/surface_helpers.h"
#include "graphics/video/video_driver.h"

// Callers use the result unchecked, since a failure never returns. panicFormat must hold exactly
// one %s, which takes SDL's error text.
static KMX_Canvas* CreateOrDie(int width, int height, int depth, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                               const char* panicFormat)
{
    KMX_Canvas* c = SDL_CreateRGBSurface(0, width, height, depth, r, g, b, a);
    if (!c) {
        LogMessage(log_Fatal, panicFormat, SDL_GetError());
        std::exit(1);
    }
    return c;
}

KMX_Canvas* KMX_DrawCanvas_New_TrueColor(int width, int height, int withAlpha)
{
    const SDL_PixelFormat* f = KMX_FormatConvFormat();
    // An alpha mask of 0 gives a canvas without an alpha channel in the same colour layout.
    return CreateOrDie(width, height, 32, f->Rmask, f->Gmask, f->Bmask, withAlpha ? f->Amask : 0,
                       "INTERNAL PANIC: Failed to create KMX_Canvas: %s");
}

KMX_Canvas* KMX_DrawCanvas_New_ForScreen(int width, int height, int withAlpha)
{
    const SDL_PixelFormat* f = KMX_DisplayFormat();
    // A paletted format has no channel masks to build a direct-colour canvas from, so the
    // conversion format stands in.
    if (f->palette) {
        LogMessage(log_Warning, "KMX_DrawCanvas_New_ForScreen() WARNING:Paletted display format will be slow");
        return KMX_DrawCanvas_New_TrueColor(width, height, withAlpha);
    }
    uint32_t amask = 0;
    // The display format may have no alpha bits; the mask then comes from the conversion format,
    // while the colour masks stay the display's.
    if (withAlpha)
        amask = f->Amask ? f->Amask : KMX_FormatConvFormat()->Amask;
    return CreateOrDie(width, height, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, amask,
                       "KMX_DrawCanvas_New_ForScreen() INTERNAL PANIC:Failed to create KMX_Canvas: %s");
}

KMX_Canvas* KMX_DrawCanvas_New_Paletted(int width, int height, const Color* palette, int transparentIndex)
{
    // At 8 bits with zero masks SDL makes an indexed surface with a palette of its own.
    KMX_Canvas* c = CreateOrDie(width, height, 8, 0, 0, 0, 0, "INTERNAL PANIC: Failed to create KMX_Canvas: %s");
    if (palette)
        KMX_DrawCanvas_SetPalette(c, palette);
    // Index 0 is a valid transparent entry; a negative one means that nothing is transparent.
    if (transparentIndex < 0)
        KMX_ClearColorKey(c);
    else
        KMX_SetColorKey(c, uint32_t(transparentIndex), 0);
    return c;
}

KMX_Canvas* KMX_DrawCanvas_New_RotationTarget(KMX_Canvas* source, int angle)
{
    int w, h;
    // The target is sized for the turned picture at scale 1.0. The sides are cut to 16 bits below
    // just as in KMX_DrawCanvas_GetRotatedExtent, so both give the same size.
    GetRotatedSize(source->w, source->h, double(angle), 1.0, &w, &h);
    const SDL_PixelFormat* f = source->format;
    KMX_Canvas* c = CreateOrDie(int16_t(w), int16_t(h), f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask,
                                "KMX_DrawCanvas_New_RotationTarget() INTERNAL PANIC: Failed to create KMX_Canvas: %s");
    // The new surface has its own palette. Without this copy, indexes carried over from the source
    // would show other colours.
    if (f->palette && c->format->palette)
        SDL_SetPaletteColors(c->format->palette, f->palette->colors, 0, f->palette->ncolors);
    KMX_DrawCanvas_CopyTransparencyInfo(source, c);
    return c;
}

static KMX_Canvas* CreateScaleTarget(KMX_Canvas* source, int type)
{
    const SDL_PixelFormat* f = source->format;
    // Type 1 keeps the source's size, pixel layout, palette and transparency. Other types get a
    // target with alpha, one pixel wider and higher than the source.
    if (type == 1) {
        KMX_Canvas* c = CreateOrDie(source->w, source->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask,
                                    "INTERNAL PANIC: Failed to create KMX_Canvas: %s");
        if (f->palette && c->format->palette)
            SDL_SetPaletteColors(c->format->palette, f->palette->colors, 0, f->palette->ncolors);
        KMX_DrawCanvas_CopyTransparencyInfo(source, c);
        return c;
    }
    // A 32-bit display lends its own layout; at other depths the true-colour format is used, so
    // the target is 32 bits deep either way.
    if (KMX_DisplayFormat()->BitsPerPixel == 32)
        return KMX_DrawCanvas_New_ForScreen(source->w + 1, source->h + 1, 1);
    return KMX_DrawCanvas_New_TrueColor(source->w + 1, source->h + 1, 1);
}

// Returns the previous target when its type suits the new one, else deletes it and makes another,
// so the caller must go on with the returned pointer alone. Reuse is judged by type and not by
// size: the previous target must belong to a source of the same size.
KMX_Canvas* KMX_DrawCanvas_New_ScaleTarget(KMX_Canvas* source, KMX_Canvas* previous, int newType, int previousType)
{
    if (newType == 3) {
        if (previous && (previousType == 2 || previousType == 3))
            return previous;
    } else {
        // Types 2 and 3 share one kind of target. Counting 3 as 2 lets a change from 3 to 2 reuse
        // the canvas, while one from 3 to 1 replaces it.
        if (previousType == 3)
            previousType = 2;
        if (previous && newType == previousType)
            return previous;
    }
    if (previous)
        KMX_DrawCanvas_Delete(previous);
    return CreateScaleTarget(source, newType);
}

KMX_Canvas* KMX_DrawCanvas_LoadFromFile(qio_DirHandle* dir, const char* fileName)
{
    KMX_Canvas* c = KMX_LoadImageFile(dir, fileName);
    // Shallower images are freed here, and the reason is left in SDL's error text, where
    // KMX_DrawCanvas_GetError finds it.
    if (c && c->format->BitsPerPixel < 8) {
        SDL_FreeSurface(c);
        SDL_SetError("unsupported image format (min 8bpp)");
        return nullptr;
    }
    return c;
}

const char* KMX_DrawCanvas_GetError(void) { return SDL_GetError(); }

KMX_Canvas* KMX_DrawCanvas_Copy(KMX_Canvas* canvas)
{
    // Converting a surface to its own format yields a separate copy, which the caller must delete.
    return canvas ? SDL_ConvertSurface(canvas, canvas->format, 0) : nullptr;
}

void KMX_DrawCanvas_Delete(KMX_Canvas* canvas)
{
    if (!canvas) {
        LogMessage(log_Warning, "INTERNAL PANIC: Attempted to delete a NULL canvas!");
        return;
    }
    SDL_FreeSurface(canvas);
}

// Takes over the canvas passed in: the caller must use only the returned pointer afterwards. When
// the conversion fails, that is the original canvas, still valid.
KMX_Canvas* KMX_DrawCanvas_ToScreenFormat(KMX_Canvas* canvas)
{
    KMX_Canvas* result = KMX_ConvertToDisplayFormat(canvas);
    if (!result) {
        LogMessage(log_Debug, "WARNING: Could not convert sprite-canvas to display format.");
        return canvas;
    }
    // The conversion may hand back the canvas itself; freeing it then would leave the result
    // dangling.
    if (result != canvas)
        SDL_FreeSurface(canvas);
    return result;
}

bool KMX_DrawCanvas_IsPaletted(KMX_Canvas* canvas) { return canvas && canvas->format->palette != nullptr; }

// The buffer has room for 256 colours however few the palette holds, and it passes to the caller.
// Alpha is set to 255 whatever the palette says. A canvas without a palette gives null.
Color* KMX_DrawCanvas_ExtractPalette(KMX_Canvas* canvas)
{
    const SDL_Palette* p = canvas->format->palette;
    if (!p)
        return nullptr;
    Color* out = static_cast<Color*>(HCalloc(256 * sizeof(Color)));
    for (int i = 0; i < p->ncolors && i < 256; ++i)
        out[i] = Color{p->colors[i].r, p->colors[i].g, p->colors[i].b, 255};
    return out;
}

void KMX_DrawCanvas_SetPalette(KMX_Canvas* canvas, const Color* palette)
{
    // The palette must hold 256 entries, as the full range is passed on.
    KMX_SetSurfacePaletteColors(canvas, palette, 0, 256);
}

int KMX_DrawCanvas_GetTransparentIndex(KMX_Canvas* canvas)
{
    uint32_t key;
    // KMX_GetColorKey returns 0 when there is a key. On a canvas without a palette the result is
    // the packed key pixel, not an index.
    if (KMX_GetColorKey(canvas, &key) == 0)
        return int(key);
    return -1;
}

void KMX_DrawCanvas_SetTransparentIndex(KMX_Canvas* canvas, int index, int rle)
{
    // Clearing the key returns early, so surface alpha is left as it was.
    if (index < 0) {
        KMX_ClearColorKey(canvas);
        return;
    }
    KMX_SetColorKey(canvas, uint32_t(index), rle);
    if (!canvas->format->palette)
        KMX_DisableSurfaceAlpha(canvas);
}

int KMX_DrawCanvas_GetTransparentColor(KMX_Canvas* canvas, Color* out)
{
    uint32_t key;
    // A paletted canvas is refused because its key is an index and not a colour. On 0 the output
    // is left untouched.
    if (canvas->format->palette || KMX_GetColorKey(canvas, &key) != 0)
        return 0;
    SDL_GetRGB(key, canvas->format, &out->r, &out->g, &out->b);
    out->a = 255;
    return 1;
}

void KMX_DrawCanvas_SetTransparentColor(KMX_Canvas* canvas, Color colour, int rle)
{
    // The key is packed with alpha 0, and KMX_DrawCanvas_CopyTransparencyInfo packs it the same
    // way, so a copied key agrees with one set here.
    KMX_SetColorKey(canvas, SDL_MapRGBA(canvas->format, colour.r, colour.g, colour.b, 0), rle);
    if (!canvas->format->palette)
        KMX_DisableSurfaceAlpha(canvas);
}

void KMX_DrawCanvas_CopyTransparencyInfo(KMX_Canvas* source, KMX_Canvas* target)
{
    if (source->format->palette) {
        uint32_t key;
        // The index is carried over unchanged, which is right only if the target's palette has the
        // same order. A source without a key also clears the target's.
        if (KMX_GetColorKey(source, &key) == 0)
            KMX_SetColorKey(target, key, 0);
        else
            KMX_ClearColorKey(target);
    } else {
        // The key travels as a colour because its packed value depends on the masks: full red is
        // 0xF800 in RGB565 but 0x00FF0000 in a layout with red in bits 16 to 23. Unlike in the
        // paletted case, a source without a key leaves the target as it is.
        Color c;
        if (!KMX_DrawCanvas_GetTransparentColor(source, &c))
            return;
        KMX_SetColorKey(target, SDL_MapRGBA(target->format, c.r, c.g, c.b, 0), 0);
    }
    if (!target->format->palette)
        KMX_DisableSurfaceAlpha(target);
}

// Moves pixels between the canvas and a buffer of four bytes each in the order red, green, blue,
// alpha; rowLength counts pixels. Only a null canvas returns 0: an empty area or a format without
// pixel functions returns 1 with nothing moved.
int KMX_DrawCanvas_TransferColors(KMX_Canvas* canvas, bool write, uint8_t* bytes, int rowLength, int rowCount)
{
    if (!canvas) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_TransferColors passed null canvas");
        return 0;
    }
    const GetPixelFn get = CanvasGetPixelFunc(canvas);
    const PutPixelFn put = CanvasPutPixelFunc(canvas);
    if (!get || !put || rowLength <= 0 || rowCount <= 0)
        return 1;
    const int rows = rowCount < canvas->h ? rowCount : canvas->h;
    const int cols = rowLength < canvas->w ? rowLength : canvas->w;
    SurfaceLock lock(canvas);
    for (int y = 0; y < rows; ++y) {
        // Buffer rows keep their full length even when the canvas is narrower: with rowLength 120
        // and a canvas 100 wide, 100 pixels are moved but the next row starts 480 bytes on.
        uint8_t* p = bytes + size_t(y) * size_t(rowLength) * 4;
        for (int x = 0; x < cols; ++x, p += 4) {
            if (write)
                put(canvas, x, y, SDL_MapRGBA(canvas->format, p[0], p[1], p[2], p[3]));
            else
                SDL_GetRGBA(get(canvas, x, y), canvas->format, &p[0], &p[1], &p[2], &p[3]);
        }
    }
    return 1;
}

int KMX_DrawCanvas_GetPixels(KMX_Canvas* canvas, uint8_t* bytes, int rowLength, int rowCount)
{
    return KMX_DrawCanvas_TransferColors(canvas, false, bytes, rowLength, rowCount);
}

int KMX_DrawCanvas_SetPixels(KMX_Canvas* canvas, const uint8_t* bytes, int rowLength, int rowCount)
{
    // The cast drops const only to share the routine; with write set the buffer is just read.
    return KMX_DrawCanvas_TransferColors(canvas, true, const_cast<uint8_t*>(bytes), rowLength, rowCount);
}

int KMX_DrawCanvas_TransferIndexes(KMX_Canvas* canvas, bool write, uint8_t* bytes, int rowLength, int rowCount)
{
    if (!canvas) {
        LogMessage(log_Warning, "ERROR: KMX_DrawCanvas_TransferIndexes passed null canvas");
        return 0;
    }
    // Raw indexes are one byte per pixel and mean nothing without a palette, so other canvases are
    // refused.
    if (canvas->format->BitsPerPixel != 8 || !canvas->format->palette) {
        LogMessage(log_Warning,
                   "ERROR: KMX_DrawCanvas_TransferIndexes unimplemeted function: not an 8bpp indexed canvas"
                   "Actual bits per pixel = %u",
                   unsigned(canvas->format->BitsPerPixel));
        return 0;
    }
    if (rowLength <= 0 || rowCount <= 0)
        return 1;
    const int rows = rowCount < canvas->h ? rowCount : canvas->h;
    const int cols = rowLength < canvas->w ? rowLength : canvas->w;
    SurfaceLock lock(canvas);
    for (int y = 0; y < rows; ++y) {
        // Canvas rows lie pitch bytes apart, which may include padding, while buffer rows are
        // rowLength apart, hence a copy per row. The pixel pointer is read after locking, as SDL
        // guarantees it only then for surfaces that need a lock.
        uint8_t* row = static_cast<uint8_t*>(canvas->pixels) + size_t(y) * canvas->pitch;
        uint8_t* buf = bytes + size_t(y) * size_t(rowLength);
        if (write)
            std::memcpy(row, buf, size_t(cols));
        else
            std::memcpy(buf, row, size_t(cols));
    }
    return 1;
}

int KMX_DrawCanvas_GetPixelIndexes(KMX_Canvas* canvas, uint8_t* bytes, int rowLength, int rowCount)
{
    return KMX_DrawCanvas_TransferIndexes(canvas, false, bytes, rowLength, rowCount);
}

int KMX_DrawCanvas_SetPixelIndexes(KMX_Canvas* canvas, const uint8_t* bytes, int rowLength, int rowCount)
{
    return KMX_DrawCanvas_TransferIndexes(canvas, true, const_cast<uint8_t*>(bytes), rowLength, rowCount);
}

Color KMX_DrawCanvas_GetPixel(KMX_Canvas* canvas, int x, int y)
{
    // Points outside the canvas read as transparent black, the same answer as for a format without
    // a reader.
    if (x < 0 || y < 0 || x >= canvas->w || y >= canvas->h)
        return Color{0, 0, 0, 0};
    const GetPixelFn get = CanvasGetPixelFunc(canvas);
    if (!get)
        return Color{0, 0, 0, 0};
    SurfaceLock lock(canvas);
    Color c;
    SDL_GetRGBA(get(canvas, x, y), canvas->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

void KMX_DrawCanvas_GetScreenFormat(KMX_PixelFormat* out)
{
    const SDL_PixelFormat* f = KMX_DisplayFormat();
    // A palette cannot be described by masks, so a fixed 32-bit layout with red in the lowest bits
    // is reported instead.
    if (f->palette) {
        LogMessage(log_Warning, "KMX_DrawCanvas_GetScreenFormat() WARNING:Paletted display format will be slow");
        out->bitsPerPixel = 32;
        out->rmask = 0x000000FF;
        out->gmask = 0x0000FF00;
        out->bmask = 0x00FF0000;
        out->amask = 0xFF000000;
        return;
    }
    out->bitsPerPixel = f->BitsPerPixel;
    out->rmask = f->Rmask;
    out->gmask = f->Gmask;
    out->bmask = f->Bmask;
    out->amask = f->Amask;
}

void KMX_DrawCanvas_GetExtent(KMX_Canvas* canvas, Extent* out)
{
    // Extents hold 16-bit sides, so a canvas side above 32767 does not come through whole.
    out->width = int16_t(canvas->w);
    out->height = int16_t(canvas->h);
}

void KMX_DrawCanvas_GetRotatedExtent(KMX_Canvas* canvas, int angle, Extent* out)
{
    int w, h;
    GetRotatedSize(canvas->w, canvas->h, double(angle), 1.0, &w, &h);
    out->width = int16_t(w);
    out->height = int16_t(h);
}

int KMX_DrawCanvas_GetPitch(KMX_Canvas* canvas) { return canvas->pitch; }
void KMX_DrawCanvas_LockPixels(KMX_Canvas* canvas) { SDL_LockSurface(canvas); }
void KMX_DrawCanvas_UnlockPixels(KMX_Canvas* canvas) { SDL_UnlockSurface(canvas); }
// The row is not checked and must lie from 0 to the height less one. Surfaces that need locking
// must stay locked while the pointer is in use.
uint8_t* KMX_DrawCanvas_RowPointer(KMX_Canvas* canvas, int row)
{
    return static_cast<uint8_t*>(canvas->pixels) + size_t(row) * canvas->pitch;
}
