// What the window last showed of the main screen: a copy of the screen
// surface's pixels as they were last uploaded. A frame whose dirty box holds
// the very pixels already shown (a view drawn again unchanged) need not be
// presented again.
#pragma once

#include <SDL.h>

// True when `rect` of `screen` holds the pixels last recorded there; false
// when they differ or nothing is recorded for this surface yet.
bool KMX_PresentedPixelsSame(const SDL_Surface* screen, const SDL_Rect& rect);
// Records `rect` of `screen` as shown. Until an upload of the whole surface
// is recorded (or after one of another surface or size) nothing is known and
// nothing compares the same.
void KMX_PresentedPixelsRecord(const SDL_Surface* screen, const SDL_Rect& rect);
// Forgets the record (the window or its surfaces were made anew).
void KMX_PresentedPixelsForget(void);
