// Shared helpers of the graphics tests: small canvases and pixel reads.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/runtime/log.h"
#include "fakes/log_capture.h"
#include "graphics/frames/geometry.h"

namespace gfxtest {

// 32-bit canvases in the screen layout (red in the high byte).
inline SDL_Surface* NewCanvas(int w, int h, bool alpha)
{
    return SDL_CreateRGBSurface(0, w, h, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, alpha ? 0x000000FF : 0);
}

inline SDL_Surface* NewPaletted(int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 8, 0, 0, 0, 0);
    return s;
}

inline void Fill(SDL_Surface* s, Color c)
{
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

inline void Put(SDL_Surface* s, int x, int y, Color c)
{
    SDL_Rect r{x, y, 1, 1};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
}

inline uint32_t Raw(SDL_Surface* s, int x, int y)
{
    SDL_LockSurface(s);
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    uint32_t v = 0;
    if (s->format->BytesPerPixel == 1)
        v = *p;
    else
        std::memcpy(&v, p, 4);
    SDL_UnlockSurface(s);
    return v;
}

inline Color At(SDL_Surface* s, int x, int y)
{
    Color c;
    SDL_GetRGBA(Raw(s, x, y), s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

inline std::string Str(Color c)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%d,%d,%d,%d)", c.r, c.g, c.b, c.a);
    return buf;
}

// The shared capture of what the log writes.
using ::LogCapture;

}  // namespace gfxtest
