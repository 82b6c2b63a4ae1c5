// Small SDL surface helpers used by the canvas operations. Each returns -1
// (or false) for a null surface.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "graphics/frames/geometry.h"

bool KMX_IsSurfaceAlphaBlended(SDL_Surface* surface);
// Blend mode BLEND, then alpha modulation = low byte of alpha.
int KMX_SetSurfaceAlpha(SDL_Surface* surface, int alpha);
// Alpha modulation 255, then blend mode NONE.
int KMX_DisableSurfaceAlpha(SDL_Surface* surface);
// 0 when the surface has a colour key (written to *key); -1 also for null key.
int KMX_GetColorKey(SDL_Surface* surface, uint32_t* key);
int KMX_SetColorKey(SDL_Surface* surface, uint32_t key, int rle);
int KMX_ClearColorKey(SDL_Surface* surface);
bool KMX_SetSurfacePaletteColors(SDL_Surface* surface, const Color* colours, int first, int count);
// Copies pixels exactly, as SDL_UpperBlit places them: the source's blend
// mode and its colour and alpha modulation are off for the copy and restored
// after it (a colour key still skips its pixels). SDL_UpperBlit's result.
int KMX_CopySurfaceRect(SDL_Surface* source, const SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect);
