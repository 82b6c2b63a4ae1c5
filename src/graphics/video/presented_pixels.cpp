#include "graphics/video/presented_pixels.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Record {
    const SDL_Surface* surface = nullptr;
    int w = 0, h = 0, rowBytes = 0;
    bool whole = false;  // every pixel recorded
    std::vector<uint8_t> pixels;
};

Record g_record;

bool Clipped(const SDL_Surface* s, SDL_Rect* r)
{
    SDL_Rect all{0, 0, s->w, s->h};
    SDL_Rect out;
    if (!SDL_IntersectRect(r, &all, &out))
        return false;
    *r = out;
    return true;
}

bool Matches(const SDL_Surface* s)
{
    return g_record.surface == s && g_record.w == s->w && g_record.h == s->h &&
           g_record.rowBytes == s->w * s->format->BytesPerPixel;
}

}  // namespace

bool KMX_PresentedPixelsSame(const SDL_Surface* screen, const SDL_Rect& rect)
{
    if (!screen || !screen->pixels || !Matches(screen) || !g_record.whole)
        return false;
    SDL_Rect r = rect;
    if (!Clipped(screen, &r))
        return true;
    const int bpp = screen->format->BytesPerPixel;
    const size_t bytes = size_t(r.w) * size_t(bpp);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* now = static_cast<const uint8_t*>(screen->pixels) + size_t(y) * size_t(screen->pitch) +
                             size_t(r.x) * size_t(bpp);
        const uint8_t* shown = g_record.pixels.data() + size_t(y) * size_t(g_record.rowBytes) + size_t(r.x) * size_t(bpp);
        if (std::memcmp(now, shown, bytes) != 0)
            return false;
    }
    return true;
}

void KMX_PresentedPixelsRecord(const SDL_Surface* screen, const SDL_Rect& rect)
{
    if (!screen || !screen->pixels)
        return;
    SDL_Rect r = rect;
    if (!Clipped(screen, &r))
        return;
    const bool wholeRect = r.x == 0 && r.y == 0 && r.w == screen->w && r.h == screen->h;
    if (!Matches(screen) || !g_record.whole) {
        // What the window shows is known only from an upload of all of it.
        if (!wholeRect) {
            g_record.whole = false;
            return;
        }
        g_record.surface = screen;
        g_record.w = screen->w;
        g_record.h = screen->h;
        g_record.rowBytes = screen->w * screen->format->BytesPerPixel;
        g_record.pixels.assign(size_t(g_record.rowBytes) * size_t(screen->h), 0);
    }
    const int bpp = screen->format->BytesPerPixel;
    const size_t bytes = size_t(r.w) * size_t(bpp);
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(g_record.pixels.data() + size_t(y) * size_t(g_record.rowBytes) + size_t(r.x) * size_t(bpp),
                    static_cast<const uint8_t*>(screen->pixels) + size_t(y) * size_t(screen->pitch) +
                        size_t(r.x) * size_t(bpp),
                    bytes);
    g_record.whole = true;
}

void KMX_PresentedPixelsForget(void)
{
    g_record = Record{};
}
