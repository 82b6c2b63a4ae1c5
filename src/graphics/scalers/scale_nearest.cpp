// Nearest: each source pixel into its 2x2 block. The rectangle is not grown.
#include "graphics/scalers/scale_job.h"
#include "graphics/scalers/scaler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Passes margin 0 because a block depends on its own source pixel alone, so no neighbouring block
// can change with it.
void Scale_Nearest_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    if (!Scale_BeginJob(src, dst, rect, 0, &j))
        return;
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* row = j.Row(y);
        for (int x = j.x0; x < j.x1; ++x) {
            uint32_t p = row[x];
            Scale_PutBlock(j, x, y, p, p, p, p);
        }
    }
}

#if defined(__SSE2__)
void Scale_Nearest_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    if (!Scale_BeginJob(src, dst, rect, 0, &j))
        return;
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* row = j.Row(y);
        // The pointer is for column 0, so the loop below adds 2 * x itself.
        uint32_t* top = j.Out(0, y);
        uint32_t* bottom = top + j.dstPitch;
        int x = j.x0;
        // Takes four source pixels a step; for x0 = 0 and x1 = 10 it covers 0 to 7 and leaves 8
        // and 9 to the scalar loop.
        for (; x + 4 <= j.x1; x += 4) {
            // Only a hint, 64 pixels ahead; an address past the row does not fault.
            _mm_prefetch(reinterpret_cast<const char*>(row + x + 64), _MM_HINT_T0);
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            // Pixels a b c d become a a b b in lo and c c d d in hi; both output rows get the same
            // pair.
            __m128i lo = _mm_unpacklo_epi32(v, v);
            __m128i hi = _mm_unpackhi_epi32(v, v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x + 4), hi);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x + 4), hi);
        }
        for (; x < j.x1; ++x) {
            uint32_t p = row[x];
            Scale_PutBlock(j, x, y, p, p, p, p);
        }
    }
}
#endif
