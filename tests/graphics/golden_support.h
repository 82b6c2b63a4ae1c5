// Helpers of the golden tests: surfaces over their own memory with rows that
// are not 16-byte aligned, seeded random contents and a hash of every byte
// (row padding and guard bytes included, so a write past a row shows).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace golden {

struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 16);
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

struct Layout {
    const char* name;
    int depth;
    uint32_t r, g, b, a;
};

// The layouts the draw paths meet: the screen's, SDL's usual display format,
// the byte order of loaded pictures, one whose channels are not whole bytes,
// and paletted.
inline constexpr Layout kHighRed{"rgba-high", 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
inline constexpr Layout kXrgb{"xrgb", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0};
inline constexpr Layout kArgb{"argb", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
inline constexpr Layout kAbgr{"abgr", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
inline constexpr Layout kWide{"2101010", 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000};
inline constexpr Layout kPaletted{"paletted", 8, 0, 0, 0, 0};

inline Layout WithoutAlpha(Layout l)
{
    l.a = 0;
    return l;
}

// A surface over a buffer that starts 4 bytes past a 16-byte boundary and
// whose pitch is 4 bytes more than a row needs: rows fall on every alignment.
struct Canvas {
    std::unique_ptr<uint8_t[]> memory;
    size_t bytes = 0;
    SDL_Surface* s = nullptr;

    Canvas(const Layout& l, int w, int h)
    {
        const int bpp = l.depth / 8;
        const int pitch = w * bpp + 4;
        bytes = size_t(pitch) * size_t(h) + 32;
        memory.reset(new uint8_t[bytes + 32]);
        std::memset(memory.get(), 0xA5, bytes + 32);
        uint8_t* base = memory.get() + (16 - reinterpret_cast<uintptr_t>(memory.get()) % 16) % 16 + 4;
        s = SDL_CreateRGBSurfaceFrom(base, w, h, l.depth, pitch, l.r, l.g, l.b, l.a);
        // The bytes this canvas may hash: the rows and 16 guard bytes.
        bytes = size_t(pitch) * size_t(h) + 16;
    }
    ~Canvas() { SDL_FreeSurface(s); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint8_t* row(int y) const { return static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch); }

    // Every pixel random; alpha 0 and 255 a quarter of the time each.
    void randomise(Rng& rng)
    {
        const int bpp = s->format->BytesPerPixel;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                if (bpp == 1) {
                    row(y)[x] = uint8_t(rng.next());
                    continue;
                }
                uint32_t p = rng.next();
                if (s->format->Amask) {
                    const int pick = rng.below(4);
                    if (pick == 0)
                        p &= ~s->format->Amask;
                    else if (pick == 1)
                        p |= s->format->Amask;
                }
                std::memcpy(row(y) + size_t(x) * 4, &p, 4);
            }
        if (s->format->palette) {
            SDL_Color colours[256];
            for (SDL_Color& c : colours)
                c = SDL_Color{uint8_t(rng.next()), uint8_t(rng.next()), uint8_t(rng.next()), uint8_t(rng.next())};
            SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
        }
    }

    // About a quarter of the pixels set to the key (pixel value of this canvas).
    void sprinkleKey(Rng& rng, uint32_t key)
    {
        const int bpp = s->format->BytesPerPixel;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                if (rng.below(4) != 0)
                    continue;
                if (bpp == 1)
                    row(y)[x] = uint8_t(key);
                else
                    std::memcpy(row(y) + size_t(x) * 4, &key, 4);
            }
        SDL_SetColorKey(s, SDL_TRUE, key);
    }

    uint64_t hash(uint64_t h = 0xCBF29CE484222325ull) const
    {
        const uint8_t* p = static_cast<const uint8_t*>(s->pixels);
        for (size_t i = 0; i < bytes; ++i) {
            h ^= p[i];
            h *= 0x100000001B3ull;
        }
        return h;
    }
};

}  // namespace golden
