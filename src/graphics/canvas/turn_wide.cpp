#include "graphics/canvas/turn_wide.h"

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

// The pairs of pixels at byte offsets o[0..4) from base, as [p0 p1 | p2 p3].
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

// The 16-bit channels of the left and right pixels of four pairs, in the
// order of the pairs.
inline void Split(__m256i pairs, __m256i& left, __m256i& right)
{
    const __m256i ordered = _mm256_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0));
    left = _mm256_unpacklo_epi8(ordered, _mm256_setzero_si256());
    right = _mm256_unpackhi_epi8(ordered, _mm256_setzero_si256());
}

// Four smoothed pixels from the byte offsets of their blocks' top left
// pixels and their fractions, each repeated over the pixel's four lanes.
inline __m256i SmoothFour(const uint8_t* pixels, ptrdiff_t pitch, const int32_t* o, __m256i fx, __m256i fy)
{
    const __m256i fxHigh = _mm256_srai_epi16(fx, 15), fyHigh = _mm256_srai_epi16(fy, 15);
    __m256i topLeft, topRight, bottomLeft, bottomRight;
    Split(FourPairs(pixels, o), topLeft, topRight);
    Split(FourPairs(pixels + pitch, o), bottomLeft, bottomRight);
    const __m256i top = LerpLanes(topLeft, topRight, fx, fxHigh);
    const __m256i bottom = LerpLanes(bottomLeft, bottomRight, fx, fxHigh);
    return LerpLanes(top, bottom, fy, fyHigh);
}

// The low 16 bits of the positions of pixels first..first + 3 (of the
// eight in p), each over four lanes.
inline __m256i Fractions(__m256i p, int first)
{
    const __m256i pick = _mm256_setr_epi32(first, first + 1, 0, 0, first + 2, first + 3, 0, 0);
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                            4, 5, 4, 5, 4, 5);
    return _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(p, pick), spread);
}

void Eights(const uint8_t* pixels, ptrdiff_t pitch, uint32_t x, uint32_t y, uint32_t stepX, uint32_t stepY, int runs,
            uint32_t* out)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i px = _mm256_add_epi32(_mm256_set1_epi32(int(x)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(stepX))));
    __m256i py = _mm256_add_epi32(_mm256_set1_epi32(int(y)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(stepY))));
    const __m256i runX = _mm256_set1_epi32(int(8 * stepX)), runY = _mm256_set1_epi32(int(8 * stepY));
    __m256i fx0 = Fractions(px, 0), fx1 = Fractions(px, 4);
    __m256i fy0 = Fractions(py, 0), fy1 = Fractions(py, 4);
    const __m256i runFx = _mm256_set1_epi16(short((8 * stepX) & 0xFFFF));
    const __m256i runFy = _mm256_set1_epi16(short((8 * stepY) & 0xFFFF));
    const __m256i rowBytes = _mm256_set1_epi32(int(pitch));
    alignas(32) int32_t o[8];
    for (int r = 0; r < runs; ++r, out += 8) {
        const __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(py, 16), rowBytes),
                                                 _mm256_slli_epi32(_mm256_srli_epi32(px, 16), 2));
        _mm256_store_si256(reinterpret_cast<__m256i*>(o), offsets);
        const __m256i first = SmoothFour(pixels, pitch, o, fx0, fy0);
        const __m256i second = SmoothFour(pixels, pitch, o + 4, fx1, fy1);
        // Every lerp stays between its ends: the lanes hold bytes.
        const __m256i packed = _mm256_packus_epi16(first, second);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
        px = _mm256_add_epi32(px, runX);
        py = _mm256_add_epi32(py, runY);
        fx0 = _mm256_add_epi16(fx0, runFx);
        fx1 = _mm256_add_epi16(fx1, runFx);
        fy0 = _mm256_add_epi16(fy0, runFy);
        fy1 = _mm256_add_epi16(fy1, runFy);
    }
}

#pragma GCC pop_options

bool HasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace

WideTurnFn PickWideTurn() { return HasAvx2() ? Eights : nullptr; }

#else

WideTurnFn PickWideTurn() { return nullptr; }

#endif
