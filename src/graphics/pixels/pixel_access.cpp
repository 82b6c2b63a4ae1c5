/*
 * Moves a single pixel between a canvas and a uint32_t, with one getter and one putter per byte
 * width. Both sides take their address from CanvasPixelAddress, and the lookup functions pick the
 * pair member from the canvas's bytes per pixel, so a caller can fetch the pointer once and reuse
 * it in a loop.
 */
#include "graphics/pixels/pixel_access.h"

#include <cstring>

uint32_t CanvasGetPixel8(KMX_Canvas* canvas, int x, int y) { return *CanvasPixelAddress(canvas, x, y); }

uint32_t CanvasGetPixel16(KMX_Canvas* canvas, int x, int y)
{
    uint16_t v;
    // Copying bytes instead of dereferencing a uint16_t pointer keeps this valid at odd addresses,
    // whatever the pitch.
    std::memcpy(&v, CanvasPixelAddress(canvas, x, y), 2);
    return v;
}

uint32_t CanvasGetPixel24(KMX_Canvas* canvas, int x, int y)
{
    const uint8_t* p = CanvasPixelAddress(canvas, x, y);
    // Lowest byte first: bytes 0x11, 0x22, 0x33 read as 0x332211.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

uint32_t CanvasGetPixel32(KMX_Canvas* canvas, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, CanvasPixelAddress(canvas, x, y), 4);
    return v;
}

void CanvasPutPixel8(KMX_Canvas* canvas, int x, int y, uint32_t value) { *CanvasPixelAddress(canvas, x, y) = uint8_t(value); }

void CanvasPutPixel16(KMX_Canvas* canvas, int x, int y, uint32_t value)
{
    const uint16_t v = uint16_t(value);
    std::memcpy(CanvasPixelAddress(canvas, x, y), &v, 2);
}

// The low 16 bits go in as one word, then bits 16-23 in the third byte.
void CanvasPutPixel24(KMX_Canvas* canvas, int x, int y, uint32_t value)
{
    uint8_t* p = CanvasPixelAddress(canvas, x, y);
    const uint16_t low = uint16_t(value);
    std::memcpy(p, &low, 2);
    p[2] = uint8_t(value >> 16);
}

void CanvasPutPixel32(KMX_Canvas* canvas, int x, int y, uint32_t value)
{
    std::memcpy(CanvasPixelAddress(canvas, x, y), &value, 4);
}

// Order matters: entry i serves i + 1 bytes per pixel.
const GetPixelFn GetPixelTable[4] = {CanvasGetPixel8, CanvasGetPixel16, CanvasGetPixel24, CanvasGetPixel32};
const PutPixelFn PutPixelTable[4] = {CanvasPutPixel8, CanvasPutPixel16, CanvasPutPixel24, CanvasPutPixel32};

GetPixelFn CanvasGetPixelFunc(KMX_Canvas* canvas)
{
    const int bpp = canvas->format->BytesPerPixel;
    // The range test runs before the index is used; 0 bytes would otherwise read entry -1.
    return bpp >= 1 && bpp <= 4 ? GetPixelTable[bpp - 1] : nullptr;
}

PutPixelFn CanvasPutPixelFunc(KMX_Canvas* canvas)
{
    const int bpp = canvas->format->BytesPerPixel;
    return bpp >= 1 && bpp <= 4 ? PutPixelTable[bpp - 1] : nullptr;
}
