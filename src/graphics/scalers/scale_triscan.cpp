// Triscan: a pixel where a horizontal and a vertical colour edge cross gets
// its corners rounded toward the neighbours that agree; every other pixel is
// repeated. Colours are the same when their YUV distance is at most 100: the
// generic family measures with the difference tables, the SIMD family with
// the 5-bit table.
#include "graphics/scalers/scale_job.h"
#include "graphics/scalers/scale_pixel_ops.h"
#include "graphics/scalers/scaler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int kTriscanLimit = 100;

struct TableMeasure {
    static bool Differ(uint32_t a, uint32_t b, ScaleShifts s)
    {
        return a != b && Scale_TableDistance(a, b, s) > kTriscanLimit;
    }
};

#if defined(__SSE2__)
struct Yuv5Measure {
    static bool Differ(uint32_t a, uint32_t b, ScaleShifts s)
    {
        if (a == b)
            return false;
        __m128i ea = _mm_cvtsi32_si128(static_cast<int>(Scale_YuvOf(a, s)));
        __m128i eb = _mm_cvtsi32_si128(static_cast<int>(Scale_YuvOf(b, s)));
        return 2 * _mm_cvtsi128_si32(_mm_sad_epu8(ea, eb)) > kTriscanLimit;
    }
};
#endif

template <class M>
inline void Pixel(const ScaleJob& j, int x, int y, uint32_t p, uint32_t u, uint32_t d, uint32_t l, uint32_t r)
{
    const ScaleShifts s = j.shifts;
    if (u != d && l != r && M::Differ(u, d, s) && M::Differ(l, r, s)) {
        Scale_PutBlock(j, x, y, M::Differ(l, u, s) ? p : Scale_Avg2(u, l), M::Differ(r, u, s) ? p : Scale_Avg2(u, r),
                       M::Differ(l, d, s) ? p : Scale_Avg2(l, d), M::Differ(r, d, s) ? p : Scale_Avg2(r, d));
    } else {
        Scale_PutBlock(j, x, y, p, p, p, p);
    }
}

template <class M>
inline void ScalarPixel(const ScaleJob& j, const uint32_t* above, const uint32_t* row, const uint32_t* below, int x,
                        int y)
{
    uint32_t p = row[x];
    Pixel<M>(j, x, y, p, above[x], below[x], x > 0 ? row[x - 1] : p, x + 1 < j.w ? row[x + 1] : p);
}

}  // namespace

void Scale_Triscan_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    if (!Scale_BeginJob(src, dst, rect, 1, &j))
        return;
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* row = j.Row(y);
        const uint32_t* above = y > 0 ? j.Row(y - 1) : row;
        const uint32_t* below = y + 1 < j.h ? j.Row(y + 1) : row;
        for (int x = j.x0; x < j.x1; ++x)
            ScalarPixel<TableMeasure>(j, above, row, below, x, y);
    }
}

#if defined(__SSE2__)
void Scale_Triscan_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    if (!Scale_BeginJob(src, dst, rect, 1, &j))
        return;
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* row = j.Row(y);
        const uint32_t* above = y > 0 ? j.Row(y - 1) : row;
        const uint32_t* below = y + 1 < j.h ? j.Row(y + 1) : row;
        uint32_t* top = j.Out(0, y);
        uint32_t* bottom = top + j.dstPitch;
        int x = j.x0;
        if (x == 0 && x < j.x1)
            ScalarPixel<Yuv5Measure>(j, above, row, below, x++, y);
        // Four pixels at a time while L (x - 1) and R (x + 4) are inside; the
        // common case (U = D or L = R for all four) is one block write each.
        for (; x + 4 <= j.x1 && x + 4 < j.w; x += 4) {
            _mm_prefetch(reinterpret_cast<const char*>(below + x + 64), _MM_HINT_T0);
            __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
            __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x - 1));
            __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
            __m128i plain = _mm_or_si128(_mm_cmpeq_epi32(u, d), _mm_cmpeq_epi32(l, r));
            if (_mm_movemask_epi8(plain) == 0xFFFF) {
                __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                __m128i lo = _mm_unpacklo_epi32(p, p), hi = _mm_unpackhi_epi32(p, p);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x + 4), hi);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x + 4), hi);
            } else {
                for (int k = 0; k < 4; ++k)
                    ScalarPixel<Yuv5Measure>(j, above, row, below, x + k, y);
            }
        }
        for (; x < j.x1; ++x)
            ScalarPixel<Yuv5Measure>(j, above, row, below, x, y);
    }
}
#endif
