// The three rescalers on 64x64 and 256x256 sprites drawn at 3/4 size onto a
// 640x480 screen: a cache miss rescales on every draw, a hit reuses the
// scaled canvas.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/frames/draw_image.h"

namespace {

KMX_DrawImage* Sprite(int size, bool alpha)
{
    KMX_Canvas* c = KMX_DrawCanvas_New_ForScreen(size, size, alpha);
    SDL_LockSurface(c);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool inside = (x - size / 2) * (x - size / 2) + (y - size / 2) * (y - size / 2) < size * size / 5;
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(c->pixels) + y * c->pitch)[x] =
                SDL_MapRGBA(c->format, uint8_t(x * 3), uint8_t(y * 5), 90, inside ? 255 : 0);
        }
    SDL_UnlockSurface(c);
    KMX_DrawImage* image = KMX_DrawImage_New(c);
    image->hotSpot = Point{int16_t(size / 2), int16_t(size / 2)};
    return image;
}

// range(0): type 1 nearest, 2 bilinear, 3 trilinear; range(1): sprite size;
// range(2): 1 = cache miss every draw.
void BM_Rescale(benchmark::State& state)
{
    const int type = int(state.range(0)), size = int(state.range(1));
    const bool miss = state.range(2) != 0;
    KMX_Canvas* screen = KMX_DrawCanvas_New_ForScreen(640, 480, 0);
    KMX_DrawImage* image = Sprite(size, true);
    KMX_DrawImage* mip = Sprite(size / 2, true);
    KMX_DrawImage_SetMipmap(image, mip, size / 4, size / 4);
    for (auto _ : state) {
        if (miss)
            image->dirty = 1;
        KMX_DrawCanvas_Image(image, 320, 240, 192, type, nullptr, DRAWMODE_DEFAULT, screen);
    }
    state.counters["sprites/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    KMX_DrawImage_Delete(mip);
    KMX_DrawImage_Delete(image);
    SDL_FreeSurface(screen);
}

}  // namespace

BENCHMARK(BM_Rescale)
    ->ArgNames({"type", "size", "miss"})
    ->ArgsProduct({{1, 2, 3}, {64, 256}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);
