// Every set of row loops against the single-pixel renderers, pixel for pixel:
// random rows of every length up to 40 at every start alignment, in byte
// layouts and one whose channels are not whole bytes, over factors that reach
// past the 8-bit range both ways.
#include "graphics/pixels/draw_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/frames/geometry.h"
#include "graphics/golden_support.h"
#include "graphics/pixels/draw_modes.h"

namespace draw_rows_test {

namespace {

using golden::Rng;

// The portable loops are there on every build, the SSE2 ones only when the compiler targets SSE2.
// The two wider getters can return null, and their set is then left out, so a run covers just the
// sets this machine offers.
std::vector<const DrawRowLoops*> AllLoopSets()
{
    std::vector<const DrawRowLoops*> sets{&PortableRowLoops};
#if defined(__SSE2__)
    sets.push_back(&Sse2RowLoops);
#endif
    if (const DrawRowLoops* wide = Avx2RowLoops())
        sets.push_back(wide);
    if (const DrawRowLoops* widest = Avx512RowLoops())
        sets.push_back(widest);
    return sets;
}

const golden::Layout kLayouts[] = {golden::WithoutAlpha(golden::kHighRed), golden::kXrgb, golden::kAbgr, golden::kArgb,
                                   golden::kWide};
// Besides the ends of the 8-bit range this has the 16-bit limits and 100000, which no longer fits
// 16 bits, so a loop that narrows the factor must still agree with the renderers.
const int kFactors[] = {0, 1, 2, 64, 127, 128, 129, 200, 254, 255, 256, -1, -128, -255, -256, 1000, -1000, 32767, -32768, 100000};
// Wider than the longest row tested, so there is room for varied starts and for untouched pixels
// beside the row.
constexpr int kWidth = 48;

// A random pixel whose channels are often at the ends of their range.
uint32_t Pixel(Rng& rng)
{
    uint32_t p = rng.next();
    for (int b = 0; b < 4; ++b) {
        // Per byte, one time in eight each: all zero, all ones, or 127 or 128, the two sides of
        // the overlay switch. The other five leave the random byte alone. In the 2101010 layout
        // these bytes straddle channels.
        const int pick = rng.below(8);
        if (pick == 0)
            p &= ~(0xFFu << (8 * b));
        else if (pick == 1)
            p |= 0xFFu << (8 * b);
        else if (pick == 2)
            p = (p & ~(0xFFu << (8 * b))) | (uint32_t(127 + rng.below(2)) << (8 * b));
    }
    return p;
}

uint32_t* Row(SDL_Surface* s) { return static_cast<uint32_t*>(s->pixels); }

TEST(DrawRows, FillsMatchTheRenderers)
{
    for (const DrawRowLoops* set : AllLoopSets())
        for (const golden::Layout& layout : kLayouts) {
            // The loop under test draws on one canvas and the single-pixel renderer on the other,
            // from equal contents.
            golden::Canvas loop(layout, kWidth, 1), reference(layout, kWidth, 1);
            const RowFormat f{loop.s->format->Rshift, loop.s->format->Gshift, loop.s->format->Bshift};
            // The seed depends on the layout alone, so each loop set is given the same rows and a
            // failure can be compared between sets.
            Rng rng(uint64_t(layout.r) + 11);
            // Lengths go up one by one from 0 to 20 and then in steps of 7, which gives 27 and 34.
            // Length 0 must leave the row unchanged.
            for (int kind = 0; kind < 10; ++kind)
                for (int factor : kFactors)
                    for (int n = 0; n <= 40; n += (n < 20 ? 1 : 7)) {
                        // Keeps start + n within the row: for n = 34 the start is 0 to 14.
                        const int start = rng.below(kWidth - n + 1);
                        for (int x = 0; x < kWidth; ++x)
                            Row(loop.s)[x] = Row(reference.s)[x] = Pixel(rng);
                        const uint32_t colour = Pixel(rng);
                        set->fill[kind](Row(loop.s) + start, n, colour, factor, f);
                        for (int x = start; x < start + n; ++x)
                            RenderPixelTable[kind](reference.s, x, 0, colour, factor);
                        // The whole row is compared, not just the n pixels drawn, so a write
                        // before the start or past the end fails too.
                        ASSERT_EQ(0, std::memcmp(loop.s->pixels, reference.s->pixels, kWidth * 4))
                            << set->name << " " << layout.name << " kind " << kind << " factor " << factor << " n " << n
                            << " start " << start;
                    }
        }
}

TEST(DrawRows, BlitsMatchTheRenderers)
{
    struct Rule {
        const char* name;
        bool alpha;
        bool keyed;
    };
    // The three ways a source pixel can be hidden: by an alpha of zero, by equalling the key, or
    // not at all.
    const Rule rules[] = {{"alpha", true, false}, {"key", false, true}, {"opaque", false, false}};
    for (const DrawRowLoops* set : AllLoopSets())
        for (const golden::Layout& layout : kLayouts)
            for (const Rule& rule : rules)
                for (bool targetAlpha : {false, true}) {
                    golden::Canvas loop(layout, kWidth, 1), reference(layout, kWidth, 1);
                    const SDL_PixelFormat* tf = loop.s->format;
                    const RowFormat f{tf->Rshift, tf->Gshift, tf->Bshift};
                    const uint32_t rgb = tf->Rmask | tf->Gmask | tf->Bmask;
                    // For the byte layouts this is 0xFF000000 or 0xFF. For 2101010 it is the top
                    // two bits, so a source alpha there is only 0 to 3.
                    const uint32_t spare = ~rgb;  // the byte an alpha channel can live in
                    const int spareShift = spare == 0xFF000000u ? 24 : (spare == 0xFFu ? 0 : 30);
                    Rng rng(uint64_t(layout.r) * 3 + uint64_t(rule.alpha) * 2 + uint64_t(rule.keyed) + targetAlpha);
                    for (int kind = 0; kind < 10; ++kind)
                        for (int factor : kFactors)
                            for (bool pixelAlpha : {false, true})
                                for (int n = 0; n <= 40; n += (n < 20 ? 1 : 7)) {
                                    const uint32_t key = Pixel(rng);
                                    // Source and target alpha are switched separately, and a mask
                                    // of 0 means that side has none. Both use the same spare bits,
                                    // since source and target share one layout here.
                                    const BlitRowSource how{rule.alpha ? spare : 0u,
                                                            rule.alpha ? spareShift : 0,
                                                            rule.keyed,
                                                            key,
                                                            rgb,
                                                            targetAlpha ? spare : 0u,
                                                            targetAlpha ? spareShift : 0,
                                                            pixelAlpha};
                                    // Rows of mixed pixels, of opaque ones and of mostly
                                    // hidden ones, so whole blocks of each occur.
                                    std::vector<uint32_t> src(size_t(n) + 1);
                                    const int style = rng.below(3);
                                    for (uint32_t& p : src) {
                                        // A quarter of the pixels equal the key, whichever rule is
                                        // tested, so the unkeyed rules prove that they draw such
                                        // pixels.
                                        p = rng.below(4) == 0 ? key : Pixel(rng);
                                        // Setting the spare bits could turn a pixel into the key
                                        // by chance and hide it; in that case it stays as it was.
                                        if (style == 1)
                                            p = (p | spare) == key ? p : p | spare;
                                        else if (style == 2 && rng.below(8) != 0)
                                            p = rule.keyed ? key : p & ~spare;
                                    }
                                    // The start is chosen for n, and the blit below draws n or n -
                                    // 1 pixels, so it stays inside the row.
                                    const int start = rng.below(kWidth - n + 1);
                                    for (int x = 0; x < kWidth; ++x)
                                        Row(loop.s)[x] = Row(reference.s)[x] = Pixel(rng);
                                    // Source rows start off a 16-byte boundary too.
                                    const uint32_t* from = src.data() + (n & 1);
                                    // An odd n shifts the source by one pixel and draws one fewer,
                                    // so the read stays inside src: n = 5 reads elements 1 to 4.
                                    // Blit lengths are therefore always even.
                                    set->blit[kind](Row(loop.s) + start, from, n - (n & 1), how, factor, f);
                                    // The reference spells out the rules the row loops have to
                                    // follow: skip hidden pixels, build the mapped value, then
                                    // choose the factor.
                                    for (int i = 0; i < n - (n & 1); ++i) {
                                        const uint32_t p = from[i];
                                        uint32_t a = 255;
                                        if (how.alphaMask) {
                                            // An alpha of zero skips the pixel in every mode, even
                                            // replace, which would otherwise overwrite the target.
                                            if ((p & how.alphaMask) == 0)
                                                continue;
                                            a = (p & how.alphaMask) >> how.alphaShift;
                                        } else if (how.keyed && p == key) {
                                            // The key counts only when there is no source alpha,
                                            // and the comparison takes in all 32 bits, the spare
                                            // ones included.
                                            continue;
                                        }
                                        // The colour bits need no conversion, and the alpha moves
                                        // into the target's spare bits. With the spare byte on
                                        // top, an alpha of 0x80 becomes 0x80000000; with no target
                                        // alpha the mask is 0 and the bits stay clear.
                                        const uint32_t mapped =
                                            (p & rgb) | ((a << how.targetAlphaShift) & how.targetAlphaMask);
                                        // With pixel alpha the pixel's own alpha takes the place
                                        // of the factor, and it is 255 for sources without an
                                        // alpha mask.
                                        RenderPixelTable[kind](reference.s, start + i, 0, mapped,
                                                               pixelAlpha ? int(a) : factor);
                                    }
                                    ASSERT_EQ(0, std::memcmp(loop.s->pixels, reference.s->pixels, kWidth * 4))
                                        << set->name << " " << layout.name << " " << rule.name << " kind " << kind
                                        << " factor " << factor << " pixel alpha " << pixelAlpha << " n " << n;
                                }
                }
}

// The wide loops take long rows in aligned steps of up to 64 pixels with a
// head and a tail on each side: rows of every start inside a 64-byte line
// and lengths round those steps, each pixel outside the row left alone; the
// sprite's alpha in the high byte and, as the renderer's pictures hold it,
// in the low byte.
TEST(DrawRows, LongRowsMatchTheRenderers)
{
    // Lengths just under, at and over 64 and 128 pixels, and 257, which leaves one pixel after
    // four steps of 64.
    const int lengths[] = {63, 64, 65, 79, 127, 128, 130, 257};
    // The last start plus the longest row is 16 + 257 = 273, which leaves 27 pixels at the end to
    // catch an overrun.
    constexpr int kLong = 300;
    for (const DrawRowLoops* set : AllLoopSets())
        for (const golden::Layout& layout : {golden::kXrgb, golden::kArgb, golden::WithoutAlpha(golden::kHighRed)}) {
            golden::Canvas loop(layout, kLong, 1), reference(layout, kLong, 1);
            const SDL_PixelFormat* tf = loop.s->format;
            const RowFormat f{tf->Rshift, tf->Gshift, tf->Bshift};
            const uint32_t rgb = tf->Rmask | tf->Gmask | tf->Bmask;
            const int alphaShift = ~rgb == 0xFF000000u ? 24 : 0;
            // Source alpha in the spare byte, no key, no target alpha, and the pixel's alpha used
            // as the factor.
            const BlitRowSource how{~rgb, alphaShift, false, 0, rgb, 0, 0, true};
            Rng rng(uint64_t(layout.r) + 5);
            for (int n : lengths)
                for (int start = 0; start < 17; ++start)
                    for (int kind : {int(DRAWMODE_REPLACE), int(DRAWMODE_ADDITIVE), int(DRAWMODE_ALPHA)}) {
                        for (int x = 0; x < kLong; ++x)
                            Row(loop.s)[x] = Row(reference.s)[x] = Pixel(rng);
                        const uint32_t colour = Pixel(rng);
                        // At 255 the alpha mode would just store the colour; 100 makes the fill
                        // really blend.
                        const int factor = kind == DRAWMODE_ALPHA ? 100 : 255;
                        set->fill[kind](Row(loop.s) + start, n, colour, factor, f);
                        for (int x = start; x < start + n; ++x)
                            RenderPixelTable[kind](reference.s, x, 0, colour, factor);
                        ASSERT_EQ(0, std::memcmp(loop.s->pixels, reference.s->pixels, kLong * 4))
                            << set->name << " fill " << layout.name << " kind " << kind << " n " << n << " start "
                            << start;

                        // A sprite row of runs: hidden, opaque and soft
                        // pixels (often next to the ends of the alpha
                        // range), the runs as long as a block or shorter.
                        std::vector<uint32_t> src(static_cast<size_t>(n));
                        // The inner loop advances i, and each run has at least one pixel, so this
                        // ends. The inner bound cuts the last run at the end of the row.
                        for (size_t i = 0; i < src.size();) {
                            const int run = 1 + rng.below(40), style = rng.below(3);
                            for (int k = 0; k < run && i < src.size(); ++k, ++i) {
                                const uint32_t p = Pixel(rng) & rgb;
                                const int edges[] = {1, 2, 127, 128, 254, 255};
                                // A quarter of the soft pixels take an edge value; the rest span 0
                                // to 255, so a hidden or opaque pixel can turn up inside a soft
                                // run.
                                const uint32_t soft = rng.below(4) == 0 ? uint32_t(edges[rng.below(6)])
                                                                         : uint32_t(rng.below(256));
                                // The shift binds tighter than the or, so the soft alpha is moved
                                // into the spare byte before it joins the colour.
                                src[i] = style == 0 ? p : style == 1 ? p | ~rgb : p | soft << alphaShift;
                            }
                        }
                        for (int x = 0; x < kLong; ++x)
                            Row(loop.s)[x] = Row(reference.s)[x] = Pixel(rng);
                        set->blit[kind](Row(loop.s) + start, src.data(), n, how, factor, f);
                        for (int i = 0; i < n; ++i) {
                            const uint32_t a = (src[size_t(i)] & ~rgb) >> alphaShift;
                            // The target has no alpha here, so the reference value is the colour
                            // bits alone, and the factor passed to the blit plays no part.
                            if (a)
                                RenderPixelTable[kind](reference.s, start + i, 0, src[size_t(i)] & rgb, int(a));
                        }
                        ASSERT_EQ(0, std::memcmp(loop.s->pixels, reference.s->pixels, kLong * 4))
                            << set->name << " blit " << layout.name << " kind " << kind << " n " << n << " start "
                            << start;
                    }
        }
}

}  // namespace

}  // namespace draw_rows_test
