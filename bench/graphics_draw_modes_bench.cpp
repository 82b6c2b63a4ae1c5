// Megapixels per second of each draw mode's per-pixel path on a 640x480
// screen surface: a rectangle fill and a full-screen sprite blit.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "graphics/canvas/canvas.h"
#include "graphics/canvas/canvas_ops.h"
#include "graphics/frames/draw_image.h"

namespace {

// Times two drawing calls over ten draw-mode kinds, 0 to 9, which the registrations at the end
// pass in through state.range(0). Both benchmarks build and fill their canvases before the timed
// loop and release them after it, so the loop holds the draw call alone. The screen is not
// repainted between passes, so a mode that mixes with the background works on what the pass before
// left. The rate counts 640 * 480 = 307,200 pixels per pass.
constexpr int kW = 640, kH = 480;

void BM_FillRect(benchmark::State& state)
{
    const int kind = int(state.range(0));
    KMX_Canvas* screen = KMX_DrawCanvas_New_ForScreen(kW, kH, 0);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 90, 120, 150));
    const Rect r{{0, 0}, {kW, kH}};
    // Kind 0 with a translucent colour is drawn as kind 2 by the renderer path.
    const Color colour = kind == 0 ? BuildColor(200, 100, 50, 128) : BuildColor(200, 100, 50, 255);
    const DrawMode mode = MakeDrawMode(uint8_t(kind), 128);
    for (auto _ : state)
        KMX_DrawCanvas_Rect(&r, colour, mode, screen);
    state.counters["MPixel/s"] = benchmark::Counter(double(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
    SDL_FreeSurface(screen);
}

void BM_BlitImage(benchmark::State& state)
{
    const int kind = int(state.range(0));
    KMX_Canvas* screen = KMX_DrawCanvas_New_ForScreen(kW, kH, 0);
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 90, 120, 150));
    // Unlike the screen, this canvas has an alpha channel, so the fill's alpha of 200 stays in its
    // pixels.
    KMX_Canvas* sprite = KMX_DrawCanvas_New_ForScreen(kW, kH, 1);
    SDL_FillRect(sprite, nullptr, SDL_MapRGBA(sprite->format, 200, 100, 50, 200));
    // The image takes over the sprite canvas, so deleting the image also releases it.
    KMX_DrawImage* image = KMX_DrawImage_New(sprite);
    const DrawMode mode = MakeDrawMode(uint8_t(kind), kind == 0 ? 255 : 0x7FFF);
    for (auto _ : state)
        KMX_DrawCanvas_Image(image, 0, 0, 256, 1, nullptr, mode, screen);
    state.counters["MPixel/s"] = benchmark::Counter(double(state.iterations()) * kW * kH / 1e6, benchmark::Counter::kIsRate);
    KMX_DrawImage_Delete(image);
    SDL_FreeSurface(screen);
}

}  // namespace

BENCHMARK(BM_FillRect)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlitImage)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);
