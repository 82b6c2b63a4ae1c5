// AVX2 row loops for the blits the sprites use most, alpha and additive with
// each pixel's own alpha, and for the alpha fill: eight pixels at a time,
// with the exact formulas of the SSE2 and portable loops. Everything else,
// and the last pixels of a row, go to the SSE2 loops.
#include "graphics/pixels/draw_rows.h"

#include "graphics/pixels/cpu_avx2.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

#include <immintrin.h>

namespace {

enum class Mode { Additive, Alpha };

#pragma GCC push_options
#pragma GCC target("avx2")

// Channels are worked on in 16-bit lanes without moving them: the even
// bytes of each pixel masked in place, the odd bytes shifted down by 8.
inline __m256i EvenBytes(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi16(0xFF)); }
inline __m256i OddBytes(__m256i v) { return _mm256_srli_epi16(v, 8); }

// Bits 8 to 15 of each 16-bit lane's product, as the even bytes (first) and
// as the odd bytes (second) of a result.
inline __m256i HighByteDown(__m256i product) { return _mm256_srli_epi16(product, 8); }
inline __m256i HighByteInPlace(__m256i product) { return _mm256_and_si256(product, _mm256_set1_epi16(short(0xFF00))); }

// The alpha fill: (d + (((c - d) * factor) >> 8)) & 0xFF per channel byte,
// eight pixels a step; returns the number of pixels done.
int AlphaFillEights(uint32_t* row, int n, uint32_t colour, int factor, uint32_t keep)
{
    const __m256i c = _mm256_set1_epi32(int(colour));
    const __m256i even = EvenBytes(c), odd = OddBytes(c);
    const __m256i f = _mm256_set1_epi16(short(factor)), keepMask = _mm256_set1_epi32(int(keep));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        const __m256i stepEven = HighByteDown(_mm256_mullo_epi16(_mm256_sub_epi16(even, EvenBytes(d)), f));
        const __m256i stepOdd = HighByteInPlace(_mm256_mullo_epi16(_mm256_sub_epi16(odd, OddBytes(d)), f));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i),
                            _mm256_and_si256(_mm256_add_epi8(d, _mm256_or_si256(stepEven, stepOdd)), keepMask));
    }
    return i;
}

// Eight pixels with their own alpha drawn through the mode, for sources
// whose alpha is a whole byte: a byte shuffle puts each pixel's alpha in both
// of its 16-bit halves at once. Returns the number of pixels done (a
// multiple of 8).
template <Mode mode>
int ByteAlphaEights(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, uint32_t channels)
{
    // Byte k of the shuffle: the alpha byte of pixel (k & 12) / 4 of its half
    // for even k, zero (-128) for odd k.
    const __m256i pixelStart = _mm256_setr_epi8(0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12,
                                                -128, 0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128,
                                                12, -128);
    const __m256i spread = _mm256_add_epi8(pixelStart, _mm256_set1_epi16(short(s.alphaShift / 8)));
    const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi16(255);
    const __m256i keepMask = _mm256_set1_epi32(int(channels)), low = _mm256_set1_epi32(0xFFFF);
    const __m256i rgb = _mm256_set1_epi32(int(s.rgbMask)), targetAlphaMask = _mm256_set1_epi32(int(s.targetAlphaMask));
    const __m128i targetAlphaShift = _mm_cvtsi32_si128(s.targetAlphaShift);
    const __m256i alphaBits = _mm256_set1_epi32(int(s.alphaMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Sprites are mostly wholly transparent or wholly opaque runs: one
        // test of the alpha bits each, before any arithmetic.
        if (_mm256_testz_si256(p, alphaBits))
            continue;
        if constexpr (mode == Mode::Additive) {
            if (_mm256_testc_si256(p, alphaBits)) {
                // Eight opaque pixels: a saturating add.
                const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                                    _mm256_and_si256(_mm256_adds_epu8(d, p), keepMask));
                continue;
            }
        }
        const __m256i alpha = _mm256_shuffle_epi8(p, spread);
        const __m256i hidden = _mm256_cmpeq_epi16(alpha, zero);
        const __m256i full = _mm256_cmpeq_epi16(alpha, opaque);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        // Alpha 255 acts as 256. A hidden pixel's factor is 0: its steps are
        // 0, so it keeps its channels, and the mask of the kept bits takes
        // in its other bits too.
        const __m256i f = _mm256_sub_epi16(alpha, full);
        const __m256i keep = _mm256_or_si256(keepMask, hidden);
        __m256i result;
        if constexpr (mode == Mode::Alpha) {
            const __m256i alphaField =
                _mm256_and_si256(_mm256_sll_epi32(_mm256_and_si256(alpha, low), targetAlphaShift), targetAlphaMask);
            const __m256i mapped = _mm256_or_si256(_mm256_and_si256(p, rgb), alphaField);
            if (_mm256_movemask_epi8(full) == -1) {
                // Eight opaque pixels: the colours themselves.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), mapped);
                continue;
            }
            // (d + (((s - d) * f) >> 8)) & 0xFF: the steps added as bytes,
            // which needs only bits 8 to 15 of each product.
            const __m256i even = HighByteDown(_mm256_mullo_epi16(_mm256_sub_epi16(EvenBytes(p), EvenBytes(d)), f));
            const __m256i odd = HighByteInPlace(_mm256_mullo_epi16(_mm256_sub_epi16(OddBytes(p), OddBytes(d)), f));
            result = _mm256_and_si256(_mm256_add_epi8(d, _mm256_or_si256(even, odd)), keep);
            // Full strength writes the colour itself, alpha field included.
            result = _mm256_or_si256(result, _mm256_and_si256(alphaField, full));
        } else {
            // min(d + ((s * f) >> 8), 255) per byte: the high half of s * 256
            // times f, with s an even byte moved up or an odd byte in place.
            const __m256i even = _mm256_mulhi_epu16(_mm256_slli_epi16(p, 8), f);
            const __m256i odd = HighByteInPlace(_mm256_mullo_epi16(OddBytes(p), f));
            result = _mm256_and_si256(_mm256_adds_epu8(d, _mm256_or_si256(even, odd)), keep);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), result);
    }
    return i;
}

// The replace fill: 32-byte stores on 32-byte boundaries, four a step;
// returns the number of pixels done.
int ReplaceFillWide(uint32_t* row, int n, uint32_t colour)
{
    const __m256i c = _mm256_set1_epi32(int(colour));
    int i = 0;
    while (i < n && (reinterpret_cast<uintptr_t>(row + i) & 31) != 0)
        row[i++] = colour;
    for (; i + 32 <= n; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(row + i);
        _mm256_store_si256(at, c);
        _mm256_store_si256(at + 1, c);
        _mm256_store_si256(at + 2, c);
        _mm256_store_si256(at + 3, c);
    }
    for (; i + 8 <= n; i += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(row + i), c);
    return i;
}

#pragma GCC pop_options

void FillReplace(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f)
{
    // Short rows gain nothing from the alignment steps.
    const int done = n >= 32 ? ReplaceFillWide(row, n, colour) : 0;
    if (done < n)
        Sse2RowLoops.fill[0](row + done, n - done, colour, factor, f);
}

void FillAlpha(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f)
{
    int done = 0;
    const uint32_t keep = RowChannelBytes(f);
    if (keep && factor != 255)
        done = AlphaFillEights(row, n, colour, factor, keep);
    if (done < n)
        Sse2RowLoops.fill[2](row + done, n - done, colour, factor, f);
}

// The cases the eight-pixel loops take: a source with a whole alpha byte
// used as each pixel's factor, onto a layout of whole channel bytes.
bool EightsApply(const BlitRowSource& s, uint32_t keep)
{
    return keep && s.pixelAlpha && s.alphaShift % 8 == 0 && s.alphaShift <= 24 && s.alphaMask == 0xFFu << s.alphaShift;
}

void BlitAdditive(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    int done = 0;
    const uint32_t keep = RowChannelBytes(f);
    if (EightsApply(s, keep))
        done = ByteAlphaEights<Mode::Additive>(dst, src, n, s, keep);
    if (done < n)
        Sse2RowLoops.blit[1](dst + done, src + done, n - done, s, factor, f);
}

void BlitAlpha(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    int done = 0;
    const uint32_t keep = RowChannelBytes(f);
    if (EightsApply(s, keep))
        done = ByteAlphaEights<Mode::Alpha>(dst, src, n, s, keep);
    if (done < n)
        Sse2RowLoops.blit[2](dst + done, src + done, n - done, s, factor, f);
}

#pragma GCC push_options
#pragma GCC target("avx2")

// OverRowSse2 eight pixels at a time.
void OverRowAvx2(uint32_t* dst, const uint32_t* src, int n, int alphaShift)
{
    const __m128i shift = _mm_cvtsi32_si128(alphaShift);
    const __m256i byteMask = _mm256_set1_epi32(0xFF), opaque = _mm256_set1_epi32(255);
    const __m256i lane = _mm256_set1_epi16(0xFF);
    const int alphaLane = 0xFF << (16 * ((alphaShift / 8) >> 1));
    const __m256i evenAlpha = _mm256_set1_epi32((alphaShift / 8) % 2 == 0 ? alphaLane : 0);
    const __m256i oddAlpha = _mm256_set1_epi32((alphaShift / 8) % 2 == 1 ? alphaLane : 0);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i a = _mm256_and_si256(_mm256_srl_epi32(p, shift), byteMask);
        const __m256i none = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
        const __m256i full = _mm256_cmpeq_epi32(a, opaque);
        if (_mm256_movemask_epi8(none) == -1)
            continue;
        if (_mm256_movemask_epi8(full) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), p);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        const __m256i a16 = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
        const __m256i inverse = _mm256_xor_si256(a16, lane);
        const __m256i even =
            _mm256_add_epi16(HighByteDown(_mm256_mullo_epi16(EvenBytes(p), _mm256_or_si256(a16, evenAlpha))),
                             HighByteDown(_mm256_mullo_epi16(EvenBytes(d), inverse)));
        const __m256i odd =
            _mm256_add_epi16(HighByteDown(_mm256_mullo_epi16(OddBytes(p), _mm256_or_si256(a16, oddAlpha))),
                             HighByteDown(_mm256_mullo_epi16(OddBytes(d), inverse)));
        __m256i result = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
        result = _mm256_blendv_epi8(result, p, full);
        result = _mm256_blendv_epi8(result, d, none);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), result);
    }
    if (i < n)
        OverRowSse2(dst + i, src + i, n - i, alphaShift);
}

#pragma GCC pop_options

DrawRowLoops MakeAvx2RowLoops()
{
    DrawRowLoops loops = Sse2RowLoops;
    loops.name = "avx2";
    loops.fill[0] = FillReplace;
    loops.fill[2] = FillAlpha;
    loops.blit[1] = BlitAdditive;
    loops.blit[2] = BlitAlpha;
    return loops;
}

}  // namespace

const DrawRowLoops* Avx2RowLoops()
{
    static const DrawRowLoops loops = MakeAvx2RowLoops();
    return CpuHasAvx2() ? &loops : nullptr;
}

OverRowFn Avx2OverRow() { return CpuHasAvx2() ? OverRowAvx2 : nullptr; }

#else

const DrawRowLoops* Avx2RowLoops() { return nullptr; }
OverRowFn Avx2OverRow() { return nullptr; }

#endif
