// SSE2 row loops of replace, additive, alpha and multiply, four pixels at a
// time in 16-bit lanes, with the exact integer formulas of the portable loops:
// a blend keeps d + (((s - d) * f) >> 8) modulo 256, which only needs the low
// 16 bits of the product. Row ends, other kinds and layouts whose channels are
// not whole bytes go through the portable formulas.
#include "graphics/pixels/draw_rows.h"

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>

namespace {

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Lo16(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i Hi16(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
inline __m128i Pack(__m128i lo, __m128i hi) { return _mm_packus_epi16(lo, hi); }

// The blend and the additive work on the channels in 16-bit lanes without
// moving them: the even bytes of each pixel masked in place, the odd bytes
// shifted down by 8; a factor is held in both 16-bit halves of its pixel.
inline __m128i EvenBytes(__m128i v) { return _mm_and_si128(v, _mm_set1_epi16(0xFF)); }
inline __m128i OddBytes(__m128i v) { return _mm_srli_epi16(v, 8); }

// Bits 8 to 15 of each 16-bit lane's product, as the even bytes and as the
// odd bytes of a result.
inline __m128i HighByteDown(__m128i product) { return _mm_srli_epi16(product, 8); }
inline __m128i HighByteInPlace(__m128i product) { return _mm_and_si128(product, _mm_set1_epi16(short(0xFF00))); }

// (d + (((s - d) * f) >> 8)) & 0xFF per byte of four pixels, for any f
// modulo 2^16: the steps, bits 8 to 15 of the products, are added as bytes,
// which wrap modulo 256 by themselves.
inline __m128i BlendBytes(__m128i s, __m128i d, __m128i f)
{
    const __m128i even = HighByteDown(_mm_mullo_epi16(_mm_sub_epi16(EvenBytes(s), EvenBytes(d)), f));
    const __m128i odd = HighByteInPlace(_mm_mullo_epi16(_mm_sub_epi16(OddBytes(s), OddBytes(d)), f));
    return _mm_add_epi8(d, _mm_or_si128(even, odd));
}

// min(d + ((s * f) >> 8), 255) per byte of four pixels for 0 <= f <= 256.
inline __m128i AddBytes(__m128i s, __m128i d, __m128i f)
{
    const __m128i even = HighByteDown(_mm_mullo_epi16(EvenBytes(s), f));
    const __m128i odd = HighByteInPlace(_mm_mullo_epi16(OddBytes(s), f));
    return _mm_adds_epu8(d, _mm_or_si128(even, odd));
}

inline __m128i MultiplyLanes(__m128i s, __m128i d) { return _mm_srli_epi16(_mm_mullo_epi16(s, d), 8); }

// The factor of each of four pixels (32-bit lanes) in both of its 16-bit halves.
inline __m128i PairFactors(__m128i f32) { return _mm_or_si128(f32, _mm_slli_epi32(f32, 16)); }

// ---- fills ----

void FillReplace(uint32_t* row, int n, uint32_t colour, int, const RowFormat&)
{
    int i = 0;
    const __m128i c = _mm_set1_epi32(int(colour));
    for (; i + 8 <= n; i += 8) {
        Store(row + i, c);
        Store(row + i + 4, c);
    }
    for (; i < n; ++i)
        row[i] = colour;
}

template <typename Op, typename Lanes>
void FillLanes(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f, uint32_t keep, Lanes lanes)
{
    const __m128i keepMask = _mm_set1_epi32(int(keep));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i d = Load(row + i);
        Store(row + i, _mm_and_si128(Pack(lanes(Lo16(d)), lanes(Hi16(d))), keepMask));
    }
    for (; i < n; ++i)
        row[i] = Op::apply(colour, row[i], factor, f);
}

void FillAlpha(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f)
{
    const uint32_t keep = RowChannelBytes(f);
    if (factor == 255)
        return FillReplace(row, n, colour, factor, f);
    if (!keep)
        return PortableRowLoops.fill[2](row, n, colour, factor, f);
    const __m128i s = _mm_set1_epi32(int(colour));
    const __m128i fv = _mm_set1_epi16(short(factor));
    const __m128i keepMask = _mm_set1_epi32(int(keep));
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(row + i, _mm_and_si128(BlendBytes(s, Load(row + i), fv), keepMask));
    for (; i < n; ++i)
        row[i] = drawops::Alpha::apply(colour, row[i], factor, f);
}

void FillAdditive(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f)
{
    const uint32_t keep = RowChannelBytes(f);
    if (!keep)
        return PortableRowLoops.fill[1](row, n, colour, factor, f);
    // The same addend for every channel of every pixel, all of one sign (the
    // factor's): a saturating byte add or subtract of at most 255 clamps alike.
    uint32_t amount = 0;
    for (int b = 0; b < 4; ++b) {
        const int s = int((colour >> (8 * b)) & 0xFF);
        const long long v = factor == 255 ? s : (static_cast<long long>(s) * factor) >> 8;
        amount |= uint32_t(std::min<long long>(v < 0 ? -v : v, 255)) << (8 * b);
    }
    const __m128i bytes = _mm_set1_epi32(int(amount)), keepMask = _mm_set1_epi32(int(keep));
    int i = 0;
    if (factor >= 0)
        for (; i + 4 <= n; i += 4)
            Store(row + i, _mm_and_si128(_mm_adds_epu8(Load(row + i), bytes), keepMask));
    else
        for (; i + 4 <= n; i += 4)
            Store(row + i, _mm_and_si128(_mm_subs_epu8(Load(row + i), bytes), keepMask));
    for (; i < n; ++i)
        row[i] = drawops::Additive::apply(colour, row[i], factor, f);
}

void FillMultiply(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f)
{
    const uint32_t keep = RowChannelBytes(f);
    if (!keep)
        return PortableRowLoops.fill[3](row, n, colour, factor, f);
    const __m128i s = Lo16(_mm_set1_epi32(int(colour)));
    FillLanes<drawops::Multiply>(row, n, colour, factor, f, keep, [&](__m128i d) { return MultiplyLanes(s, d); });
}

// ---- blits ----

enum class Rule { Alpha, Key, None };
enum class Mode { Replace, Additive, Alpha, Multiply };

template <typename Op>
inline void BlitTail(uint32_t* dst, const uint32_t* src, int from, int n, const BlitRowSource& s, int factor,
                     const RowFormat& f)
{
    for (int i = from; i < n; ++i) {
        const uint32_t p = src[i];
        uint32_t alpha8 = 255;
        if (s.alphaMask) {
            if ((p & s.alphaMask) == 0)
                continue;
            alpha8 = (p & s.alphaMask) >> s.alphaShift;
        } else if (s.keyed && p == s.key) {
            continue;
        }
        const uint32_t mapped = (p & s.rgbMask) | ((alpha8 << s.targetAlphaShift) & s.targetAlphaMask);
        dst[i] = Op::apply(mapped, dst[i], s.pixelAlpha && s.alphaMask ? int(alpha8) : factor, f);
    }
}

// factor: the constant factor (already 256 for 255 where the mode treats
// them alike) when not pixelAlpha.
template <Mode mode, Rule rule, bool pixelAlpha, typename Op>
void BlitLanes(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, int laneFactor,
               const RowFormat& f, uint32_t keep)
{
    const __m128i keepMask = _mm_set1_epi32(int(keep));
    const __m128i rgb = _mm_set1_epi32(int(s.rgbMask));
    const __m128i alphaMask = _mm_set1_epi32(int(s.alphaMask));
    const __m128i targetAlphaMask = _mm_set1_epi32(int(s.targetAlphaMask));
    const __m128i alphaShift = _mm_cvtsi32_si128(s.alphaShift);
    const __m128i targetAlphaShift = _mm_cvtsi32_si128(s.targetAlphaShift);
    const __m128i key = _mm_set1_epi32(int(s.key));
    const __m128i opaque = _mm_set1_epi32(255);
    const __m128i constFactor = _mm_set1_epi16(short(laneFactor));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = Load(src + i);
        __m128i hidden = _mm_setzero_si128();
        __m128i alpha = opaque;
        if constexpr (rule == Rule::Alpha) {
            const __m128i bits = _mm_and_si128(p, alphaMask);
            hidden = _mm_cmpeq_epi32(bits, _mm_setzero_si128());
            alpha = _mm_srl_epi32(bits, alphaShift);
        } else if constexpr (rule == Rule::Key) {
            hidden = _mm_cmpeq_epi32(p, key);
        }
        if constexpr (rule != Rule::None) {
            if (_mm_movemask_epi8(hidden) == 0xFFFF)
                continue;
        }
        // Only replace and full-strength alpha keep the colour's alpha field;
        // the other results are cut to the channel bytes, which p already has.
        const __m128i alphaField = _mm_and_si128(_mm_sll_epi32(alpha, targetAlphaShift), targetAlphaMask);
        const __m128i mapped = _mm_or_si128(_mm_and_si128(p, rgb), alphaField);
        const __m128i d = Load(dst + i);
        __m128i result;
        if constexpr (mode == Mode::Replace) {
            result = mapped;
        } else if constexpr (mode == Mode::Multiply) {
            result = _mm_and_si128(Pack(MultiplyLanes(Lo16(p), Lo16(d)), MultiplyLanes(Hi16(p), Hi16(d))), keepMask);
        } else {
            __m128i factors = constFactor, full = _mm_setzero_si128();
            if constexpr (pixelAlpha) {
                full = _mm_cmpeq_epi32(alpha, opaque);
                if (_mm_movemask_epi8(full) == 0xFFFF) {
                    // Four opaque pixels: alpha gives the colours themselves,
                    // additive a saturating add.
                    if constexpr (mode == Mode::Alpha)
                        Store(dst + i, mapped);
                    else
                        Store(dst + i, _mm_and_si128(_mm_adds_epu8(d, p), keepMask));
                    continue;
                }
                // Alpha 255 acts as 256: additive adds s, alpha gives s.
                factors = PairFactors(_mm_sub_epi32(alpha, full));
            }
            // With each pixel's own alpha a hidden pixel's factor is 0: its
            // steps are 0, so it keeps its channels, and the mask of the kept
            // bits takes in its other bits too.
            const __m128i kept = pixelAlpha ? _mm_or_si128(keepMask, hidden) : keepMask;
            if constexpr (mode == Mode::Additive) {
                if (!pixelAlpha && laneFactor == 256)
                    result = _mm_and_si128(_mm_adds_epu8(d, p), kept);
                else
                    result = _mm_and_si128(AddBytes(p, d, factors), kept);
            } else {
                result = _mm_and_si128(BlendBytes(p, d, factors), kept);
                // Full strength writes the colour itself, alpha field included.
                result = _mm_or_si128(result, _mm_and_si128(alphaField, full));
            }
        }
        constexpr bool hiddenKept = pixelAlpha && (mode == Mode::Additive || mode == Mode::Alpha);
        if constexpr (rule != Rule::None && !hiddenKept)
            result = _mm_or_si128(_mm_and_si128(hidden, d), _mm_andnot_si128(hidden, result));
        Store(dst + i, result);
    }
    BlitTail<Op>(dst, src, i, n, s, factor, f);
}

template <Mode mode, typename Op, bool pixelAlpha>
void BlitRule(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, int laneFactor,
              const RowFormat& f, uint32_t keep)
{
    if (s.alphaMask)
        BlitLanes<mode, Rule::Alpha, pixelAlpha, Op>(dst, src, n, s, factor, laneFactor, f, keep);
    else if (s.keyed)
        BlitLanes<mode, Rule::Key, false, Op>(dst, src, n, s, factor, laneFactor, f, keep);
    else
        BlitLanes<mode, Rule::None, false, Op>(dst, src, n, s, factor, laneFactor, f, keep);
}

void BlitReplace(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    BlitRule<Mode::Replace, drawops::Replace, false>(dst, src, n, s, factor, 0, f, RowChannelBytes(f));
}

void BlitMultiply(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    const uint32_t keep = RowChannelBytes(f);
    if (!keep)
        return PortableRowLoops.blit[3](dst, src, n, s, factor, f);
    BlitRule<Mode::Multiply, drawops::Multiply, false>(dst, src, n, s, factor, 0, f, keep);
}

void BlitAdditive(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    const uint32_t keep = RowChannelBytes(f);
    const bool pixelAlpha = s.pixelAlpha && s.alphaMask;
    if (s.pixelAlpha && !s.alphaMask)
        factor = 255;
    const int laneFactor = factor == 255 ? 256 : factor;
    // The lanes multiply in 16 bits: factors of 0-256 only.
    if (!keep || (pixelAlpha ? (s.alphaMask >> s.alphaShift) > 255 : (laneFactor < 0 || laneFactor > 256)))
        return PortableRowLoops.blit[1](dst, src, n, s, factor, f);
    if (pixelAlpha)
        BlitRule<Mode::Additive, drawops::Additive, true>(dst, src, n, s, factor, laneFactor, f, keep);
    else
        BlitRule<Mode::Additive, drawops::Additive, false>(dst, src, n, s, factor, laneFactor, f, keep);
}

void BlitAlpha(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    const uint32_t keep = RowChannelBytes(f);
    const bool pixelAlpha = s.pixelAlpha && s.alphaMask;
    if (s.pixelAlpha && !s.alphaMask)
        factor = 255;
    if (!keep)
        return PortableRowLoops.blit[2](dst, src, n, s, factor, f);
    if (pixelAlpha)
        BlitRule<Mode::Alpha, drawops::Alpha, true>(dst, src, n, s, factor, factor, f, keep);
    else if (factor == 255)
        BlitRule<Mode::Replace, drawops::Alpha, false>(dst, src, n, s, factor, 0, f, keep);
    else
        BlitRule<Mode::Alpha, drawops::Alpha, false>(dst, src, n, s, factor, factor, f, keep);
}

}  // namespace

void OverRowSse2(uint32_t* dst, const uint32_t* src, int n, int alphaShift)
{
    const __m128i shift = _mm_cvtsi32_si128(alphaShift);
    const __m128i byteMask = _mm_set1_epi32(0xFF), opaque = _mm_set1_epi32(255), lane = _mm_set1_epi16(0xFF);
    // The alpha byte is multiplied by 255: an OR of 0xFF into its lane of
    // the even or of the odd multipliers.
    const int alphaLane = 0xFF << (16 * ((alphaShift / 8) >> 1));
    const __m128i evenAlpha = _mm_set1_epi32((alphaShift / 8) % 2 == 0 ? alphaLane : 0);
    const __m128i oddAlpha = _mm_set1_epi32((alphaShift / 8) % 2 == 1 ? alphaLane : 0);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i p = Load(src + i);
        const __m128i a = _mm_and_si128(_mm_srl_epi32(p, shift), byteMask);
        const __m128i none = _mm_cmpeq_epi32(a, _mm_setzero_si128()), full = _mm_cmpeq_epi32(a, opaque);
        const int noneBits = _mm_movemask_epi8(none), fullBits = _mm_movemask_epi8(full);
        if (noneBits == 0xFFFF)
            continue;
        if (fullBits == 0xFFFF) {
            Store(dst + i, p);
            continue;
        }
        const __m128i d = Load(dst + i);
        const __m128i a16 = PairFactors(a);  // a in both 16-bit halves of its pixel
        const __m128i inverse = _mm_xor_si128(a16, lane);
        const __m128i even = _mm_add_epi16(HighByteDown(_mm_mullo_epi16(EvenBytes(p), _mm_or_si128(a16, evenAlpha))),
                                           HighByteDown(_mm_mullo_epi16(EvenBytes(d), inverse)));
        const __m128i odd = _mm_add_epi16(HighByteDown(_mm_mullo_epi16(OddBytes(p), _mm_or_si128(a16, oddAlpha))),
                                          HighByteDown(_mm_mullo_epi16(OddBytes(d), inverse)));
        __m128i result = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
        result = _mm_or_si128(_mm_and_si128(full, p), _mm_andnot_si128(full, result));
        result = _mm_or_si128(_mm_and_si128(none, d), _mm_andnot_si128(none, result));
        Store(dst + i, result);
    }
    OverRowPortable(dst + i, src + i, n - i, alphaShift);
}

const DrawRowLoops Sse2RowLoops = {
    "sse2",
    {FillReplace, FillAdditive, FillAlpha, FillMultiply, PortableRowLoops.fill[4], PortableRowLoops.fill[5],
     PortableRowLoops.fill[6], PortableRowLoops.fill[7], PortableRowLoops.fill[8], PortableRowLoops.fill[9]},
    {BlitReplace, BlitAdditive, BlitAlpha, BlitMultiply, PortableRowLoops.blit[4], PortableRowLoops.blit[5],
     PortableRowLoops.blit[6], PortableRowLoops.blit[7], PortableRowLoops.blit[8], PortableRowLoops.blit[9]},
};

#endif
