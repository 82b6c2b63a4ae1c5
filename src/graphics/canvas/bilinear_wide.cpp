#include "graphics/canvas/bilinear_wide.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

namespace {

#pragma GCC push_options
#pragma GCC target("avx2")

// Lanes are kept in pairs: 16-bit lane 2i of each 128-bit half holds target
// pixel i of that half's eight and lane 2i + 1 the pixel eight further on,
// so two registers of eight 32-bit pixels turn into byte planes, and planes
// back into pixels, with masks and shifts alone.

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

// The four samples of eight blocks: top left, top right, bottom left, bottom
// right; each column offset is read once for both rows.
inline void BlocksEight(const uint8_t* row0, const uint8_t* row1, const int* x, __m256i s[4])
{
    ptrdiff_t o[8];
    for (int q = 0; q < 8; ++q)
        o[q] = x[q];
    SplitEight(row0, o, s[0], s[1]);
    SplitEight(row1, o, s[2], s[3]);
}

// The four byte planes of pixels a (first eight) and b (last eight).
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

// min(65535, 65536 / w) for w in 1..255 (anything for 0): with it the
// quotient n / w of n <= 255 * w is the high half of n times it, or one more.
// 65535.5 / w lies within 1 below 65536 / w, and the rounding of the float
// quotient cannot carry it past that integer.
inline __m256i Reciprocal16(__m256i w)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256 top = _mm256_set1_ps(65535.5f);
    const __m256i even = _mm256_cvttps_epi32(_mm256_div_ps(top, _mm256_cvtepi32_ps(_mm256_and_si256(w, low))));
    const __m256i odd = _mm256_cvttps_epi32(_mm256_div_ps(top, _mm256_cvtepi32_ps(_mm256_srli_epi32(w, 16))));
    return _mm256_or_si256(_mm256_and_si256(even, low), _mm256_slli_epi32(odd, 16));
}

inline __m256i Quotient16(__m256i n, __m256i w, __m256i r, __m256i wLess)
{
    const __m256i q = _mm256_mulhi_epu16(n, r);
    const __m256i rest = _mm256_sub_epi16(n, _mm256_mullo_epi16(q, w));
    return _mm256_sub_epi16(q, _mm256_cmpgt_epi16(rest, wLess));
}

template <int la, bool same>
void Sixteen(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* left, const uint32_t* right, int runs,
             const WideBilinearRow& e, uint32_t* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rowTop = _mm256_set1_epi16(short(255 - e.fy)), rowBot = _mm256_set1_epi16(short(e.fy));
    const __m256i threshold1 = _mm256_set1_epi16(short(e.threshold + 1));
    const __m256i keyLow = _mm256_set1_epi16(short(e.key & 0xFFFF)), keyHigh = _mm256_set1_epi16(short(e.key >> 16));
    const __m256i keys = _mm256_set1_epi32(int(e.key)), alphaMask = _mm256_set1_epi32(int(e.alphaMask));
    const __m256i byte = _mm256_set1_epi16(0xFF), one = _mm256_set1_epi16(1), mask = _mm256_set1_epi32(0xFFFF);
    const uint8_t* row1 = row0 + pitch;
    for (int run = 0; run < runs; ++run, x += 16, left += 16, right += 16, out += 16) {
        // Sample positions: 0 top left, 1 top right, 2 bottom left, 3 bottom
        // right; first: of the first eight pixels, last: of the last eight.
        __m256i first[4], last[4];
        BlocksEight(row0, row1, x, first);
        BlocksEight(row0, row1, x + 8, last);
        __m256i any = _mm256_or_si256(_mm256_or_si256(first[0], last[0]), _mm256_or_si256(first[1], last[1]));
        any = _mm256_or_si256(any, _mm256_or_si256(_mm256_or_si256(first[2], last[2]), _mm256_or_si256(first[3], last[3])));
        if (_mm256_testz_si256(any, alphaMask)) {
            // Thirty-two transparent samples: sixteen key pixels.
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), keys);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), keys);
            continue;
        }
        const __m256i colLeft = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left));
        const __m256i colRight = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right));
        const __m256i weight[4] = {Product16(colLeft, rowTop), Product16(colRight, rowTop), Product16(colLeft, rowBot),
                                   Product16(colRight, rowBot)};
        // Sums below 2^16: each weight sum is at most 255 and each channel
        // 255. Lane la of sum gathers the alpha products.
        __m256i total = zero, sum[4] = {zero, zero, zero, zero};
        for (int k = 0; k < 4; ++k) {
            __m256i plane[4];
            PairedPlanes(first[k], last[k], plane);
            const __m256i shown = _mm256_andnot_si256(_mm256_cmpeq_epi16(plane[la], zero), weight[k]);
            total = _mm256_add_epi16(total, shown);
            for (int c = 0; c < 4; ++c)
                sum[c] = _mm256_add_epi16(sum[c], c == la ? Product16(plane[c], weight[k])
                                                          : _mm256_mullo_epi16(plane[c], shown));
        }
        const __m256i alpha = _mm256_and_si256(sum[la], byte);
        const __m256i reciprocal = Reciprocal16(total);
        const __m256i totalLess = _mm256_sub_epi16(total, one);
        __m256i plane[4];
        for (int c = 0; c < 4; ++c)
            plane[c] = c == la ? _mm256_or_si256(alpha, _mm256_and_si256(_mm256_cmpgt_epi16(alpha, _mm256_set1_epi16(248)), byte))
                               : Quotient16(sum[c], total, reciprocal, totalLess);
        if constexpr (!same) {
            __m256i moved[4];
            moved[e.target[0]] = plane[e.source[0]];
            moved[e.target[1]] = plane[e.source[1]];
            moved[e.target[2]] = plane[e.source[2]];
            moved[e.target[3]] = plane[la];
            for (int c = 0; c < 4; ++c)
                plane[c] = moved[c];
        }
        const __m256i hidden = _mm256_cmpgt_epi16(threshold1, alpha);
        const __m256i low = _mm256_blendv_epi8(_mm256_or_si256(plane[0], _mm256_slli_epi16(plane[1], 8)), keyLow, hidden);
        const __m256i high = _mm256_blendv_epi8(_mm256_or_si256(plane[2], _mm256_slli_epi16(plane[3], 8)), keyHigh, hidden);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_or_si256(_mm256_and_si256(low, mask), _mm256_slli_epi32(high, 16)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8),
                            _mm256_or_si256(_mm256_srli_epi32(low, 16), _mm256_andnot_si256(mask, high)));
    }
}

#pragma GCC pop_options

template <bool same>
WideBilinearFn Pick(int la)
{
    return la == 0 ? Sixteen<0, same> : la == 1 ? Sixteen<1, same> : la == 2 ? Sixteen<2, same> : Sixteen<3, same>;
}

}  // namespace

WideBilinearFn PickWideBilinear(int alphaLane, bool same)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (!avx2 || alphaLane < 0 || alphaLane > 3)
        return nullptr;
    return same ? Pick<true>(alphaLane) : Pick<false>(alphaLane);
}

#else

WideBilinearFn PickWideBilinear(int, bool) { return nullptr; }

#endif
