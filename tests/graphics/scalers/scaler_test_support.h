// Small surfaces for the scaler tests: exact-size pixel buffers (so that the
// sanitizers see any read or write outside them) in the screen layout.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <initializer_list>
#include <memory>
#include <vector>

#include "graphics/scalers/scaler.h"

namespace scaletest {

constexpr uint32_t kRed = 0xFF000000u, kGreen = 0x00FF0000u, kBlue = 0x0000FF00u;
constexpr uint32_t kBlack = 0x00000000u, kWhite = 0xFFFFFF00u;
constexpr uint32_t kSentinel = 0x5A5A5A5Au;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// A surface over its own exactly sized buffer; `pad` extra pixels per row.
struct Image {
    std::unique_ptr<uint32_t[]> pixels;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
    int w = 0, h = 0, pitch = 0;

    Image(int width, int height, uint32_t fill, int pad = 0) : w(width), h(height), pitch(width + pad)
    {
        size_t n = static_cast<size_t>(pitch) * static_cast<size_t>(h);
        pixels.reset(new uint32_t[n == 0 ? 1 : n]);
        for (size_t i = 0; i < n; ++i)
            pixels[i] = fill;
        surface.reset(SDL_CreateRGBSurfaceFrom(pixels.get(), w, h, 32, pitch * 4, 0xFF000000u, 0x00FF0000u,
                                               0x0000FF00u, 0));
    }
    uint32_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * pitch + x]; }
    SDL_Surface* get() const { return surface.get(); }
};

// Fills a source from rows of pixels.
inline Image FromRows(std::initializer_list<std::initializer_list<uint32_t>> rows)
{
    int h = static_cast<int>(rows.size());
    int w = static_cast<int>(rows.begin()->size());
    Image img(w, h, 0);
    int y = 0;
    for (auto& r : rows) {
        int x = 0;
        for (uint32_t v : r)
            img.at(x++, y) = v;
        ++y;
    }
    return img;
}

// Runs a scaler over the source into a fresh destination of twice its size
// filled with the sentinel.
inline Image RunOn(ScalerFunc f, Image& src, SDL_Rect rect)
{
    Image dst(src.w * 2, src.h * 2, kSentinel);
    f(src.get(), dst.get(), &rect);
    return dst;
}

inline Image RunAll(ScalerFunc f, Image& src) { return RunOn(f, src, SDL_Rect{0, 0, src.w, src.h}); }

struct Block {
    uint32_t tl, tr, bl, br;
    bool operator==(const Block&) const = default;
};

inline Block BlockAt(Image& dst, int x, int y)
{
    return Block{dst.at(2 * x, 2 * y), dst.at(2 * x + 1, 2 * y), dst.at(2 * x, 2 * y + 1),
                 dst.at(2 * x + 1, 2 * y + 1)};
}

inline void PrintTo(const Block& b, std::ostream* os)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%08x %08x / %08x %08x}", b.tl, b.tr, b.bl, b.br);
    *os << buf;
}

// A scaler with its name, for tables over all of them.
struct NamedScaler {
    const char* name;
    ScalerFunc func;
    bool simd;
};

inline std::vector<NamedScaler> AllScalers()
{
    std::vector<NamedScaler> v = {
        {"Nearest_C", Scale_Nearest_C, false}, {"Bilinear_C", Scale_Bilinear_C, false},
        {"Biadapt", Scale_Biadapt, false},     {"Biadv_C", Scale_Biadv_C, false},
        {"Triscan_C", Scale_Triscan_C, false}, {"Hq2x_C", Scale_Hq2x_C, false},
    };
#if defined(__SSE2__)
    v.push_back({"Nearest_SSE", Scale_Nearest_SSE, true});
    v.push_back({"Bilinear_SSE", Scale_Bilinear_SSE, true});
    v.push_back({"Biadv_SSE", Scale_Biadv_SSE, true});
    v.push_back({"Triscan_SSE", Scale_Triscan_SSE, true});
    v.push_back({"Hq2x_SSE", Scale_Hq2x_SSE, true});
#endif
    return v;
}

}  // namespace scaletest
