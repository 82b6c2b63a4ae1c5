/*
 * Blends one line of text into a picture: the text is rendered to a surface of its own, converted
 * to a known byte order and then mixed in pixel by pixel.
 */
#include "lettering.h"

#include <SDL.h>
#include <SDL_ttf.h>

void Lettering(RgbaPicture* pic, const char* fontPath, int points, const char* text, int cx, int y, Rgb colour)
{
    TTF_Font* font = TTF_OpenFont(fontPath, points);
    if (!font)
        return;
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{colour.r, colour.g, colour.b, 255});
    TTF_CloseFont(font);
    if (!s)
        return;
    // On little-endian machines this format lies in memory as R, G, B, A, which is why p[3] below
    // is the alpha.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba)
        return;
    // Centring may start left of the picture: cx 10 and width 50 give x0 = -15, and the bounds
    // test then skips the first 15 columns.
    const int x0 = cx - rgba->w / 2;
    for (int yy = 0; yy < rgba->h; ++yy)
        for (int xx = 0; xx < rgba->w; ++xx) {
            const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + yy * rgba->pitch + xx * 4;
            const int px = x0 + xx, py = y + yy;
            if (p[3] == 0 || px < 0 || py < 0 || px >= pic->w || py >= pic->h)
                continue;
            uint8_t* d = &pic->rgba[static_cast<size_t>((py * pic->w + px) * 4)];
            // Alpha weighs text against picture: text 200 at alpha 128 over 50 gives (200 * 128 +
            // 50 * 127) / 255 = 125.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>((p[c] * p[3] + d[c] * (255 - p[3])) / 255);
            // A pixel the text touches ends up opaque, even if only an antialiased edge covers it.
            d[3] = 255;
        }
    SDL_FreeSurface(rgba);
}

