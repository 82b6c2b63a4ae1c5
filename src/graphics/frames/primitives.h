// The drawing primitives every drawing call ends in: each adds the origin
// (and the draw scale where it applies), then queues a command when the
// current foreground frame is the screen, or draws at once into the frame's
// image.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Glyph;
struct KMX_DrawImage;

void KMX_Prim_Point(Point point, Color colour, DrawMode mode, Point origin, bool big);
void KMX_Prim_FillRect(const Rect* rect, Color colour, DrawMode mode, Point origin);
void KMX_Prim_Rect(const Rect* rect, Color colour, DrawMode mode, Point origin, bool thick);
void KMX_Prim_Line(const Line* line, Color colour, DrawMode mode, Point origin, uint8_t thickness);
void KMX_Prim_Stamp(const Stamp* stamp, DrawMode mode, Point origin, bool unscaled);
void KMX_Prim_StampFill(const Stamp* stamp, Color colour, DrawMode mode, Point origin, bool unscaled);
void KMX_Prim_FontChar(Point point, const Glyph* glyph, KMX_DrawImage* backing, DrawMode mode, Point origin);
void KMX_Prim_MaskFrame(Frame* layer, Frame* base, DrawMode mode, const Color* colour);
