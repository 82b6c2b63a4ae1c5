// The drawing calls of game code: each draws into the current context's
// foreground frame with its colours and draw mode, through the primitives
// (queued for the screen, at once into an off-screen image). Coordinates
// are relative to the frame's hot spot shifted by the clip corner.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

// The visible area of the current frame: {0, 0, frame extent} cut by the
// context's clip; the origin is the hot spot plus the clip corner. False
// when the clip misses the frame.
bool GetContextDrawArea(Rect* rect, Point* origin);

void ClearDrawableArea(void);
void ClearScreenArea(void);
void PlotPoint(const Point* point);
void PlotPointXY(int x, int y);
void DrawRectOutline(const Rect* rect, bool thick);
void DrawRectOutlineXYWH(int x, int y, int width, int height, bool thick);
void DrawFilledRect(const Rect* rect);
void DrawFilledRectXYWH(int x, int y, int width, int height);
void DrawLineSegment(const Line* line, uint8_t thickness);
void DrawLineXY(int x1, int y1, int x2, int y2);
void PutStamp(const Stamp* stamp);
void PutFilledStamp(const Stamp* stamp);
// Composites the layer (or, when it is null, the colour) onto the base
// frame's pixels.
void ApplyFrameMask(Frame* layer, Frame* base, DrawMode mode, const Color* colour);

// Copies between the screens: extra (1) to main (0), main to extra, and the
// whole main screen to the transition screen (2).
void RestoreFromExtraScreen(const Rect* rect);
void SaveToExtraScreen(const Rect* rect);
void CopyScreenToTransition(void);

// x in the low 16 bits, y in the high 16 bits.
uint32_t MakePoint(int x, int y);
