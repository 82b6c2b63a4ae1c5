#include "graphics/pixels/draw_modes.h"

#include <cstring>

#include "graphics/pixels/pixel_access.h"

namespace {

struct Channels {
    int r, g, b;
};

inline uint32_t Read32(KMX_Canvas* c, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, CanvasPixelAddress(c, x, y), 4);
    return v;
}

inline void Write32(KMX_Canvas* c, int x, int y, uint32_t v) { std::memcpy(CanvasPixelAddress(c, x, y), &v, 4); }

inline Channels Split(const SDL_PixelFormat* f, uint32_t p)
{
    return Channels{int((p >> f->Rshift) & 0xFF), int((p >> f->Gshift) & 0xFF), int((p >> f->Bshift) & 0xFF)};
}

inline uint32_t Compose(const SDL_PixelFormat* f, int r, int g, int b)
{
    return uint32_t(r & 0xFF) << f->Rshift | uint32_t(g & 0xFF) << f->Gshift | uint32_t(b & 0xFF) << f->Bshift;
}

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Applies op(s, d) to each channel and writes the composed pixel.
template <typename Op>
inline void PerChannel(KMX_Canvas* c, int x, int y, uint32_t colour, Op op)
{
    const SDL_PixelFormat* f = c->format;
    const Channels s = Split(f, colour);
    const Channels d = Split(f, Read32(c, x, y));
    Write32(c, x, y, Compose(f, op(s.r, d.r), op(s.g, d.g), op(s.b, d.b)));
}

inline int Blend(int d, int target, int factor) { return (d + (((target - d) * factor) >> 8)) & 0xFF; }

}  // namespace

void RenderPixel_Replace(KMX_Canvas* canvas, int x, int y, uint32_t colour, int) { Write32(canvas, x, y, colour); }

void RenderPixel_Additive(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    if (factor == 255)
        PerChannel(canvas, x, y, colour, [](int s, int d) { return d + s > 255 ? 255 : d + s; });
    else
        PerChannel(canvas, x, y, colour, [factor](int s, int d) { return Clamp255(d + ((s * factor) >> 8)); });
}

void RenderPixel_Alpha(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    if (factor == 255)
        Write32(canvas, x, y, colour);
    else
        PerChannel(canvas, x, y, colour, [factor](int s, int d) { return Blend(d, s, factor); });
}

void RenderPixel_Multiply(KMX_Canvas* canvas, int x, int y, uint32_t colour, int)
{
    PerChannel(canvas, x, y, colour, [](int s, int d) { return (s * d) >> 8; });
}

static inline int OverlayChannel(int s, int d)
{
    return d < 128 ? (d * s) >> 7 : Clamp255(2 * (d + s) - 255 - ((d * s) >> 7));
}

void RenderPixel_Overlay(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    if (factor == 255)
        PerChannel(canvas, x, y, colour, [](int s, int d) { return OverlayChannel(s, d); });
    else
        PerChannel(canvas, x, y, colour, [factor](int s, int d) { return Blend(d, OverlayChannel(s, d), factor); });
}

void RenderPixel_Screen(KMX_Canvas* canvas, int x, int y, uint32_t colour, int)
{
    PerChannel(canvas, x, y, colour, [](int s, int d) { return 255 - (((255 - s) * (255 - d)) >> 8); });
}

void RenderPixel_GreyOverlay(KMX_Canvas* canvas, int x, int y, uint32_t, int factor)
{
    const SDL_PixelFormat* f = canvas->format;
    const Channels d = Split(f, Read32(canvas, x, y));
    const int a = ((d.r + d.g + d.b) * 341) >> 10;
    const int l = factor & 0xFF;
    const int g = OverlayChannel(l, a);
    Write32(canvas, x, y, Compose(f, g, g, g));
}

static inline int BurnChannel(int s, int d) { return s + d >= 255 ? s + d - 255 : 0; }

void RenderPixel_LinearBurn(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    if (factor == 255)
        PerChannel(canvas, x, y, colour, [](int s, int d) { return BurnChannel(s, d); });
    else
        PerChannel(canvas, x, y, colour, [factor](int s, int d) { return Blend(d, BurnChannel(s, d), factor); });
}

void RenderPixel_GreenNegative(KMX_Canvas* canvas, int x, int y, uint32_t colour, int factor)
{
    const SDL_PixelFormat* f = canvas->format;
    const Channels s = Split(f, colour);
    const int a = ((s.r + s.g + s.b) * 341) >> 10;
    const int e = ((255 - a) * 120) >> 8;
    if (factor == 255) {
        Write32(canvas, x, y, Compose(f, 0, e, 0));
        return;
    }
    const Channels d = Split(f, Read32(canvas, x, y));
    Write32(canvas, x, y,
            Compose(f, (d.r + ((-d.r * factor) >> 8)) & 0xFF, Blend(d.g, e, factor), (d.b + ((-d.b * factor) >> 8)) & 0xFF));
}

void RenderPixel_Desaturate(KMX_Canvas* canvas, int x, int y, uint32_t, int factor)
{
    const SDL_PixelFormat* f = canvas->format;
    const Channels d = Split(f, Read32(canvas, x, y));
    const int l = ((3 * d.r + 6 * d.g + d.b) * 205) >> 11;
    auto mix = [l, factor](int c) { return Clamp255(c + (((l - c) * factor) >> 8)); };
    Write32(canvas, x, y, Compose(f, mix(d.r), mix(d.g), mix(d.b)));
}

const RenderPixelFn RenderPixelTable[10] = {
    RenderPixel_Replace, RenderPixel_Additive, RenderPixel_Alpha, RenderPixel_Multiply,
    RenderPixel_Overlay, RenderPixel_Screen, RenderPixel_GreyOverlay, RenderPixel_LinearBurn,
    RenderPixel_GreenNegative, RenderPixel_Desaturate,
};

RenderPixelFn CanvasRenderPixelFunc(KMX_Canvas* canvas, int kind, int force)
{
    if (kind < 0 || kind > 9)
        return nullptr;
    if (canvas->format->BytesPerPixel == 4) {
        if (canvas->format->Amask == 0 || kind == 0 || force)
            return RenderPixelTable[kind];
        return nullptr;
    }
    return force ? RenderPixelTable[kind] : nullptr;
}
