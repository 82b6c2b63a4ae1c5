// What the drawing code needs of the SDL2 video driver: the logical screen
// size, the screen surfaces (the last is the display-format reference), the
// format of images with alpha, the quit flag and display-format conversion.
#pragma once

#include <SDL.h>

#include "core/startup/startup_globals.h"  // ScreenWidth, ScreenHeight, QuitRequested

// Screens 0 (main), 1 (extra), 2 (transition), an alias of 2, an alias of 0.
extern SDL_Surface* KMX_ScreenSurfaces[5];
// Only its pixel format is used: the display format of images with alpha.
extern SDL_Surface* KMX_FormatConvSurface;

SDL_Surface* KMX_GetScreenSurface(int screen);
// The surface in display format; may return the argument itself.
SDL_Surface* KMX_ConvertToDisplayFormat(SDL_Surface* surface);

// The display format (of screen 0) and the format of images with alpha.
// Without a window yet these are the fixed formats the driver will use:
// 32 bits, red 0xFF000000, green 0x00FF0000, blue 0x0000FF00 and alpha 0
// or 0x000000FF.
const SDL_PixelFormat* KMX_DisplayFormat(void);
const SDL_PixelFormat* KMX_FormatConvFormat(void);
