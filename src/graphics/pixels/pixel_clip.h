// Clipping of lines, rectangles and blit rectangles to a canvas clip.
#pragma once

#include <SDL.h>

// 1 with the four coordinates replaced by the clipped line, or 0 (untouched)
// when the line misses the rectangle.
int CanvasClipLine(int* x1, int* y1, int* x2, int* y2, const SDL_Rect* clip);
// 1 with r cut to the clip, or 0 with its width and height set to 0.
int CanvasClipRect(SDL_Rect* r, const SDL_Rect* clip);
// Clips a blit of s's size placed at d; 1 when something is left.
int CanvasClipBlitRects(SDL_Rect* s, SDL_Rect* d, const SDL_Rect* clip);
