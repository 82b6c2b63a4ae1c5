// Software rotation and zoom of 32-bit and 8-bit paletted surfaces by 16.16
// inverse mapping. Positive angles (degrees) turn counter-clockwise on screen.
#pragma once

#include <SDL.h>

void GetRotatedSizeTrig(int width, int height, double angle, double zoom, int* outWidth, int* outHeight, double* sinZoom,
                        double* cosZoom);
void GetRotatedSize(int width, int height, double angle, double zoom, int* outWidth, int* outHeight);
void GetZoomedSize(int width, int height, double zoomX, double zoomY, int* outWidth, int* outHeight);

// The four loops; callers lock the surfaces.
void TransformSurface32(SDL_Surface* source, SDL_Surface* target, int cx, int cy, int isin, int icos, int smooth);
void TransformSurface8(SDL_Surface* source, SDL_Surface* target, int cx, int cy, int isin, int icos);
void ZoomSurface32(SDL_Surface* source, SDL_Surface* target, int smooth);
void ZoomSurface8(SDL_Surface* source, SDL_Surface* target);

// 0, or -1 for a null surface, different depths or a target smaller than the
// rotated size (the target is then untouched).
int RotateSurfaceInto(SDL_Surface* source, SDL_Surface* target, double angle, int smooth);
// New surfaces; null only for a null source.
SDL_Surface* RotozoomSurface(SDL_Surface* source, double angle, double zoom, int smooth);
SDL_Surface* ZoomSurface(SDL_Surface* source, double zoomX, double zoomY, int smooth);

// For checking the fast loops: this thread's smoothed turns run through the
// plain C++ loop (the reference) while on.
void RotozoomUsePortableLoops(bool on);
