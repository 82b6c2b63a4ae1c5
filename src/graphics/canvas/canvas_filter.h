// The 2x2 filter of the bilinear and trilinear rescalers on one block of four
// samples: top left, top right, bottom left, bottom right. A sample is four
// byte lanes (red, green, blue and alpha in whatever lane order the caller
// keeps); a transparent or outside sample is 0, and every other sample has a
// non-zero alpha. fx and fy are the 8-bit fractions of the position.
//
// The weights are w00 = T[255 - fx][255 - fy], w10 = T[fx][255 - fy],
// w01 = T[255 - fx][fy], w11 = T[fx][fy] with T the product table; per lane
// the filter gives
//   sums():     (sum of T[c_k][w_k]) & 0xFF
//   averages(): (sum of c_k * w_k) / W, W the sum of the weights of the
//               non-zero samples (only asked for when W > 0).
// ScalarFilter is the plain form; Sse2Filter computes the same in one register.
#pragma once

#include <cstdint>

#include "graphics/pixels/product_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

inline int FilterLane(uint32_t word, int lane) { return int((word >> (8 * lane)) & 0xFF); }

struct ScalarFilter {
    uint32_t s[4];
    int w[4];

    ScalarFilter(const uint32_t samples[4], int fx, int fy)
        : s{samples[0], samples[1], samples[2], samples[3]},
          w{Product(255 - fx, 255 - fy), Product(fx, 255 - fy), Product(255 - fx, fy), Product(fx, fy)}
    {
    }

    bool empty() const { return (s[0] | s[1] | s[2] | s[3]) == 0; }

    uint32_t sums() const
    {
        uint32_t out = 0;
        for (int lane = 0; lane < 4; ++lane) {
            int sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += Product(FilterLane(s[k], lane), w[k]);
            out |= uint32_t(sum & 0xFF) << (8 * lane);
        }
        return out;
    }

    uint32_t averages() const
    {
        int total = 0;
        for (int k = 0; k < 4; ++k)
            total += s[k] ? w[k] : 0;
        uint32_t out = 0;
        for (int lane = 0; lane < 4; ++lane) {
            int sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += FilterLane(s[k], lane) * w[k];
            out |= uint32_t((sum / total) & 0xFF) << (8 * lane);
        }
        return out;
    }
};

#if defined(__SSE2__)

// The column part of the weights: 16-bit lanes 255 - fx, fx, repeated.
inline __m128i FilterColumn(int fx) { return _mm_set1_epi32((255 - fx) | fx << 16); }

struct Sse2Filter {
    __m128i v;         // the four samples
    __m128i top, bot;  // 16-bit lanes: s00 and s10 interleaved per channel; s01 and s11
    __m128i wt, wb;    // matching weights: w00, w10 repeated; w01, w11

    // rowTop, rowBot: all 16-bit lanes 255 - fy, and fy.
    Sse2Filter(__m128i samples, __m128i column, __m128i rowTop, __m128i rowBot) : v(samples)
    {
        const __m128i half = _mm_set1_epi16(128);
        wt = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(column, rowTop), half), 8);
        wb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(column, rowBot), half), 8);
        const __m128i left = _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 0, 2, 0));   // s00 s01
        const __m128i right = _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 3, 1));  // s10 s11
        const __m128i both = _mm_unpacklo_epi8(left, right);
        top = _mm_unpacklo_epi8(both, _mm_setzero_si128());
        bot = _mm_unpackhi_epi8(both, _mm_setzero_si128());
    }

    bool empty() const { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }

    static uint32_t Bytes(__m128i lanes32)
    {
        const __m128i words = _mm_packs_epi32(lanes32, lanes32);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }

    uint32_t sums() const
    {
        const __m128i half = _mm_set1_epi16(128);
        const __m128i pt = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, wt), half), 8);
        const __m128i pb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(bot, wb), half), 8);
        const __m128i sum = _mm_madd_epi16(_mm_add_epi16(pt, pb), _mm_set1_epi16(1));
        return Bytes(_mm_and_si128(sum, _mm_set1_epi32(0xFF)));
    }

    uint32_t averages() const
    {
        const __m128i sum = _mm_add_epi32(_mm_madd_epi16(top, wt), _mm_madd_epi16(bot, wb));
        // The weights in sample order, kept where the sample is not 0.
        const __m128i weights = _mm_unpacklo_epi16(_mm_unpacklo_epi32(wt, wb), _mm_setzero_si128());
        __m128i total = _mm_andnot_si128(_mm_cmpeq_epi32(v, _mm_setzero_si128()), weights);
        total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(2, 3, 0, 1)));
        total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(1, 0, 3, 2)));
        // Sums below 2^24 and totals below 1024: the correctly rounded
        // quotient truncates to the integer quotient.
        const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(sum), _mm_cvtepi32_ps(total));
        return Bytes(_mm_and_si128(_mm_cvttps_epi32(q), _mm_set1_epi32(0xFF)));
    }
};

#endif
