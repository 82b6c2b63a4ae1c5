// AVX-512 row loops for the additive blit of sources with their own alpha
// (glows, flames, explosions) and for the replace fill: sixteen pixels at a
// time, with the exact formulas of the portable loops. The per-pixel masks
// of AVX-512 leave hidden pixels untouched by a masked store, so a block
// needs neither a blend nor a second mask of the kept bits. Everything
// else, and the last pixels of a row, go to the AVX2 loops.
#include "graphics/pixels/draw_rows.h"

#include "graphics/pixels/cpu_avx2.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

#include <immintrin.h>

namespace {

#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")

// What one block of sixteen pixels needs: the shuffle that puts each
// pixel's alpha byte into the high byte of both its 16-bit halves, the alpha
// bits, the low and the high byte of each half, and the channel bytes kept.
struct AdditiveConstants {
    __m512i spread, alphaBits, lowBytes, highBytes;
    __mmask64 keep;
};

// The additive of sixteen source pixels `p` with their own alpha (a whole
// byte) onto the row, those of `shown` only, where `d` holds the target:
// min(d + ((s * f) >> 8), 255) per channel byte, where f is the alpha and
// 255 acts as 256; every pixel written loses the bits outside the channels.
//
// With the alpha a in the high byte of a 16-bit half (a * 256), the high
// half of its product with a channel byte in the low byte is (s * a) >> 8,
// and with a channel byte in the high byte it is s * a, whose high byte is
// (s * a) >> 8: two multiplies give all four channels in place. The halves
// of an opaque pixel skip the multiplies and keep the colours themselves.
inline __attribute__((always_inline)) void AdditiveStore(uint32_t* dst, __m512i p, __m512i d, __mmask16 shown,
                                                         const AdditiveConstants& k)
{
    const __m512i alpha = _mm512_shuffle_epi8(p, k.spread);
    const __mmask32 soft = _mm512_cmplt_epu16_mask(alpha, k.highBytes);
    const __m512i low = _mm512_mask_mulhi_epu16(p, soft, _mm512_and_si512(p, k.lowBytes), alpha);
    const __m512i high = _mm512_maskz_mulhi_epu16(soft, _mm512_and_si512(p, k.highBytes), alpha);
    // low | (high & highBytes)
    const __m512i term = _mm512_ternarylogic_epi32(low, high, k.highBytes, 0xF8);
    _mm512_mask_storeu_epi32(dst, shown, _mm512_maskz_adds_epu8(k.keep, d, term));
}

// Up to sixteen pixels added onto the row, those of `m` only; alpha 0
// leaves the target pixel as it is. Pixels outside `m` are neither read nor
// written, nor is the target where all sixteen are hidden.
inline __attribute__((always_inline)) void AdditiveBlock(uint32_t* dst, const uint32_t* src, __mmask16 m,
                                                         const AdditiveConstants& k)
{
    const __m512i p = _mm512_maskz_loadu_epi32(m, src);
    const __mmask16 shown = _mm512_test_epi32_mask(p, k.alphaBits);
    if (shown)
        AdditiveStore(dst, p, _mm512_maskz_loadu_epi32(m, dst), shown, k);
}

// The additive blit of a row of pixels with their own alpha byte at
// alphaShift, blocks of sixteen on the target's 64-byte lines (a block
// across two lines costs two line accesses), four blocks a step with all
// four sources read before any is tested, the ends masked.
void AdditiveRow(uint32_t* dst, const uint32_t* src, int n, int alphaShift, uint32_t channels)
{
    // Byte k of the shuffle: the alpha byte of pixel (k & 12) / 4 of its
    // 128-bit lane for odd k, zero (-128) for even k.
    const __m512i pixelStart = _mm512_set4_epi32(0x0C800C80, 0x08800880, 0x04800480, 0x00800080);
    const __m512i kept = _mm512_set1_epi32(int(channels));
    const AdditiveConstants k{_mm512_add_epi8(pixelStart, _mm512_set1_epi16(short((alphaShift / 8) << 8))),
                              _mm512_set1_epi32(int(0xFFu << alphaShift)),
                              _mm512_set1_epi16(0x00FF),
                              _mm512_set1_epi16(short(0xFF00)),
                              _mm512_test_epi8_mask(kept, kept)};
    int i = int((64 - (reinterpret_cast<uintptr_t>(dst) & 63)) & 63) / 4;
    if (i > n)
        i = n;
    if (i > 0)
        AdditiveBlock(dst, src, __mmask16((1u << i) - 1), k);
    for (; i + 64 <= n; i += 64) {
        const __m512i p0 = _mm512_loadu_si512(src + i), p1 = _mm512_loadu_si512(src + i + 16);
        const __m512i p2 = _mm512_loadu_si512(src + i + 32), p3 = _mm512_loadu_si512(src + i + 48);
        const __mmask16 shown0 = _mm512_test_epi32_mask(p0, k.alphaBits);
        const __mmask16 shown1 = _mm512_test_epi32_mask(p1, k.alphaBits);
        const __mmask16 shown2 = _mm512_test_epi32_mask(p2, k.alphaBits);
        const __mmask16 shown3 = _mm512_test_epi32_mask(p3, k.alphaBits);
        if (shown0)
            AdditiveStore(dst + i, p0, _mm512_load_si512(dst + i), shown0, k);
        if (shown1)
            AdditiveStore(dst + i + 16, p1, _mm512_load_si512(dst + i + 16), shown1, k);
        if (shown2)
            AdditiveStore(dst + i + 32, p2, _mm512_load_si512(dst + i + 32), shown2, k);
        if (shown3)
            AdditiveStore(dst + i + 48, p3, _mm512_load_si512(dst + i + 48), shown3, k);
    }
    for (; i + 16 <= n; i += 16)
        AdditiveBlock(dst + i, src + i, 0xFFFF, k);
    if (i < n)
        AdditiveBlock(dst + i, src + i, __mmask16((1u << (n - i)) - 1), k);
}

// The replace fill of a row of at least 16 pixels: a masked store up to a
// 64-byte boundary, then 64-byte stores on those boundaries, four a step,
// and a masked store of the rest.
void ReplaceFillWide(uint32_t* row, int n, uint32_t colour)
{
    const __m512i c = _mm512_set1_epi32(int(colour));
    const int head = int((64 - (reinterpret_cast<uintptr_t>(row) & 63)) & 63) / 4;
    if (head)
        _mm512_mask_storeu_epi32(row, __mmask16((1u << head) - 1), c);
    int i = head;
    for (; i + 64 <= n; i += 64) {
        auto* at = reinterpret_cast<__m512i*>(row + i);
        _mm512_store_si512(at, c);
        _mm512_store_si512(at + 1, c);
        _mm512_store_si512(at + 2, c);
        _mm512_store_si512(at + 3, c);
    }
    for (; i + 16 <= n; i += 16)
        _mm512_store_si512(row + i, c);
    if (i < n)
        _mm512_mask_storeu_epi32(row + i, __mmask16((1u << (n - i)) - 1), c);
}

#pragma GCC pop_options

const DrawRowLoops& Below() { return *Avx2RowLoops(); }

void FillReplace(uint32_t* row, int n, uint32_t colour, int factor, const RowFormat& f)
{
    // Short rows gain nothing from the alignment steps; a row of pixels
    // off a 4-byte boundary cannot take them.
    if (n >= 64 && (reinterpret_cast<uintptr_t>(row) & 3) == 0)
        ReplaceFillWide(row, n, colour);
    else
        Below().fill[0](row, n, colour, factor, f);
}

void BlitAdditive(uint32_t* dst, const uint32_t* src, int n, const BlitRowSource& s, int factor, const RowFormat& f)
{
    const uint32_t keep = RowChannelBytes(f);
    if (keep && s.pixelAlpha && s.alphaShift % 8 == 0 && s.alphaShift <= 24 && s.alphaMask == 0xFFu << s.alphaShift &&
        (reinterpret_cast<uintptr_t>(dst) & 3) == 0)
        AdditiveRow(dst, src, n, s.alphaShift, keep);
    else
        Below().blit[1](dst, src, n, s, factor, f);
}

bool CpuHasAvx512bw()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}

DrawRowLoops MakeAvx512RowLoops()
{
    DrawRowLoops loops = Below();
    loops.name = "avx512";
    loops.fill[0] = FillReplace;
    loops.blit[1] = BlitAdditive;
    return loops;
}

}  // namespace

const DrawRowLoops* Avx512RowLoops()
{
    if (!CpuHasAvx2() || !CpuHasAvx512bw())
        return nullptr;
    static const DrawRowLoops loops = MakeAvx512RowLoops();
    return &loops;
}

#else

const DrawRowLoops* Avx512RowLoops() { return nullptr; }

#endif
