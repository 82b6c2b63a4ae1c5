#include "graphics/canvas/bilinear_wide.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")

// The left and right pixels of eight blocks on one source row, in order,
// from the pixel offsets of their left columns.
inline void SplitEight(const uint8_t* row, const ptrdiff_t o[8], __m256i& left, __m256i& right)
{
    auto two = [row, o](int q) {
        const __m128 lo = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + o[q] * 4)));
        return _mm_loadh_pi(lo, reinterpret_cast<const __m64*>(row + o[q + 1] * 4));
    };
    const __m256 a = _mm256_insertf128_ps(_mm256_castps128_ps256(two(0)), two(4), 1);
    const __m256 b = _mm256_insertf128_ps(_mm256_castps128_ps256(two(2)), two(6), 1);
    left = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The four byte planes of the left (a) and right (b) samples of eight
// blocks: 32-bit lane i holds block i's left sample in its low and its right
// sample in its high 16 bits, so that a multiply-add by weights in the same
// order sums the row's two products.
inline void PairedPlanes(__m256i a, __m256i b, __m256i plane[4])
{
    const __m256i low = _mm256_set1_epi32(0xFFFF), byte = _mm256_set1_epi16(0xFF);
    const __m256i lo = _mm256_or_si256(_mm256_and_si256(a, low), _mm256_slli_epi32(b, 16));
    const __m256i hi = _mm256_or_si256(_mm256_srli_epi32(a, 16), _mm256_andnot_si256(low, b));
    plane[0] = _mm256_and_si256(lo, byte);
    plane[1] = _mm256_srli_epi16(lo, 8);
    plane[2] = _mm256_and_si256(hi, byte);
    plane[3] = _mm256_srli_epi16(hi, 8);
}

// (a * b + 128) >> 8 per 16-bit lane, for a, b below 256.
inline __m256i Product16(__m256i a, __m256i b)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128)), 8);
}

template <int la>
void Eights(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* columns, int runs,
            const WideBilinearRow& e, uint32_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rowTop = _mm256_set1_epi16(short(255 - e.fy)), rowBot = _mm256_set1_epi16(short(e.fy));
    const __m256i threshold = _mm256_set1_epi32(e.threshold);
    const __m256i keys = _mm256_set1_epi32(int(e.key)), alphaMask = _mm256_set1_epi32(int(e.alphaMask));
    const __m256i byte = _mm256_set1_epi32(0xFF), ones = _mm256_set1_epi16(1);
    // n / w for n <= 255 * w, w <= 255: n times (1 + 2^-18) / w, truncated.
    // The factor lies above 1 / w by far less than the 1 / w gap between a
    // quotient that is not whole and the next integer, and the two float
    // roundings cannot undo its margin.
    const __m256 inflated = _mm256_set1_ps(1.0f + 1.0f / 262144.0f);
    // By source byte lane: where the channel goes in the target.
    __m128i shift[4];
    for (int c = 0; c < 4; ++c)
        shift[e.source[c] & 3] = _mm_cvtsi32_si128(8 * e.target[c]);
    const uint8_t* row1 = row0 + pitch;
    for (int run = 0; run < runs; ++run, x += 8, columns += 8, out += 8) {
        ptrdiff_t o[8];
        for (int q = 0; q < 8; ++q)
            o[q] = x[q];
        __m256i topLeft, topRight, bottomLeft, bottomRight;
        SplitEight(row0, o, topLeft, topRight);
        SplitEight(row1, o, bottomLeft, bottomRight);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(topLeft, topRight), _mm256_or_si256(bottomLeft, bottomRight));
        if (_mm256_testz_si256(any, alphaMask)) {
            // Thirty-two transparent samples: eight key pixels.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), keys);
            continue;
        }
        // 16-bit lanes 255 - fx and fx of each column.
        const __m256i column = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
        const __m256i weightTop = Product16(column, rowTop), weightBottom = Product16(column, rowBot);
        __m256i top[4], bottom[4];
        PairedPlanes(topLeft, topRight, top);
        PairedPlanes(bottomLeft, bottomRight, bottom);
        const __m256i shownTop = _mm256_andnot_si256(_mm256_cmpeq_epi16(top[la], zero), weightTop);
        const __m256i shownBottom = _mm256_andnot_si256(_mm256_cmpeq_epi16(bottom[la], zero), weightBottom);
        // Both sums of a pixel below 2^16 in its 32-bit lane.
        const __m256i alpha = _mm256_and_si256(
            _mm256_madd_epi16(_mm256_add_epi16(Product16(top[la], weightTop), Product16(bottom[la], weightBottom)), ones),
            byte);
        const __m256i total = _mm256_madd_epi16(_mm256_add_epi16(shownTop, shownBottom), ones);
        const __m256 inverse = _mm256_div_ps(inflated, _mm256_cvtepi32_ps(total));
        const __m256i full = _mm256_cmpgt_epi32(alpha, _mm256_set1_epi32(248));
        __m256i pixels = _mm256_sll_epi32(_mm256_or_si256(alpha, _mm256_and_si256(full, byte)), shift[la]);
        for (int c = 0; c < 4; ++c) {
            if (c == la)
                continue;
            const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(top[c], shownTop), _mm256_madd_epi16(bottom[c], shownBottom));
            const __m256i average = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), inverse));
            pixels = _mm256_or_si256(pixels, _mm256_sll_epi32(average, shift[c]));
        }
        const __m256i hidden = _mm256_cmpgt_epi32(_mm256_add_epi32(threshold, _mm256_set1_epi32(1)), alpha);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(pixels, keys, hidden));
    }
}

#pragma GCC pop_options

}  // namespace

WideBilinearFn PickWideBilinear(int alphaLane)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2)
        return nullptr;
    return alphaLane == 0 ? Eights<0> : alphaLane == 1 ? Eights<1> : alphaLane == 2 ? Eights<2> : Eights<3>;
}

#else

WideBilinearFn PickWideBilinear(int) { return nullptr; }

#endif
