// Whether SDL's GL renderer would draw through a software rasterizer (Mesa's
// llvmpipe, softpipe or swrast, as on an X server without a graphics card).
// Such a rasterizer wakes a pool of worker threads several times for every
// picture presented, to scale one small texture into the window; SDL's own
// software renderer draws the same pixels on the main thread alone and puts
// them on the window with one shared-memory image, at a fraction of the
// cost.
#pragma once

#include <SDL.h>

// True for the GL_RENDERER strings of the software rasterizers.
bool KMX_IsSoftwareGlName(const char* glRenderer);

// When `renderer` is a GL renderer on a software rasterizer and nobody asked
// for a render driver (no name given, no SDL_RENDER_DRIVER hint), returns
// SDL's software renderer for the window in its place (`renderer` is
// destroyed) and logs why; otherwise, or when the software renderer cannot
// be made, returns `renderer` itself (a fresh default one if it had to be
// destroyed).
SDL_Renderer* KMX_AvoidSoftwareGl(SDL_Window* window, SDL_Renderer* renderer, const char* requestedName);
