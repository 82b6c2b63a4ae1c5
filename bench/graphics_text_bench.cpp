// Text drawing: glyphs per second into an off-screen 640x480 picture, and a
// whole 640x480 frame of 2,000 glyphs (25 lines of 80), with a font of
// 7x11 anti-aliased glyphs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench_font.h"
#include "core/runtime/memory.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

// Times DrawTextRun through the shared drawing state that Scene sets up: a current context, an
// off-screen foreground frame, a colour and a font. Both benchmarks draw the same 80-character
// line, one of them once per pass and the other at 25 heights. A TextRun points into the scene's
// string, so the scene must outlive it.
constexpr int kW = 640, kH = 480;

struct Scene {
    Font* font = bench::MakeBenchFont(7, 11, 9, 1, 12);
    GraphicsContext* context = CreateGraphicsContext();
    Drawable* target = NewDrawable(0, kW, kH, 1);
    std::string line;

    Scene()
    {
        SetGraphicsContext(context);
        SetForegroundFrame(GetFirstFrame(target));
        SetForegroundColor(Color{255, 240, 160, 255});
        SelectFont(font);
        // 7 and 90 share no factor, so the 80 characters all differ; they lie between '!' and 'z'
        // and include no space.
        for (int i = 0; i < 80; ++i)
            line += char('!' + (i * 7) % 90);
    }
    ~Scene()
    {
        // The font, frame and context are deselected before they are freed, so the drawing state
        // holds no dangling pointers.
        SelectFont(nullptr);
        SetForegroundFrame(nullptr);
        SetGraphicsContext(nullptr);
        DestroyGraphicsContext(context);
        DeleteDrawable(target);
        FreeFont(font);
    }
};

void BM_GlyphsPerSecond(benchmark::State& state)
{
    Scene scene;
    const TextRun run{{0, 200}, scene.line.c_str(), ALIGN_LEFT, 0xFFFF};
    for (auto _ : state)
        DrawTextRun(&run);
    state.SetItemsProcessed(int64_t(state.iterations()) * 80);
}

void BM_Frame2000Glyphs(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        for (int row = 0; row < 25; ++row) {
            // The rows run from y = 12 to 12 + 24 * 19 = 468, within the 480 lines.
            const TextRun run{{0, int16_t(12 + row * 19)}, scene.line.c_str(), ALIGN_LEFT, 0xFFFF};
            DrawTextRun(&run);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}

}  // namespace

BENCHMARK(BM_GlyphsPerSecond);
BENCHMARK(BM_Frame2000Glyphs)->Unit(benchmark::kMillisecond);
