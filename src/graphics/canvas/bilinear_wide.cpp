#include "graphics/canvas/bilinear_wide.h"

#include "graphics/pixels/cpu_avx2.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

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
    const __m256i byte = _mm256_set1_epi16(0xFF);
    const __m256i lo = _mm256_blend_epi16(a, _mm256_slli_epi32(b, 16), 0xAA);
    const __m256i hi = _mm256_blend_epi16(_mm256_srli_epi32(a, 16), b, 0xAA);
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

// n / w for n <= 255 * w, w <= 255: n times (1 + 2^-18) / w, truncated. The
// factor lies above 1 / w by far less than the 1 / w gap between a quotient
// that is not whole and the next integer, and the two float roundings cannot
// undo its margin.
constexpr float kInflated = 1.0f + 1.0f / 262144.0f;

// The filter of eight blocks: the alpha sums cut to 8 bits and the averages
// of the shown samples, by source byte lane (lane la unset), in 32-bit lanes.
struct EightFiltered {
    __m256i alpha;
    __m256i colour[4];
};

// The filter from the paired planes of the two source rows' samples, with
// the column weights (16-bit lanes 255 - fx and fx of each column).
template <int la>
inline void FilterPlanes(const __m256i top[4], const __m256i bottom[4], __m256i column, __m256i rowTop,
                         __m256i rowBottom, EightFiltered& f)
{
    const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi16(1);
    const __m256i weightTop = Product16(column, rowTop), weightBottom = Product16(column, rowBottom);
    const __m256i shownTop = _mm256_andnot_si256(_mm256_cmpeq_epi16(top[la], zero), weightTop);
    const __m256i shownBottom = _mm256_andnot_si256(_mm256_cmpeq_epi16(bottom[la], zero), weightBottom);
    // Both sums of a pixel below 2^16 in its 32-bit lane.
    f.alpha = _mm256_and_si256(
        _mm256_madd_epi16(_mm256_add_epi16(Product16(top[la], weightTop), Product16(bottom[la], weightBottom)), ones),
        _mm256_set1_epi32(0xFF));
    const __m256i total = _mm256_madd_epi16(_mm256_add_epi16(shownTop, shownBottom), ones);
    const __m256 inverse = _mm256_div_ps(_mm256_set1_ps(kInflated), _mm256_cvtepi32_ps(total));
    for (int c = 0; c < 4; ++c) {
        if (c == la)
            continue;
        const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(top[c], shownTop), _mm256_madd_epi16(bottom[c], shownBottom));
        f.colour[c] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(sum), inverse));
    }
}

// The filter of the eight blocks whose top left pixels are at x[0..8) of
// row0, with the column weights of columns[0..8) and the row weights
// rowTop, rowBottom (16-bit lanes 255 - fy, fy). False, with nothing set,
// when all thirty-two samples are transparent.
template <int la>
inline bool FilterEight(const uint8_t* row0, const uint8_t* row1, const int* x, const uint32_t* columns, __m256i rowTop,
                        __m256i rowBottom, __m256i alphaMask, EightFiltered& f)
{
    ptrdiff_t o[8];
    for (int q = 0; q < 8; ++q)
        o[q] = x[q];
    __m256i topLeft, topRight, bottomLeft, bottomRight;
    SplitEight(row0, o, topLeft, topRight);
    SplitEight(row1, o, bottomLeft, bottomRight);
    const __m256i any = _mm256_or_si256(_mm256_or_si256(topLeft, topRight), _mm256_or_si256(bottomLeft, bottomRight));
    if (_mm256_testz_si256(any, alphaMask))
        return false;
    __m256i top[4], bottom[4];
    PairedPlanes(topLeft, topRight, top);
    PairedPlanes(bottomLeft, bottomRight, bottom);
    FilterPlanes<la>(top, bottom, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns)), rowTop, rowBottom, f);
    return true;
}

// Eight target pixels from the alpha sums and colours (by source lane): the
// key where the alpha is at most the threshold, else the colours at the
// target's places and the alpha, 255 above 248.
template <int la>
inline __m256i ComposeEight(__m256i alpha, const __m256i colour[4], const __m128i* shift, __m256i threshold1,
                            __m256i keys)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i full = _mm256_cmpgt_epi32(alpha, _mm256_set1_epi32(248));
    const __m256i shown = _mm256_or_si256(alpha, _mm256_and_si256(full, byte));
    __m256i pixels;
    if (!shift) {
        // The target's lanes are the source's: the four channels packed to
        // bytes, then each pixel's four gathered.
        __m256i q[4];
        for (int c = 0; c < 4; ++c)
            q[c] = c == la ? shown : colour[c];
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packus_epi32(q[0], q[1]), _mm256_packus_epi32(q[2], q[3]));
        const __m256i gather = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5,
                                                9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        pixels = _mm256_shuffle_epi8(bytes, gather);
    } else {
        pixels = _mm256_sll_epi32(shown, shift[la]);
        for (int c = 0; c < 4; ++c)
            if (c != la)
                pixels = _mm256_or_si256(pixels, _mm256_sll_epi32(colour[c], shift[c]));
    }
    return _mm256_blendv_epi8(pixels, keys, _mm256_cmpgt_epi32(threshold1, alpha));
}

// By source byte lane: where the channel goes in the target. Null when
// every channel keeps its lane.
inline const __m128i* TargetShifts(const WideBilinearRow& e, __m128i shift[4])
{
    bool same = true;
    for (int c = 0; c < 4; ++c) {
        shift[e.source[c] & 3] = _mm_cvtsi32_si128(8 * e.target[c]);
        same = same && e.source[c] == e.target[c];
    }
    return same ? nullptr : shift;
}

template <int la>
void Eights(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* columns, int runs,
            const WideBilinearRow& e, uint32_t* out)
{
    const __m256i rowTop = _mm256_set1_epi16(short(255 - e.fy)), rowBottom = _mm256_set1_epi16(short(e.fy));
    const __m256i threshold1 = _mm256_set1_epi32(e.threshold + 1);
    const __m256i keys = _mm256_set1_epi32(int(e.key)), alphaMask = _mm256_set1_epi32(int(e.alphaMask));
    __m128i shifts[4];
    const __m128i* shift = TargetShifts(e, shifts);
    const uint8_t* row1 = row0 + pitch;
    for (int run = 0; run < runs; ++run, x += 8, columns += 8, out += 8) {
        EightFiltered f;
        // Thirty-two transparent samples: eight key pixels.
        const __m256i pixels = FilterEight<la>(row0, row1, x, columns, rowTop, rowBottom, alphaMask, f)
                                   ? ComposeEight<la>(f.alpha, f.colour, shift, threshold1, keys)
                                   : keys;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
    }
}

// Two target rows whose source rows follow each other: the second's top row
// is the first's bottom row, whose samples are read and split once.
template <int la>
void EightsTwoRows(const uint8_t* row0, ptrdiff_t pitch, const int* x, const uint32_t* columns, int runs,
                   const WideBilinearRow& first, const WideBilinearRow& second, uint32_t* out0, uint32_t* out1)
{
    const __m256i top0 = _mm256_set1_epi16(short(255 - first.fy)), bottom0 = _mm256_set1_epi16(short(first.fy));
    const __m256i top1 = _mm256_set1_epi16(short(255 - second.fy)), bottom1 = _mm256_set1_epi16(short(second.fy));
    const __m256i threshold1 = _mm256_set1_epi32(first.threshold + 1);
    const __m256i keys = _mm256_set1_epi32(int(first.key)), alphaMask = _mm256_set1_epi32(int(first.alphaMask));
    __m128i shifts[4];
    const __m128i* shift = TargetShifts(first, shifts);
    const uint8_t* row1 = row0 + pitch;
    const uint8_t* row2 = row1 + pitch;
    for (int run = 0; run < runs; ++run, x += 8, columns += 8, out0 += 8, out1 += 8) {
        ptrdiff_t o[8];
        for (int q = 0; q < 8; ++q)
            o[q] = x[q];
        __m256i left[3], right[3];
        SplitEight(row0, o, left[0], right[0]);
        SplitEight(row1, o, left[1], right[1]);
        SplitEight(row2, o, left[2], right[2]);
        const __m256i middle = _mm256_or_si256(left[1], right[1]);
        const bool any0 = !_mm256_testz_si256(_mm256_or_si256(middle, _mm256_or_si256(left[0], right[0])), alphaMask);
        const bool any1 = !_mm256_testz_si256(_mm256_or_si256(middle, _mm256_or_si256(left[2], right[2])), alphaMask);
        __m256i pixels0 = keys, pixels1 = keys;
        if (any0 || any1) {
            const __m256i column = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
            __m256i planes[3][4];
            PairedPlanes(left[1], right[1], planes[1]);
            EightFiltered f;
            if (any0) {
                PairedPlanes(left[0], right[0], planes[0]);
                FilterPlanes<la>(planes[0], planes[1], column, top0, bottom0, f);
                pixels0 = ComposeEight<la>(f.alpha, f.colour, shift, threshold1, keys);
            }
            if (any1) {
                PairedPlanes(left[2], right[2], planes[2]);
                FilterPlanes<la>(planes[1], planes[2], column, top1, bottom1, f);
                pixels1 = ComposeEight<la>(f.alpha, f.colour, shift, threshold1, keys);
            }
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out0), pixels0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out1), pixels1);
    }
}

template <int la>
void TrilinearEights(const WideSource& s, const WideSource& m, int runs, const WideTrilinearRow& e, uint32_t* out)
{
    const __m256i sTop = _mm256_set1_epi16(short(255 - s.fy)), sBottom = _mm256_set1_epi16(short(s.fy));
    const __m256i mTop = _mm256_set1_epi16(short(255 - m.fy)), mBottom = _mm256_set1_epi16(short(m.fy));
    const __m256i threshold1 = _mm256_set1_epi32(e.row.threshold + 1);
    const __m256i keys = _mm256_set1_epi32(int(e.row.key)), alphaMask = _mm256_set1_epi32(int(e.row.alphaMask));
    const __m256i t = _mm256_set1_epi32(e.t), zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(0xFF);
    __m128i shifts[4];
    const __m128i* shift = TargetShifts(e.row, shifts);
    const int* sx = s.x;
    const int* mx = m.x;
    const uint32_t* sColumns = s.columns;
    const uint32_t* mColumns = m.columns;
    for (int run = 0; run < runs; ++run, sx += 8, mx += 8, sColumns += 8, mColumns += 8, out += 8) {
        EightFiltered fs, fm;
        const bool anyS = FilterEight<la>(s.row0, s.row0 + s.pitch, sx, sColumns, sTop, sBottom, alphaMask, fs);
        const bool anyM = FilterEight<la>(m.row0, m.row0 + m.pitch, mx, mColumns, mTop, mBottom, alphaMask, fm);
        if (!anyS && !anyM) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), keys);
            continue;
        }
        if (!anyS) {
            fs.alpha = zero;
            for (int c = 0; c < 4; ++c)
                fs.colour[c] = zero;
        }
        if (!anyM) {
            fm.alpha = zero;
            for (int c = 0; c < 4; ++c)
                fm.colour[c] = zero;
        }
        // m + (((s - m) * t) >> 8), cut to 8 bits.
        auto mix = [&](__m256i a, __m256i b) {
            return _mm256_and_si256(
                _mm256_add_epi32(b, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(a, b), t), 8)), byte);
        };
        const __m256i alpha = mix(fs.alpha, fm.alpha);
        // Where one picture shows nothing the other's colour stands alone.
        const __m256i noS = _mm256_cmpeq_epi32(fs.alpha, zero), noM = _mm256_cmpeq_epi32(fm.alpha, zero);
        __m256i colour[4];
        for (int c = 0; c < 4; ++c) {
            if (c == la)
                continue;
            const __m256i mixed = _mm256_blendv_epi8(mix(fs.colour[c], fm.colour[c]), fm.colour[c], noS);
            colour[c] = _mm256_blendv_epi8(mixed, fs.colour[c], noM);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), ComposeEight<la>(alpha, colour, shift, threshold1, keys));
    }
}

#pragma GCC pop_options

}  // namespace

WideBilinearFn PickWideBilinear(int alphaLane)
{
    if (!CpuHasAvx2())
        return nullptr;
    return alphaLane == 0 ? Eights<0> : alphaLane == 1 ? Eights<1> : alphaLane == 2 ? Eights<2> : Eights<3>;
}

WideBilinearTwoFn PickWideBilinearTwoRows(int alphaLane)
{
    if (!CpuHasAvx2())
        return nullptr;
    return alphaLane == 0   ? EightsTwoRows<0>
           : alphaLane == 1 ? EightsTwoRows<1>
           : alphaLane == 2 ? EightsTwoRows<2>
                            : EightsTwoRows<3>;
}

WideTrilinearFn PickWideTrilinear(int alphaLane)
{
    if (!CpuHasAvx2())
        return nullptr;
    return alphaLane == 0   ? TrilinearEights<0>
           : alphaLane == 1 ? TrilinearEights<1>
           : alphaLane == 2 ? TrilinearEights<2>
                            : TrilinearEights<3>;
}

#else

WideBilinearFn PickWideBilinear(int) { return nullptr; }
WideBilinearTwoFn PickWideBilinearTwoRows(int) { return nullptr; }
WideTrilinearFn PickWideTrilinear(int) { return nullptr; }

#endif
