// Compositing of frames seen through a mask (layer over base, fill colour,
// paletted layer through a colour table). Callers lock the canvases.
#pragma once

#include "graphics/canvas/canvas_types.h"
#include "graphics/frames/geometry.h"

// The layer must be at least as large as the target.
void CanvasMaskLayer(KMX_Canvas* layer, RenderPixelFn renderer, int factor, KMX_Canvas* target, const uint8_t* fillRgb);
void CanvasFillMask(KMX_Canvas* target, RenderPixelFn renderer, int factor, const uint8_t* fillRgb);
void CanvasMaskPalette(KMX_Canvas* layer, KMX_Canvas* target, const Color* table);
