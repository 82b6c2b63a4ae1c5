// Canvas creation, conversion, palette and transparency, pixel transfer and
// format queries.
#pragma once

#include <cstdint>

#include "graphics/canvas/canvas_types.h"
#include "graphics/frames/geometry.h"

struct qio_DirHandle;

struct KMX_PixelFormat {
    uint32_t bitsPerPixel;
    uint32_t unused;
    uint32_t rmask, gmask, bmask, amask;
};

// Creation failures are fatal.
KMX_Canvas* KMX_DrawCanvas_New_TrueColor(int width, int height, int withAlpha);
KMX_Canvas* KMX_DrawCanvas_New_ForScreen(int width, int height, int withAlpha);
KMX_Canvas* KMX_DrawCanvas_New_Paletted(int width, int height, const Color* palette, int transparentIndex);
KMX_Canvas* KMX_DrawCanvas_New_RotationTarget(KMX_Canvas* source, int angle);
KMX_Canvas* KMX_DrawCanvas_New_ScaleTarget(KMX_Canvas* source, KMX_Canvas* previous, int newType, int previousType);
// An image file as a canvas of at least 8 bits per pixel, or null (the
// reason in KMX_DrawCanvas_GetError).
KMX_Canvas* KMX_DrawCanvas_LoadFromFile(qio_DirHandle* dir, const char* fileName);
const char* KMX_DrawCanvas_GetError(void);
void KMX_DrawCanvas_Delete(KMX_Canvas* canvas);
// A new canvas with the same format, pixels, palette and transparency; null
// when it cannot be made.
KMX_Canvas* KMX_DrawCanvas_Copy(KMX_Canvas* canvas);
KMX_Canvas* KMX_DrawCanvas_ToScreenFormat(KMX_Canvas* canvas);

bool KMX_DrawCanvas_IsPaletted(KMX_Canvas* canvas);
// A new array of 256 colours (caller frees with HFree); null for true colour.
Color* KMX_DrawCanvas_ExtractPalette(KMX_Canvas* canvas);
void KMX_DrawCanvas_SetPalette(KMX_Canvas* canvas, const Color* palette);
int KMX_DrawCanvas_GetTransparentIndex(KMX_Canvas* canvas);
void KMX_DrawCanvas_SetTransparentIndex(KMX_Canvas* canvas, int index, int rle);
int KMX_DrawCanvas_GetTransparentColor(KMX_Canvas* canvas, Color* out);
void KMX_DrawCanvas_SetTransparentColor(KMX_Canvas* canvas, Color colour, int rle);
void KMX_DrawCanvas_CopyTransparencyInfo(KMX_Canvas* source, KMX_Canvas* target);

// Bulk pixel transfer between a canvas and caller buffers.
int KMX_DrawCanvas_TransferColors(KMX_Canvas* canvas, bool write, uint8_t* bytes, int rowLength, int rowCount);
int KMX_DrawCanvas_GetPixels(KMX_Canvas* canvas, uint8_t* bytes, int rowLength, int rowCount);
int KMX_DrawCanvas_SetPixels(KMX_Canvas* canvas, const uint8_t* bytes, int rowLength, int rowCount);
int KMX_DrawCanvas_TransferIndexes(KMX_Canvas* canvas, bool write, uint8_t* bytes, int rowLength, int rowCount);
int KMX_DrawCanvas_GetPixelIndexes(KMX_Canvas* canvas, uint8_t* bytes, int rowLength, int rowCount);
int KMX_DrawCanvas_SetPixelIndexes(KMX_Canvas* canvas, const uint8_t* bytes, int rowLength, int rowCount);
// 0 outside the canvas.
Color KMX_DrawCanvas_GetPixel(KMX_Canvas* canvas, int x, int y);

void KMX_DrawCanvas_GetScreenFormat(KMX_PixelFormat* out);
void KMX_DrawCanvas_GetExtent(KMX_Canvas* canvas, Extent* out);
void KMX_DrawCanvas_GetRotatedExtent(KMX_Canvas* canvas, int angle, Extent* out);
int KMX_DrawCanvas_GetPitch(KMX_Canvas* canvas);
void KMX_DrawCanvas_LockPixels(KMX_Canvas* canvas);
void KMX_DrawCanvas_UnlockPixels(KMX_Canvas* canvas);
uint8_t* KMX_DrawCanvas_RowPointer(KMX_Canvas* canvas, int row);

// Locks a surface for direct pixel access while alive.
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface* s) : s_(s) { SDL_LockSurface(s_); }
    ~SurfaceLock() { SDL_UnlockSurface(s_); }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
private:
    SDL_Surface* s_;
};
