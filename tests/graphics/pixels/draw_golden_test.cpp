// Pinned results of the fills and blits of every draw mode: seeded random
// canvases in several layouts, odd sizes and unaligned rows, hashed after each
// layout. A change of any drawn pixel changes a hash.
#include <gtest/gtest.h>


#include "graphics/frames/geometry.h"
#include "graphics/golden_support.h"
#include "graphics/pixels/draw_modes.h"
#include "graphics/pixels/pixel_draw.h"

namespace draw_golden_test {

namespace {

using golden::Canvas;
using golden::Layout;
using golden::Rng;

const Layout kTargets[] = {golden::WithoutAlpha(golden::kHighRed), golden::kXrgb, golden::kAbgr, golden::kWide};

// The alpha layout that matches a target's colour masks (or a near one).
Layout AlphaTwin(const Layout& t)
{
    // Only the red mask is compared. The xrgb target falls through to argb, which shares its
    // colour masks; the 2101010 target ends there too, although its channels are wider, so its
    // blits have to convert.
    if (t.r == golden::kHighRed.r)
        return golden::kHighRed;
    if (t.r == golden::kAbgr.r)
        return golden::kAbgr;
    return golden::kArgb;
}

uint64_t FillHash(int kind)
{
    // The FNV-1a start value. Each canvas continues from the hash of the one before, so the order
    // of the layouts is part of the result.
    uint64_t h = 0xCBF29CE484222325ull;
    const RenderPixelFn renderer = RenderPixelTable[kind];
    // The canvas is 45 by 11 and the clip covers columns 2 to 41 and rows 1 to 9, so the first and
    // fourth rectangles are cut while the second lies wholly inside.
    const SDL_Rect rects[] = {{-3, 0, 47, 7}, {5, 3, 13, 5}, {7, 2, 1, 1}, {0, 0, 45, 11}, {9, 4, 31, 2}};
    const int factors[] = {0, 1, 100, 128, 254, 255, 256, -255, 1000, DRAWMODE_FACTOR_PIXEL_ALPHA};
    for (size_t t = 0; t < std::size(kTargets); ++t) {
        // There are fewer than 100 targets, so every pair of kind and layout gets its own seed.
        Rng rng(100 * uint64_t(kind) + t);
        Canvas c(kTargets[t], 45, 11);
        c.randomise(rng);
        const SDL_Rect clip{2, 1, 40, 9};
        SDL_SetClipRect(c.s, &clip);
        // The 50 fills pile up on one canvas and each takes the next random colour, so reordering
        // the rectangles or factors changes the hash.
        for (const SDL_Rect& r : rects)
            for (int factor : factors)
                CanvasFillRect(r.x, r.y, r.w, r.h, rng.next(), renderer, factor, c.s);
        // The thin line starts and ends outside the canvas, and the thick one ends on rows 10 and
        // 0, just outside the clip.
        CanvasDrawLine(-4, 2, 50, 9, rng.next(), renderer, 77, c.s);
        CanvasDrawThickLine(1, 10, 30, 0, rng.next(), renderer, 200, c.s, 3);
        h = c.hash(h);
    }
    return h;
}

uint64_t BlitHash(int kind)
{
    uint64_t h = 0xCBF29CE484222325ull;
    const RenderPixelFn renderer = RenderPixelTable[kind];
    const int factors[] = {DRAWMODE_FACTOR_PIXEL_ALPHA, 0, 128, 255, -100, 300};
    struct Placement {
        SDL_Rect source;
        SDL_Rect target;
    };
    // The first source rectangle overhangs the 41 pixel wide source on both sides, from -2 to 47.
    // Target rectangles give only a corner, their sizes left at zero.
    const Placement placements[] = {{{-2, 1, 50, 9}, {3, -1, 0, 0}}, {{5, 0, 31, 11}, {0, 2, 0, 0}},
                                    {{0, 0, 41, 10}, {1, 0, 0, 0}}};
    for (size_t t = 0; t < std::size(kTargets); ++t) {
        const Layout twin = AlphaTwin(kTargets[t]);
        struct Source {
            Layout layout;
            bool keyed;
        };
        const Source sources[] = {{twin, false},         {golden::WithoutAlpha(twin), true},
                                  {golden::WithoutAlpha(twin), false}, {golden::kAbgr, false},
                                  {golden::kArgb, false},              {golden::kPaletted, true},
                                  {golden::kPaletted, false}};
        for (size_t s = 0; s < std::size(sources); ++s) {
            // With at most 7 sources and 4 targets the terms cannot overlap, so no two canvas
            // pairs share a seed.
            Rng rng(1000 * uint64_t(kind) + 10 * t + s);
            Canvas target(kTargets[t], 45, 11);
            target.randomise(rng);
            const SDL_Rect clip{1, 1, 42, 9};
            SDL_SetClipRect(target.s, &clip);
            Canvas source(sources[s].layout, 41, 10);
            source.randomise(rng);
            // Runs after randomise, which would otherwise overwrite the key pixels. A paletted
            // source uses index 7 as its key, the others a random pixel value.
            if (sources[s].keyed)
                source.sprinkleKey(rng, source.s->format->BytesPerPixel == 1 ? 7u : rng.next() & ~source.s->format->Amask);
            for (const Placement& p : placements)
                for (int factor : factors)
                    CanvasBlitPixels(source.s, p.source, renderer, factor, target.s, p.target);
            // Only the target is hashed, after 18 blits on top of each other.
            h = target.hash(h);
        }
    }
    return h;
}

TEST(DrawGolden, FillsAndLinesOfEveryKind)
{
    const uint64_t expected[10] = {
        0x4017A98DB70627A4ull, 0x8F762D483C2F52ADull,
        0xA2D6A14260B3999Cull, 0xC661FC3E3123D731ull,
        0xF32EC1E035A71B50ull, 0x3909F2028D5FCAD9ull,
        0xCF98C68F15E02355ull, 0x9EB0E8CE3613FF40ull,
        0xC781A943623B1A44ull, 0xDF1043FF8079CD9Eull,
    };
    for (int kind = 0; kind < 10; ++kind) {
        const uint64_t got = FillHash(kind);
        // The kind is streamed before std::hex and so prints in decimal, while the new hash prints
        // in hexadecimal like the table.
        EXPECT_EQ(got, expected[kind]) << "kind " << kind << std::hex << ": 0x" << got;
    }
}

TEST(DrawGolden, BlitsOfEveryKind)
{
    const uint64_t expected[10] = {
        0x256B6E501CAF01A5ull, 0xA1CAFBCD48F4A198ull,
        0xD31F5B26BD3FEF0Cull, 0x9358C8DC55D9FE4Eull,
        0x363B161D5CD4A518ull, 0x99870A7B6AF07106ull,
        0x4596AD260D777599ull, 0xAD1FA533825C740Aull,
        0x056F58972A1B2D59ull, 0x0D6D400B43EF4E49ull,
    };
    for (int kind = 0; kind < 10; ++kind) {
        const uint64_t got = BlitHash(kind);
        EXPECT_EQ(got, expected[kind]) << "kind " << kind << std::hex << ": 0x" << got;
    }
}

}  // namespace

}  // namespace draw_golden_test
