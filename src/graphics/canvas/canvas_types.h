// The software canvas: an SDL surface of 8 bits (paletted) or 32 bits.
#pragma once

#include <SDL.h>

typedef SDL_Surface KMX_Canvas;

// Renders one pixel of a 32-bit canvas with a colour (already a pixel value
// of the canvas) and a factor.
typedef void (*RenderPixelFn)(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
typedef uint32_t (*GetPixelFn)(KMX_Canvas* canvas, int x, int y);
typedef void (*PutPixelFn)(KMX_Canvas* canvas, int x, int y, uint32_t value);
