// Canvas drawing operations: the software drawing layer every draw command
// ends in. Replace mode goes through SDL's blits and fills; the other modes
// go pixel by pixel through the draw-mode renderers. Failures are one log
// line at level 3 and draw nothing.
#pragma once

#include <cstdint>

#include "graphics/canvas/canvas_types.h"
#include "graphics/frames/geometry.h"

struct KMX_DrawImage;
struct ColorMap;
struct Glyph;

void KMX_DrawCanvas_Initialize(void);
void KMX_DrawCanvas_Line(int x1, int y1, int x2, int y2, Color colour, DrawMode mode, KMX_Canvas* target, uint8_t thickness);
void KMX_DrawCanvas_Rect(const Rect* rect, Color colour, DrawMode mode, KMX_Canvas* target);
// Consumes the colour-map reference.
void KMX_DrawCanvas_Image(KMX_DrawImage* image, int x, int y, int scale, int scaleType, ColorMap* colorMap, DrawMode mode,
                          KMX_Canvas* target);
void KMX_DrawCanvas_FilledImage(KMX_DrawImage* image, int x, int y, int scale, int scaleType, Color colour, DrawMode mode,
                                KMX_Canvas* target);
void KMX_DrawCanvas_FontChar(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode, KMX_Canvas* target);
// colour: r, g, b bytes or null.
void KMX_DrawCanvas_Mask(KMX_DrawImage* layer, DrawMode mode, KMX_Canvas* target, const Color* colour);
// The same four for a caller that already holds the source image's lock
// (image, backing image or layer, which must not be null): drawing into an
// image takes the source's lock before the target's.
void KMX_DrawCanvas_ImageHeld(KMX_DrawImage* image, int x, int y, int scale, int scaleType, ColorMap* colorMap,
                              DrawMode mode, KMX_Canvas* target);
void KMX_DrawCanvas_FilledImageHeld(KMX_DrawImage* image, int x, int y, int scale, int scaleType, Color colour,
                                    DrawMode mode, KMX_Canvas* target);
void KMX_DrawCanvas_FontCharHeld(const Glyph* glyph, KMX_DrawImage* backing, int x, int y, DrawMode mode,
                                 KMX_Canvas* target);
void KMX_DrawCanvas_MaskHeld(KMX_DrawImage* layer, DrawMode mode, KMX_Canvas* target, const Color* colour);
void KMX_DrawCanvas_CopyRect(KMX_Canvas* source, const Rect* rect, KMX_Canvas* target, Point point);
void KMX_DrawCanvas_SetClipRect(KMX_Canvas* canvas, const Rect* rect);
void KMX_DrawCanvas_Rotate(KMX_Canvas* source, KMX_Canvas* target, int angle, Extent extent);
int KMX_DrawCanvas_Intersect(KMX_Canvas* a, Point pointA, KMX_Canvas* b, Point pointB, const Rect* rect);
int KMX_DrawCanvas_GetFontCharData(KMX_Canvas* canvas, uint8_t* out, unsigned pitch);
// Internal blit of Image, FilledImage and FontChar; exposed for the renderer.
void KMX_DrawCanvas_Blit(KMX_Canvas* source, const SDL_Rect* sourceRect, KMX_Canvas* target, SDL_Rect targetRect,
                         int kind, int factor);
