/*
 * Wraps SDL surface state calls with null checks, so canvas code can set blending, colour keys and
 * palettes without testing pointers first. Most calls change the surface itself, and the change
 * lasts until another call replaces it. The rectangle copy instead borrows the source's blend and
 * modulation state and puts it back before returning.
 */
#include "graphics/canvas/surface_helpers.h"

bool KMX_IsSurfaceAlphaBlended(SDL_Surface* surface)
{
    if (!surface)
        return false;
    SDL_BlendMode mode;
    if (SDL_GetSurfaceBlendMode(surface, &mode) != 0)
        return false;
    // Other modes, such as additive or modulate, count as not blended.
    return mode == SDL_BLENDMODE_BLEND;
}

int KMX_SetSurfaceAlpha(SDL_Surface* surface, int alpha)
{
    if (!surface)
        return -1;
    const int r = SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
    // On failure the alpha modulation keeps its old value.
    if (r != 0)
        return r;
    // The cast wraps rather than clamps: 300 becomes 44, and 256 becomes 0.
    return SDL_SetSurfaceAlphaMod(surface, uint8_t(alpha));
}

int KMX_DisableSurfaceAlpha(SDL_Surface* surface)
{
    if (!surface)
        return -1;
    SDL_SetSurfaceAlphaMod(surface, 255);
    return SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE);
}

int KMX_GetColorKey(SDL_Surface* surface, uint32_t* key)
{
    if (!surface || !key)
        return -1;
    // A local receives the key, so the caller's value stays unchanged when the surface has none.
    Uint32 k;
    const int r = SDL_GetColorKey(surface, &k);
    if (r == 0)
        *key = k;
    return r;
}

int KMX_SetColorKey(SDL_Surface* surface, uint32_t key, int rle)
{
    if (!surface)
        return -1;
    SDL_SetSurfaceRLE(surface, rle);
    return SDL_SetColorKey(surface, SDL_TRUE, key);
}

int KMX_ClearColorKey(SDL_Surface* surface)
{
    if (!surface)
        return -1;
    return SDL_SetColorKey(surface, SDL_FALSE, 0);
}

bool KMX_SetSurfacePaletteColors(SDL_Surface* surface, const Color* colours, int first, int count)
{
    if (!surface || !colours || !surface->format || !surface->format->palette)
        return false;
    SDL_Color buf[256];
    // Keeps the loop within buf; entries past 256 are dropped without changing the result.
    if (count > 256)
        count = 256;
    for (int i = 0; i < count; ++i)
        buf[i] = SDL_Color{colours[i].r, colours[i].g, colours[i].b, colours[i].a};
    return SDL_SetPaletteColors(surface->format->palette, buf, first, count) == 0;
}

int KMX_CopySurfaceRect(SDL_Surface* source, const SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* targetRect)
{
    if (!source || !target)
        return -1;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(source, &mode);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetSurfaceColorMod(source, &r, &g, &b);
    SDL_GetSurfaceAlphaMod(source, &a);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetSurfaceColorMod(source, 255, 255, 255);
    SDL_SetSurfaceAlphaMod(source, 255);
    // Held rather than returned at once, so the source's state is restored even when the blit
    // fails.
    const int result = SDL_UpperBlit(source, sourceRect, target, targetRect);
    SDL_SetSurfaceAlphaMod(source, a);
    SDL_SetSurfaceColorMod(source, r, g, b);
    SDL_SetSurfaceBlendMode(source, mode);
    return result;
}
