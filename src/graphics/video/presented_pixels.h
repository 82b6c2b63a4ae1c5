// What the window last showed of the main screen: a copy of the screen
// surface's pixels as they were last uploaded. A frame whose dirty box holds
// the very pixels already shown (a view drawn again unchanged) need not be
// presented again, and one in which a few things changed needs only their
// parts.
#pragma once

#include <SDL.h>

// Records `rect` of `screen` as shown. Until an upload of the whole surface
// is recorded (or after one of another surface or size) nothing is known and
// nothing compares the same.
void KMX_PresentedPixelsRecord(const SDL_Surface* screen, const SDL_Rect& rect);
// The parts of `rect` of `screen` whose pixels differ from those recorded:
// up to `maxParts` boxes in `parts` that together hold every differing pixel
// (boxes nearer than a few pixels are one); those parts are recorded.
// Returns their number, 0 when nothing in `rect` differs (the window shows
// it all already), or -1 when nothing is recorded for this surface yet or
// the pixels are not 4 bytes: `rect` is then recorded as
// KMX_PresentedPixelsRecord does and is to be presented as it is.
int KMX_PresentedPixelsChangedParts(const SDL_Surface* screen, const SDL_Rect& rect, SDL_Rect* parts, int maxParts);
// Forgets the record (the window or its surfaces were made anew).
void KMX_PresentedPixelsForget(void);
