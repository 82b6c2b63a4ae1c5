#include "graphics/canvas/turn_wide.h"

#include "graphics/pixels/cpu_avx2.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

#include <immintrin.h>

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")

// a + (((b - a) * f) >> 16) per 16-bit lane for f of 0 to 65535 read as
// unsigned; fHigh is all ones where f >= 32768. The signed high product of
// f taken as f - 65536 falls short of the wanted one by exactly b - a.
inline __m256i LerpLanes(__m256i a, __m256i b, __m256i f, __m256i fHigh)
{
    const __m256i d = _mm256_sub_epi16(b, a);
    return _mm256_add_epi16(a, _mm256_add_epi16(_mm256_mulhi_epi16(d, f), _mm256_and_si256(d, fHigh)));
}

// The pairs of pixels at byte offsets o[0..4) from base, in the four 64-bit
// quarters.
inline __m256i FourPairs(const uint8_t* base, const int32_t* o)
{
    auto pair = [base, o](int q) {
        long long v;
        __builtin_memcpy(&v, base + o[q], 8);
        return _mm256_set1_epi64x(v);
    };
    const __m256i a = _mm256_blend_epi32(pair(0), pair(1), 0x0C);
    const __m256i b = _mm256_blend_epi32(pair(2), pair(3), 0xC0);
    return _mm256_blend_epi32(a, b, 0xF0);
}

// The 2x2 blocks of eight pixels: one register per corner, each pixel in
// its 32-bit lane (see kPixelOfLane).
struct Blocks {
    __m256i topLeft, topRight, bottomLeft, bottomRight;
};

// The pixel in each lane: parting the left and right pixels of pairs 0-3
// and of pairs 4-7 puts pixels 0, 1, 4, 5 | 2, 3, 6, 7 into the lanes.
constexpr int kPixelOfLane[8] = {0, 1, 4, 5, 2, 3, 6, 7};

inline Blocks LoadBlocks(const uint8_t* pixels, ptrdiff_t pitch, const int32_t* o)
{
    // o is by lane: pairs 0-3 are at lanes 0, 1, 4, 5 and pairs 4-7 at 2, 3, 6, 7.
    const int32_t first[4] = {o[0], o[1], o[4], o[5]}, second[4] = {o[2], o[3], o[6], o[7]};
    Blocks b;
    for (int row = 0; row < 2; ++row) {
        const uint8_t* base = pixels + row * pitch;
        const __m256 a = _mm256_castsi256_ps(FourPairs(base, first));
        const __m256 c = _mm256_castsi256_ps(FourPairs(base, second));
        const __m256i left = _mm256_castps_si256(_mm256_shuffle_ps(a, c, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m256i right = _mm256_castps_si256(_mm256_shuffle_ps(a, c, _MM_SHUFFLE(3, 1, 3, 1)));
        (row ? b.bottomLeft : b.topLeft) = left;
        (row ? b.bottomRight : b.topRight) = right;
    }
    return b;
}

// The low 16 bits of each 32-bit lane in both its halves.
inline __m256i Fraction(__m256i p)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5, 8,
                                            9, 8, 9, 12, 13, 12, 13);
    return _mm256_shuffle_epi8(p, spread);
}

// Bytes 0 and 2 (even) or 1 and 3 (odd) of each 32-bit lane in 16-bit lanes.
inline __m256i EvenBytes(__m256i v) { return _mm256_and_si256(v, _mm256_set1_epi16(0xFF)); }
inline __m256i OddBytes(__m256i v) { return _mm256_srli_epi16(v, 8); }

// The smoothed value of one pair of channels of the eight blocks.
inline __m256i SmoothPlane(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i fx, __m256i fxHigh, __m256i fy,
                           __m256i fyHigh)
{
    return LerpLanes(LerpLanes(tl, tr, fx, fxHigh), LerpLanes(bl, br, fx, fxHigh), fy, fyHigh);
}

void Eights(const uint8_t* pixels, ptrdiff_t pitch, uint32_t x, uint32_t y, uint32_t stepX, uint32_t stepY, int runs,
            uint32_t* out)
{
    const __m256i lane = _mm256_setr_epi32(kPixelOfLane[0], kPixelOfLane[1], kPixelOfLane[2], kPixelOfLane[3],
                                           kPixelOfLane[4], kPixelOfLane[5], kPixelOfLane[6], kPixelOfLane[7]);
    __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int(x)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(stepX))));
    __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int(y)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(stepY))));
    const __m256i runX = _mm256_set1_epi32(int(8 * stepX)), runY = _mm256_set1_epi32(int(8 * stepY));
    const __m256i scales = _mm256_set1_epi32(int(uint32_t(pitch) << 16 | 4u));
    alignas(32) int32_t o[8];
    for (int r = 0; r < runs; ++r, out += 8) {
        // Column in the low, row in the high 16 bits of each lane, times 4
        // and the pitch, summed.
        const __m256i offsets = _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(px, 16), py, 0xAA), scales);
        _mm256_store_si256(reinterpret_cast<__m256i*>(o), offsets);
        // Read the offsets back from memory rather than out of the register.
        __asm__ volatile("" : "+m"(o));
        const Blocks b = LoadBlocks(pixels, pitch, o);
        const __m256i fx = Fraction(px), fy = Fraction(py);
        const __m256i fxHigh = _mm256_srai_epi16(fx, 15), fyHigh = _mm256_srai_epi16(fy, 15);
        const __m256i even = SmoothPlane(EvenBytes(b.topLeft), EvenBytes(b.topRight), EvenBytes(b.bottomLeft),
                                         EvenBytes(b.bottomRight), fx, fxHigh, fy, fyHigh);
        const __m256i odd = SmoothPlane(OddBytes(b.topLeft), OddBytes(b.topRight), OddBytes(b.bottomLeft),
                                        OddBytes(b.bottomRight), fx, fxHigh, fy, fyHigh);
        // Every lerp stays between its ends: the lanes hold bytes.
        const __m256i joined = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(joined, _MM_SHUFFLE(3, 1, 2, 0)));
        px = _mm256_add_epi32(px, runX);
        py = _mm256_add_epi32(py, runY);
    }
}

#pragma GCC pop_options

}  // namespace

WideTurnFn PickWideTurn() { return CpuHasAvx2() ? Eights : nullptr; }

#else

WideTurnFn PickWideTurn() { return nullptr; }

#endif
