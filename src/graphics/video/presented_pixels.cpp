/*
 * Keeps a tightly packed copy of the screen pixels last reported as shown and compares new frames
 * with it. KMX_PresentedPixelsChangedParts scans a rectangle row by row, gathers differing runs
 * into boxes, joins boxes that lie close together and records the result. All of this rests on one
 * global record, which becomes usable only after a whole surface has been recorded and must be
 * forgotten when the surfaces are made anew.
 */
#include "graphics/video/presented_pixels.h"

#include <algorithm>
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

// The surface is known by its address and size alone; the pixel contents play no part.
bool Matches(const SDL_Surface* s)
{
    return g_record.surface == s && g_record.w == s->w && g_record.h == s->h &&
           g_record.rowBytes == s->w * s->format->BytesPerPixel;
}

// Changes nearer than this many pixels (across or down) go in one part: a
// part costs a call to upload and one to copy, a few pixels cost less.
constexpr int kNear = 8;

uint32_t Word(const uint8_t* p, int i)
{
    uint32_t v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

// Boxes 10 wide at x = 0 and x = 17 have a gap of 7 and are near; at x = 18 the gap is 8 and they
// are not. Both directions must pass.
bool Near(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x - kNear < b.x + b.w && b.x - kNear < a.x + a.w && a.y - kNear < b.y + b.h && b.y - kNear < a.y + a.h;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b)
{
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

// Joins the parts that came near each other by growing until none does.
int JoinNearParts(SDL_Rect* parts, int n)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (Near(parts[i], parts[j])) {
                    parts[i] = Union(parts[i], parts[j]);
                    // The last part fills the freed slot, and stepping j back has it tested too. A
                    // grown part may now be near one already passed over, hence another round.
                    parts[j] = parts[--n];
                    joined = true;
                    --j;
                }
    }
    return n;
}

}  // namespace

int KMX_PresentedPixelsChangedParts(const SDL_Surface* screen, const SDL_Rect& rect, SDL_Rect* parts, int maxParts)
{
    // Without a full record of 4-byte pixels there is nothing to compare, so the caller presents
    // the rectangle as it is.
    if (!screen || !screen->pixels || !Matches(screen) || !g_record.whole || screen->format->BytesPerPixel != 4 ||
        maxParts < 1) {
        KMX_PresentedPixelsRecord(screen, rect);
        return -1;
    }
    SDL_Rect r = rect;
    if (!Clipped(screen, &r))
        return 0;
    const size_t bytes = size_t(r.w) * 4;
    int n = 0;
    bool overflow = false;
    SDL_Rect all{};
    for (int y = r.y; y < r.y + r.h; ++y) {
        const uint8_t* now =
            static_cast<const uint8_t*>(screen->pixels) + size_t(y) * size_t(screen->pitch) + size_t(r.x) * 4;
        const uint8_t* shown = g_record.pixels.data() + size_t(y) * size_t(g_record.rowBytes) + size_t(r.x) * 4;
        if (std::memcmp(now, shown, bytes) == 0)
            continue;
        // The row's runs of differing pixels, a gap shorter than kNear
        // taken into the run.
        for (int x = 0; x < r.w;) {
            if (Word(now, x) == Word(shown, x)) {
                ++x;
                continue;
            }
            int end = x + 1, last = x;
            // Differences at 3 and 11 give one run 9 wide; at 3 and 12 they give two runs, each 1
            // wide.
            for (; end < r.w && end - last <= kNear; ++end)
                if (Word(now, end) != Word(shown, end))
                    last = end;
            const SDL_Rect run{r.x + x, y, last + 1 - x, 1};
            x = last + 1;
            // Kept up from the first run on, so that if the parts run out this one box also covers
            // the runs already placed.
            all = n == 0 && !overflow ? run : Union(all, run);
            if (overflow)
                continue;
            int i = 0;
            // The run joins the first near part only; parts that grow towards each other are
            // joined after the scan.
            while (i < n && !Near(parts[i], run))
                ++i;
            if (i < n) {
                parts[i] = Union(parts[i], run);
            } else if (n < maxParts) {
                parts[n++] = run;
            } else {
                overflow = true;
            }
        }
    }
    if (overflow) {
        parts[0] = all;
        n = 1;
    } else {
        n = JoinNearParts(parts, n);
    }
    // The rest of the rectangle already equals the record, so copying these parts brings all of it
    // up to date. The caller must then present them, since the next call takes them as shown.
    for (int i = 0; i < n; ++i)
        KMX_PresentedPixelsRecord(screen, parts[i]);
    return n;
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
            // A part of an unknown surface leaves the other pixels unknown, so nothing is copied.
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
    // Rows are copied singly because the surface's pitch may exceed the record's packed row
    // length.
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(g_record.pixels.data() + size_t(y) * size_t(g_record.rowBytes) + size_t(r.x) * size_t(bpp),
                    static_cast<const uint8_t*>(screen->pixels) + size_t(y) * size_t(screen->pitch) +
                        size_t(r.x) * size_t(bpp),
                    bytes);
    g_record.whole = true;
}

void KMX_PresentedPixelsForget(void)
{
    // A new surface may get the old one's address and size, which Matches could not tell apart;
    // the empty record matches no surface.
    g_record = Record{};
}
