// The screen scalers of both families on a whole frame: 320x240 into 640x480
// (the usual screen) and 640x480 into 1280x960 (the largest window).
//
// With VRN_SCALER_FRAMES set to a file of raw 32-bit frames (bytes B, G, R,
// X) and VRN_SCALER_FRAME_SIZE to WxH, BM_PeerFrames runs hq2x and bilinear
// over every frame of the file, VRN_SCALER_FRAME_LOOPS times (default 1);
// bench/compare_scalers_ffmpeg feeds the same file to FFmpeg.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/scalers/scale_tables.h"
#include "graphics/scalers/scaler.h"

namespace {

// A screen-like picture: a dark sky with stars, shaded discs, flat panels
// with a border and some blocky lettering.
void DrawFrame(SDL_Surface* s, int seed)
{
    const int w = s->w, h = s->h;
    // Points outside the surface are dropped, so the shapes below may run over an edge. Rows are
    // reached through the pitch, which is in bytes.
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
                SDL_MapRGB(s->format, r, g, b);
    };
    uint32_t rnd = 12345u + static_cast<uint32_t>(seed);
    // A linear congruential generator that wraps at 32 bits; the same seed restarts the same
    // sequence. The comma expression steps the state and returns its upper 16 bits, because the
    // low bits of such a generator repeat after short periods.
    auto next = [&] { return rnd = rnd * 1103515245u + 12345u, rnd >> 16; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            put(x, y, 0, 0, static_cast<uint8_t>(16 + y * 24 / h));
    // One star for every 200 pixels, so 384 on a 320x240 frame.
    for (int i = 0; i < w * h / 200; ++i) {
        uint8_t v = static_cast<uint8_t>(128 + next() % 128);
        put(static_cast<int>(next() % w), static_cast<int>(next() % h), v, v, v);
    }
    for (int d = 0; d < 3; ++d) {
        // On a 320x240 frame the discs have radius 40, 30 and 24 and are centred near x = 80, 160
        // and 240; the seed moves them by up to 6 pixels.
        int cx = (w / 4) * (d + 1) + seed % 7, cy = h / 3 + d * h / 8, rad = h / (6 + 2 * d);
        for (int y = -rad; y <= rad; ++y)
            for (int x = -rad; x <= rad; ++x)
                if (x * x + y * y <= rad * rad) {
                    // The light falls from the upper left. With radius 40 the centre gets 255 -
                    // 160 * 80 / 160 = 175, and the disc ranges from 231 at x + y = -56 to 119 at
                    // x + y = 56.
                    int shade = 255 - 160 * (x + y + 2 * rad) / (4 * rad);
                    // The comparisons act as 0 or 1: disc 0 has red, green and half blue, disc 1
                    // half green alone, disc 2 a third green and half blue.
                    put(cx + x, cy + y, static_cast<uint8_t>(shade * (d == 0)), static_cast<uint8_t>(shade / (d + 1)),
                        static_cast<uint8_t>(shade * (d != 1) / 2));
                }
    }
    int py = h * 3 / 4;
    for (int y = py; y < h - 2; ++y)
        for (int x = 2; x < w - 2; ++x) {
            // The border is the outermost ring of the panel, one pixel wide.
            bool border = y == py || y == h - 3 || x == 2 || x == w - 3;
            put(x, y, border ? 132 : 66, border ? 132 : 66, border ? 198 : 132);
        }
    // Each cell is 8 pixels wide and holds a 5x7 pattern computed from the cell number and the
    // seed, not taken from a font. A width of 320 gives 38 cells, the last ending at x = 308.
    for (int c = 0; c < w / 8 - 2; ++c)
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 5; ++x)
                if (((c * 131 + y * 7 + x * 3 + seed) % 5) < 2)
                    put(8 + c * 8 + x, py + 6 + y, 255, 255, 0);
}

SDL_Surface* NewScreen(int w, int h)
{
    return SDL_CreateRGBSurface(0, w, h, 32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0);
}

struct Named {
    const char* name;
    ScalerFunc f;
};

// The SSE variants are listed only where the compiler targets SSE2, so the set of registered
// benchmarks depends on the build.
const Named kScalers[] = {
    {"nearest_C", Scale_Nearest_C},     {"bilinear_C", Scale_Bilinear_C}, {"biadapt", Scale_Biadapt},
    {"biadv_C", Scale_Biadv_C},         {"triscan_C", Scale_Triscan_C},   {"hq2x_C", Scale_Hq2x_C},
#if defined(__SSE2__)
    {"nearest_SSE", Scale_Nearest_SSE}, {"bilinear_SSE", Scale_Bilinear_SSE}, {"biadv_SSE", Scale_Biadv_SSE},
    {"triscan_SSE", Scale_Triscan_SSE}, {"hq2x_SSE", Scale_Hq2x_SSE},
#endif
};

void BM_Scaler(benchmark::State& state, ScalerFunc f, int w, int h)
{
    // The tables are built before the first scaler call and outside the timed loop, whichever
    // scaler is being measured.
    Scale_BuildYuvTables();
    SDL_Surface* src = NewScreen(w, h);
    SDL_Surface* dst = NewScreen(2 * w, 2 * h);
    DrawFrame(src, 1);
    for (auto _ : state) {
        // A fresh rectangle for each call, as the scaler gets it by non-const pointer.
        SDL_Rect r{0, 0, w, h};
        f(src, dst, &r);
        // Together these two calls keep the compiler from dropping the pixel writes that nothing
        // reads.
        benchmark::DoNotOptimize(dst->pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());  // frames
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// The peer comparison: the frames of a raw file, scaled one after another.
void BM_PeerFrames(benchmark::State& state, ScalerFunc f)
{
    const char* path = std::getenv("VRN_SCALER_FRAMES");
    const char* size = std::getenv("VRN_SCALER_FRAME_SIZE");
    int w = 0, h = 0;
    // Both numbers must parse and be positive: "640x480" gives w = 640 and h = 480, while "640"
    // alone yields one field and skips the benchmark.
    if (!path || !size || std::sscanf(size, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        state.SkipWithError("VRN_SCALER_FRAMES and VRN_SCALER_FRAME_SIZE not set");
        return;
    }
    const char* loopsText = std::getenv("VRN_SCALER_FRAME_LOOPS");
    // atoi gives 0 for text that is not a number, and the lower bound of 1 turns that into a
    // single loop.
    const int loops = loopsText ? std::max(1, std::atoi(loopsText)) : 1;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        state.SkipWithError("cannot open the frames file");
        return;
    }
    // A frame is read in one piece straight into the pixels, which works because 32-bit rows have
    // no padding. At 640x480 that is 1,228,800 bytes.
    const size_t frameBytes = static_cast<size_t>(w) * h * 4;
    std::vector<SDL_Surface*> frames;
    for (;;) {
        // Bytes B, G, R, X: red mask 0x00FF0000, blue 0x000000FF.
        SDL_Surface* s = SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
        // A short read marks the end of the file. An incomplete last frame is dropped, and its
        // surface is freed here because it never reaches the list.
        if (std::fread(s->pixels, 1, frameBytes, file) != frameBytes) {
            SDL_FreeSurface(s);
            break;
        }
        frames.push_back(s);
    }
    std::fclose(file);
    Scale_BuildYuvTables();
    SDL_Surface* dst = SDL_CreateRGBSurface(0, 2 * w, 2 * h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0);
    for (auto _ : state) {
        // One benchmark iteration covers the whole file, loops times over: 100 frames with 3 loops
        // count as 300 items.
        for (int l = 0; l < loops; ++l)
            for (SDL_Surface* s : frames) {
                SDL_Rect r{0, 0, w, h};
                f(s, dst, &r);
                benchmark::DoNotOptimize(dst->pixels);
                benchmark::ClobberMemory();
            }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()) * loops);
    state.counters["frames"] = static_cast<double>(frames.size() * static_cast<size_t>(loops));
    for (SDL_Surface* s : frames)
        SDL_FreeSurface(s);
    SDL_FreeSurface(dst);
}

int Register()
{
    for (const Named& n : kScalers) {
        benchmark::RegisterBenchmark((std::string("BM_Scaler/") + n.name + "/320x240").c_str(), BM_Scaler, n.f, 320,
                                     240)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_Scaler/") + n.name + "/640x480").c_str(), BM_Scaler, n.f, 640,
                                     480)
            ->Unit(benchmark::kMicrosecond);
    }
#if defined(__SSE2__)
    // A single iteration is enough, since the length of the run is set by the file and the loop
    // count.
    benchmark::RegisterBenchmark("BM_PeerFrames/hq2x", BM_PeerFrames, Scale_Hq2x_SSE)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PeerFrames/bilinear", BM_PeerFrames, Scale_Bilinear_SSE)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
#endif
    benchmark::RegisterBenchmark("BM_PeerFrames/hq2x_C", BM_PeerFrames, Scale_Hq2x_C)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_PeerFrames/bilinear_C", BM_PeerFrames, Scale_Bilinear_C)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return 0;
}

// Initialising this constant runs Register before main starts, so the benchmarks are known when
// the library's main looks for them.
const int registered = Register();

}  // namespace
