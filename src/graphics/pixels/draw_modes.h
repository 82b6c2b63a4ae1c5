// The ten draw-mode pixel renderers for 32-bit canvases and their selection.
#pragma once

#include "graphics/canvas/canvas_types.h"

void RenderPixel_Replace(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_Additive(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_Alpha(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_Multiply(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_Overlay(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_Screen(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_GreyOverlay(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_LinearBurn(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_GreenNegative(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);
void RenderPixel_Desaturate(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor);

// In draw-mode kind order.
extern const RenderPixelFn RenderPixelTable[10];

// The renderer for a kind on a canvas, or null: kinds above 9 never have one;
// a 32-bit canvas without alpha takes any kind; one with alpha only kind 0
// unless forced; any other canvas only when forced.
RenderPixelFn CanvasRenderPixelFunc(KMX_Canvas* canvas, int kind, int force);

// The kind whose table renderer this is, or -1 for any other function.
int RenderPixelKind(RenderPixelFn renderer);
