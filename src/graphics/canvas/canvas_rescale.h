// Rescaling one canvas into another: nearest neighbour, bilinear, and
// trilinear between an image and its half-size mipmap. Scale 256 = 1:1; a
// scale of 0 or less fills the whole target and writes no out values.
#pragma once

#include "graphics/canvas/canvas_types.h"
#include "graphics/frames/geometry.h"

void GetRescaleExtent(KMX_Canvas* source, const Point* hot, KMX_Canvas* mipmap, const Point* mipHot, int scale, int type,
                      Extent* outSize, Point* outHot);
void KMX_DrawCanvas_Rescale_Nearest(KMX_Canvas* source, KMX_Canvas* target, int scale, const Point* hot, Extent* outSize,
                                    Point* outHot);
void KMX_DrawCanvas_Rescale_Bilinear(KMX_Canvas* source, KMX_Canvas* target, int scale, const Point* hot, Extent* outSize,
                                     Point* outHot);
void KMX_DrawCanvas_Rescale_Trilinear(KMX_Canvas* source, KMX_Canvas* mipmap, KMX_Canvas* target, int scale,
                                      const Point* hot, const Point* mipHot, Extent* outSize, Point* outHot);

// For checking the fast loops: this thread's bilinear and trilinear rescales
// run through the plain C++ loops (the reference) while on.
void CanvasRescaleUsePortableLoops(bool on);

// For checking the fast loops: while off, this thread's fast loops keep to
// 128-bit registers even where the processor has wider ones.
void CanvasRescaleUseWideVectors(bool on);
