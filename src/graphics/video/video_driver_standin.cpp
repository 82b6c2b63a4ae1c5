// Stand-in for the SDL2 video driver until the window, renderer and screen
// layers exist: it holds the screen surface slots and answers the display-format
// questions of the canvas code from the fixed screen formats. Screens stay
// null unless a test creates them.
#include <SDL.h>

#include "graphics/video/video_driver.h"

SDL_Surface* KMX_ScreenSurfaces[5];
SDL_Surface* KMX_FormatConvSurface;

SDL_Surface* KMX_GetScreenSurface(int screen)
{
    if (screen < 0 || screen > 2)
        return nullptr;
    return KMX_ScreenSurfaces[screen];
}

static const SDL_PixelFormat* FixedFormat(Uint32 id)
{
    // Allocated once and kept for the life of the process.
    static SDL_PixelFormat* rgbx = SDL_AllocFormat(SDL_PIXELFORMAT_RGBX8888);
    static SDL_PixelFormat* rgba = SDL_AllocFormat(SDL_PIXELFORMAT_RGBA8888);
    return id == SDL_PIXELFORMAT_RGBX8888 ? rgbx : rgba;
}

const SDL_PixelFormat* KMX_DisplayFormat(void)
{
    if (KMX_ScreenSurfaces[4])
        return KMX_ScreenSurfaces[4]->format;
    return FixedFormat(SDL_PIXELFORMAT_RGBX8888);
}

const SDL_PixelFormat* KMX_FormatConvFormat(void)
{
    if (KMX_FormatConvSurface)
        return KMX_FormatConvSurface->format;
    return FixedFormat(SDL_PIXELFORMAT_RGBA8888);
}

SDL_Surface* KMX_ConvertToDisplayFormat(SDL_Surface* surface)
{
    const SDL_PixelFormat* f = surface->format;
    const SDL_PixelFormat* t = f->Amask ? KMX_FormatConvFormat() : KMX_DisplayFormat();
    if (f->BytesPerPixel == t->BytesPerPixel && f->Rmask == t->Rmask && f->Gmask == t->Gmask && f->Bmask == t->Bmask &&
        f->Amask == t->Amask)
        return surface;
    Uint32 key;
    const bool hadKey = SDL_GetColorKey(surface, &key) == 0;
    SDL_Surface* result = SDL_ConvertSurface(surface, t, surface->flags);
    if (result && hadKey) {
        Uint32 k2;
        SDL_BlendMode mode;
        if (SDL_GetColorKey(result, &k2) == 0 && SDL_GetSurfaceBlendMode(result, &mode) == 0 && mode == SDL_BLENDMODE_BLEND) {
            SDL_SetSurfaceAlphaMod(result, 255);
            SDL_SetSurfaceBlendMode(result, SDL_BLENDMODE_NONE);
        }
    }
    return result;
}
