// Bilinear: each 2x2 block is a 9:3:3:1 blend of the pixel A with its right
// (B), lower (C) and lower-right (D) neighbours. The generic family
// approximates the weights with per-channel halving; the SIMD family
// computes them exactly.
#include "graphics/scalers/scale_job.h"
#include "graphics/scalers/scale_pixel_ops.h"
#include "graphics/scalers/scaler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void Scale_Bilinear_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    if (!Scale_BeginJob(src, dst, rect, 1, &j))
        return;
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* row = j.Row(y);
        const uint32_t* below = y + 1 < j.h ? j.Row(y + 1) : row;  // last row: C, D are A, B
        for (int x = j.x0; x < j.x1; ++x) {
            uint32_t a = row[x], c = below[x];
            if (x + 1 >= j.w) {
                uint32_t o = Scale_Half(Scale_Half(a) + Scale_Half(c));
                uint32_t top = Scale_Half(a) + o, bottom = Scale_Half(c) + o;
                Scale_PutBlock(j, x, y, top, top, bottom, bottom);
                continue;
            }
            uint32_t b = row[x + 1], d = below[x + 1];
            uint32_t o = Scale_Half(Scale_Half(a) + Scale_Half(d));
            uint32_t t = Scale_Half(Scale_Half(c) + Scale_Half(b)) + 0x01010101u;
            uint32_t u = Scale_Half(t + o);
            uint32_t m = Scale_Half(t + u);
            uint32_t v = Scale_Half(o + u + 0x01010101u);
            Scale_PutBlock(j, x, y, Scale_Half(a) + m, Scale_Half(b) + v, Scale_Half(c) + v, Scale_Half(d) + m);
        }
    }
}

#if defined(__SSE2__)
// One channel-exact block, for the pixels the vector loop leaves.
static void ExactBlock(const ScaleJob& j, int x, int y, uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    uint32_t out[4] = {0, 0, 0, 0};
    for (int s = 0; s < 32; s += 8) {
        uint32_t A = a >> s & 0xFF, B = b >> s & 0xFF, C = c >> s & 0xFF, D = d >> s & 0xFF;
        out[0] |= ((9 * A + 3 * B + 3 * C + D) >> 4) << s;
        out[1] |= ((3 * A + 9 * B + C + 3 * D) >> 4) << s;
        out[2] |= ((3 * A + B + 9 * C + 3 * D) >> 4) << s;
        out[3] |= ((A + 3 * B + 3 * C + 9 * D) >> 4) << s;
    }
    Scale_PutBlock(j, x, y, out[0], out[1], out[2], out[3]);
}

// Two pixels' worth of 16-bit lanes: the four outputs of both blocks.
static inline void Blend2(__m128i a, __m128i b, __m128i c, __m128i d, __m128i* tl, __m128i* tr, __m128i* bl,
                          __m128i* br)
{
    __m128i sum = _mm_add_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, d));
    __m128i bc2 = _mm_slli_epi16(_mm_add_epi16(b, c), 1);
    __m128i ad2 = _mm_slli_epi16(_mm_add_epi16(a, d), 1);
    __m128i s1 = _mm_add_epi16(sum, bc2);  // 3B + 3C + A + D
    __m128i s2 = _mm_add_epi16(sum, ad2);  // 3A + 3D + B + C
    *tl = _mm_srli_epi16(_mm_add_epi16(s1, _mm_slli_epi16(a, 3)), 4);
    *br = _mm_srli_epi16(_mm_add_epi16(s1, _mm_slli_epi16(d, 3)), 4);
    *tr = _mm_srli_epi16(_mm_add_epi16(s2, _mm_slli_epi16(b, 3)), 4);
    *bl = _mm_srli_epi16(_mm_add_epi16(s2, _mm_slli_epi16(c, 3)), 4);
}

void Scale_Bilinear_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    if (!Scale_BeginJob(src, dst, rect, 1, &j))
        return;
    const __m128i zero = _mm_setzero_si128();
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* row = j.Row(y);
        const uint32_t* below = y + 1 < j.h ? j.Row(y + 1) : row;
        uint32_t* top = j.Out(0, y);
        uint32_t* bottom = top + j.dstPitch;
        int x = j.x0;
        // Four blocks at a time while x + 4 (the last B read) is inside.
        for (; x + 4 < j.w && x + 4 <= j.x1; x += 4) {
            // The source rows come from memory once per frame: fetch ahead.
            _mm_prefetch(reinterpret_cast<const char*>(row + x + 64), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(below + x + 64), _MM_HINT_T0);
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 1));
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x));
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + x + 1));
            __m128i tl0, tr0, bl0, br0, tl1, tr1, bl1, br1;
            Blend2(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero),
                   _mm_unpacklo_epi8(d, zero), &tl0, &tr0, &bl0, &br0);
            Blend2(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero),
                   _mm_unpackhi_epi8(d, zero), &tl1, &tr1, &bl1, &br1);
            __m128i tl = _mm_packus_epi16(tl0, tl1), tr = _mm_packus_epi16(tr0, tr1);
            __m128i bl = _mm_packus_epi16(bl0, bl1), br = _mm_packus_epi16(br0, br1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x), _mm_unpacklo_epi32(tl, tr));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(top + 2 * x + 4), _mm_unpackhi_epi32(tl, tr));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x), _mm_unpacklo_epi32(bl, br));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + 2 * x + 4), _mm_unpackhi_epi32(bl, br));
        }
        for (; x < j.x1; ++x) {
            uint32_t a = row[x], c = below[x];
            bool last = x + 1 >= j.w;  // last column: B is A, D is C
            ExactBlock(j, x, y, a, last ? a : row[x + 1], c, last ? c : below[x + 1]);
        }
    }
}
#endif
