/*
 * Walks rows of 32-bit pixels in plain C++ and chooses between these loops and the vector ones. A
 * blit enters through BlitRow, which turns the source's settings into template arguments; BlitLoop
 * then skips hidden pixels, moves the source alpha into the target's field and applies the mode.
 * The over row stands apart, with its own formula and its own choice of loop.
 */
#include "graphics/pixels/draw_rows.h"

#include <algorithm>

namespace {

template <typename Op>
void FillRow(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f)
{
    for (int i = 0; i < n; ++i)
        row[i] = Op::apply(colour, row[i], factor, f);
}

// Stores the colour as given, without reading the row; factor and layout play no part.
template <>
void FillRow<drawops::Replace>(uint32_t* row, int n, uint32_t colour, int, const RowFormat&)
{
    std::fill_n(row, n, colour);
}

enum class Rule { Alpha, Key, None };

template <typename Op, Rule rule, bool pixelAlpha>
void BlitLoop(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t p = src[i];
        uint32_t alpha8 = 255;
        if constexpr (rule == Rule::Alpha) {
            if ((p & s.alphaMask) == 0)
                continue;
            alpha8 = (p & s.alphaMask) >> s.alphaShift;
        } else if constexpr (rule == Rule::Key) {
            // The whole 32-bit pixel is compared, before rgbMask is applied, so bits outside the
            // colour masks count too.
            if (p == s.key)
                continue;
        }
        // With rgbMask 0x00FFFFFF and target alpha in the top byte, a keyed source's 0x00102030
        // becomes 0xFF102030; a targetAlphaMask of 0 leaves it 0x00102030.
        const uint32_t mapped = (p & s.rgbMask) | ((alpha8 << s.targetAlphaShift) & s.targetAlphaMask);
        dst[i] = Op::apply(mapped, dst[i], pixelAlpha ? int(alpha8) : factor, f);
    }
}

template <typename Op>
void BlitRow(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    if (s.alphaMask) {
        if (s.pixelAlpha)
            BlitLoop<Op, Rule::Alpha, true>(dst, src, n, s, factor, f);
        else
            BlitLoop<Op, Rule::Alpha, false>(dst, src, n, s, factor, f);
        return;
    }
    // Without an alpha mask every pixel's alpha is 255.
    if (s.pixelAlpha)
        factor = 255;
    // The key counts only here: a source with an alpha mask has already returned.
    if (s.keyed)
        BlitLoop<Op, Rule::Key, false>(dst, src, n, s, factor, f);
    else
        BlitLoop<Op, Rule::None, false>(dst, src, n, s, factor, f);
}

}  // namespace

uint32_t RowChannelBytes(const RowFormat& f)
{
    // Shifts 16, 8, 0 pass and give 0x00FFFFFF; 11, 5, 0 fail the multiple-of-8 test.
    if ((f.rs | f.gs | f.bs) & 7 || f.rs > 24 || f.gs > 24 || f.bs > 24 || f.rs == f.gs || f.rs == f.bs ||
        f.gs == f.bs)
        return 0;
    return 0xFFu << f.rs | 0xFFu << f.gs | 0xFFu << f.bs;
}

const DrawRowLoops PortableRowLoops = {
    "portable",
    {FillRow<drawops::Replace>, FillRow<drawops::Additive>, FillRow<drawops::Alpha>, FillRow<drawops::Multiply>,
     FillRow<drawops::Overlay>, FillRow<drawops::Screen>, FillRow<drawops::GreyOverlay>, FillRow<drawops::LinearBurn>,
     FillRow<drawops::GreenNegative>, FillRow<drawops::Desaturate>},
    {BlitRow<drawops::Replace>, BlitRow<drawops::Additive>, BlitRow<drawops::Alpha>, BlitRow<drawops::Multiply>,
     BlitRow<drawops::Overlay>, BlitRow<drawops::Screen>, BlitRow<drawops::GreyOverlay>, BlitRow<drawops::LinearBurn>,
     BlitRow<drawops::GreenNegative>, BlitRow<drawops::Desaturate>},
};

const DrawRowLoops& CurrentRowLoops()
{
#if defined(__SSE2__)
    // Statics keep the processor test to the first call; the widest set is tried first.
    static const DrawRowLoops* const widest = Avx512RowLoops();
    static const DrawRowLoops* const wide = widest ? widest : Avx2RowLoops();
    return wide ? *wide : Sse2RowLoops;
#else
    return PortableRowLoops;
#endif
}

void OverRowPortable(uint32_t* dst, const uint32_t* src, int n, int alphaShift)
{
    for (int i = 0; i < n; ++i) {
        const uint32_t p = src[i];
        const uint32_t a = (p >> alphaShift) & 0xFF;
        if (a == 0)
            continue;
        // The formula would turn an opaque 255 into 255 * 255 >> 8 = 254, so full alpha copies
        // instead.
        if (a == 255) {
            dst[i] = p;
            continue;
        }
        const uint32_t d = dst[i];
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t m = shift == alphaShift ? 255 : a;
            // Each product is cut before the sum: s = 201, d = 100, a = 128 gives 100 + 49 = 149,
            // not 150. The sum stays at or below 253, so no byte spills into the next.
            const uint32_t byte = ((((p >> shift) & 0xFF) * m) >> 8) + ((((d >> shift) & 0xFF) * (255 - a)) >> 8);
            out |= byte << shift;
        }
        dst[i] = out;
    }
}

OverRowFn CurrentOverRow()
{
#if defined(__SSE2__)
    static const OverRowFn wide = Avx2OverRow();
    return wide ? wide : OverRowSse2;
#else
    return OverRowPortable;
#endif
}
