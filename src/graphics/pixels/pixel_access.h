// Reading and writing single pixels of canvases of 1 to 4 bytes per pixel.
// No bounds checks: callers keep x and y inside the canvas.
#pragma once

#include "graphics/canvas/canvas_types.h"

uint32_t CanvasGetPixel8(KMX_Canvas* canvas, int x, int y);
uint32_t CanvasGetPixel16(KMX_Canvas* canvas, int x, int y);
uint32_t CanvasGetPixel24(KMX_Canvas* canvas, int x, int y);
uint32_t CanvasGetPixel32(KMX_Canvas* canvas, int x, int y);
void CanvasPutPixel8(KMX_Canvas* canvas, int x, int y, uint32_t value);
void CanvasPutPixel16(KMX_Canvas* canvas, int x, int y, uint32_t value);
void CanvasPutPixel24(KMX_Canvas* canvas, int x, int y, uint32_t value);
void CanvasPutPixel32(KMX_Canvas* canvas, int x, int y, uint32_t value);

extern const GetPixelFn GetPixelTable[4];
extern const PutPixelFn PutPixelTable[4];

// The entry for the canvas's bytes per pixel, null outside 1-4.
GetPixelFn CanvasGetPixelFunc(KMX_Canvas* canvas);
PutPixelFn CanvasPutPixelFunc(KMX_Canvas* canvas);

inline uint8_t* CanvasPixelAddress(KMX_Canvas* canvas, int x, int y)
{
    return static_cast<uint8_t*>(canvas->pixels) + ptrdiff_t(y) * canvas->pitch + ptrdiff_t(x) * canvas->format->BytesPerPixel;
}
