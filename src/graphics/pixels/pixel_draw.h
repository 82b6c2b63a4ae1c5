// Lines, thick lines, rectangle fills and pixel blits through a renderer.
// Each reads the canvas clip rectangle itself; callers lock the canvas.
#pragma once

#include "graphics/canvas/canvas_types.h"

void CanvasDrawLine(int x1, int y1, int x2, int y2, uint32_t colour, RenderPixelFn renderer, int factor, KMX_Canvas* canvas);
void CanvasDrawThickLine(int x1, int y1, int x2, int y2, uint32_t colour, RenderPixelFn renderer, int factor,
                         KMX_Canvas* canvas, uint8_t thickness);
void CanvasFillRect(int x, int y, int w, int h, uint32_t colour, RenderPixelFn renderer, int factor, KMX_Canvas* canvas);
// Sends every visible source pixel through the renderer; only x and y of the
// target rectangle are used.
void CanvasBlitPixels(KMX_Canvas* source, SDL_Rect sourceRect, RenderPixelFn renderer, int factor, KMX_Canvas* target,
                      SDL_Rect targetRect);
