// Text drawing: glyphs per second into an off-screen 640x480 picture, and a
// whole 640x480 frame of 2,000 glyphs (25 lines of 80), with a font of
// 7x11 anti-aliased glyphs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/runtime/memory.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

namespace {

constexpr int kW = 640, kH = 480;

// ASCII glyphs of 7x11 with a diagonal coverage pattern, baseline 2 rows up.
Font* MakeBenchFont()
{
    auto* f = static_cast<Font*>(HCalloc(sizeof(Font)));
    std::memset(f->kernClasses, KERN_NO_CLASSES, sizeof f->kernClasses);
    f->charSpacing = 1;
    f->leading = 12;
    f->maxWidth = 7;
    f->maxHeight = 11;
    auto* page = static_cast<GlyphPage*>(HCalloc(sizeof(GlyphPage)));
    page->firstCode = 0x20;
    page->glyphCount = 0x7F - 0x20;
    page->glyphs = static_cast<Glyph*>(HCalloc(sizeof(Glyph) * page->glyphCount));
    for (uint32_t i = 0; i < page->glyphCount; ++i) {
        Glyph& g = page->glyphs[i];
        g.width = g.advance = g.pitch = 7;
        g.height = g.displayHeight = 11;
        g.hotY = 9;
        g.pixels = static_cast<uint8_t*>(HMalloc(7 * 11));
        for (int p = 0; p < 7 * 11; ++p)
            g.pixels[p] = uint8_t(((p + int(i)) % 5) * 60);
    }
    f->pages = page;
    return f;
}

struct Scene {
    Font* font = MakeBenchFont();
    GraphicsContext* context = CreateGraphicsContext();
    Drawable* target = NewDrawable(0, kW, kH, 1);
    std::string line;

    Scene()
    {
        SetGraphicsContext(context);
        SetForegroundFrame(GetFirstFrame(target));
        SetForegroundColor(Color{255, 240, 160, 255});
        SelectFont(font);
        for (int i = 0; i < 80; ++i)
            line += char('!' + (i * 7) % 90);
    }
    ~Scene()
    {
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
            const TextRun run{{0, int16_t(12 + row * 19)}, scene.line.c_str(), ALIGN_LEFT, 0xFFFF};
            DrawTextRun(&run);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}

}  // namespace

BENCHMARK(BM_GlyphsPerSecond);
BENCHMARK(BM_Frame2000Glyphs)->Unit(benchmark::kMillisecond);
