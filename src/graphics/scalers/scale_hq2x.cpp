// hq2x: each pixel is compared with its eight neighbours in YUV space; the
// pattern of differences selects, per output corner, a fixed blend of the
// pixel with one or two neighbours. Both families give the same pictures;
// the SIMD one forms the pattern with eight comparisons at once.
#include <array>
#include <utility>

#include "graphics/scalers/hq2x_rules.h"
#include "graphics/scalers/scale_job.h"
#include "graphics/scalers/scale_pixel_ops.h"
#include "graphics/scalers/scaler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Two table entries differ when the luma differs by more than 64, U by more
// than 18 or V by more than 12.
inline bool EntriesDiffer(uint32_t a, uint32_t b)
{
    // The shift binds tighter than the mask, so each lambda call isolates one byte; the signed
    // result lets the subtraction go below zero before its sign is dropped.
    auto field = [](uint32_t e, int shift) { return static_cast<int>(e >> shift & 0xFF); };
    auto absDiff = [&](int shift) {
        int d = field(a, shift) - field(b, shift);
        return d < 0 ? -d : d;
    };
    // The limits themselves still count as alike: luma 200 against 136 differs by 64 and passes,
    // while 200 against 135 makes the entries differ.
    return absDiff(16) > 64 || absDiff(8) > 18 || absDiff(0) > 12;
}

// A and B are neighbour numbers, counted row by row from 1 at the top left, with the pixel itself
// at 5. Each term is truncated per byte before the sum, and the terms are small enough that no
// byte carries into the next. With all inputs 0xFF, Mix31 gives 127 + 63 + 63 = 253, and Mix521
// gives 127 + 31 + 63 + 31 + 2 = 254.
template <HqBlend K, int A, int B>
inline uint32_t Mix(const uint32_t* w)
{
    const uint32_t c = w[5];
    if constexpr (K == HqBlend::Copy)
        return c;
    else if constexpr (K == HqBlend::Mix31)
        return Scale_Half(c) + Scale_Quarter(c) + Scale_Quarter(w[A]);
    else if constexpr (K == HqBlend::Mix211)
        return Scale_Half(c) + Scale_Quarter(w[A]) + Scale_Quarter(w[B]);
    else if constexpr (K == HqBlend::Mix521)
        return Scale_Half(c) + Scale_Eighth(c) + Scale_Quarter(w[A]) + Scale_Eighth(w[B]) + 0x02020202u;
    else if constexpr (K == HqBlend::Mix611)
        return Scale_Half(c) + Scale_Quarter(c) + Scale_Eighth(w[A]) + Scale_Eighth(w[B]) + 0x02020202u;
    else if constexpr (K == HqBlend::Mix233)
        return Scale_Quarter(c) + Scale_Quarter(w[A]) + Scale_Eighth(w[A]) + Scale_Quarter(w[B]) +
               Scale_Eighth(w[B]) + 0x02020202u;
    else
        return Scale_Half(c) + Scale_Quarter(c) + Scale_Eighth(c) + Scale_Sixteenth(w[A]) + Scale_Sixteenth(w[B]) +
               0x03030303u;
}

// One output for pattern P: w holds the pixels, e their table entries
// (index = neighbour number).
template <int P, int O>
inline uint32_t Output(const uint32_t* w, const uint32_t* e)
{
    // The rule is fixed at compile time, so an output needs at most one colour comparison at run
    // time. Slot 0 of w and e is never filled by Hq2x, so ca == 0 can stand for a rule with no
    // comparison, which takes the alike blend directly.
    constexpr HqRule r = Hq2x_Rule(static_cast<uint8_t>(P), O);
    if constexpr (r.ca == 0)
        return Mix<r.alike.kind, r.alike.a, r.alike.b>(w);
    else
        return EntriesDiffer(e[r.ca], e[r.cb]) ? Mix<r.differ.kind, r.differ.a, r.differ.b>(w)
                                               : Mix<r.alike.kind, r.alike.a, r.alike.b>(w);
}

template <int P>
void WriteBlock(const uint32_t* w, const uint32_t* e, uint32_t* out, int pitch)
{
    // The pitch counts pixels, not bytes, so out[pitch] is the pixel directly below out[0].
    out[0] = Output<P, HQ_TOP_LEFT>(w, e);
    out[1] = Output<P, HQ_TOP_RIGHT>(w, e);
    out[pitch] = Output<P, HQ_BOTTOM_LEFT>(w, e);
    out[pitch + 1] = Output<P, HQ_BOTTOM_RIGHT>(w, e);
}

using BlockWriter = void (*)(const uint32_t*, const uint32_t*, uint32_t*, int);

template <size_t... P>
constexpr std::array<BlockWriter, 256> MakeWriters(std::index_sequence<P...>)
{
    // Expanding the indices in order puts the writer for pattern P at position P, which lets Hq2x
    // use the pattern byte directly as the subscript.
    return {{&WriteBlock<static_cast<int>(P)>...}};
}

// One writer per pattern, each writing the four outputs directly.
constexpr std::array<BlockWriter, 256> kWriters = MakeWriters(std::make_index_sequence<256>{});

// Bit i is set when the neighbour kOrder[i] differs from the centre. If only neighbours 1 and 9
// differ, bits 0 and 7 give 0x81. PatternSse must keep this bit order, since both index the same
// writers.
inline uint8_t PatternC(const uint32_t* e)
{
    // The centre, 5, is left out, so neighbour 4 is bit 3 and neighbour 6 is bit 4.
    static constexpr int kOrder[8] = {1, 2, 3, 4, 6, 7, 8, 9};
    uint8_t p = 0;
    for (int i = 0; i < 8; ++i)
        if (e[kOrder[i]] != e[5] && EntriesDiffer(e[kOrder[i]], e[5]))
            p |= static_cast<uint8_t>(1u << i);
    return p;
}

#if defined(__SSE2__)
inline uint8_t PatternSse(const uint32_t* e)
{
    const __m128i centre = _mm_set1_epi32(static_cast<int>(e[5]));
    // The low 32 bits hold one limit per byte of a table entry. The top byte has limit 0, which
    // has no effect because table entries keep that byte 0.
    const __m128i limits = _mm_set1_epi32(static_cast<int>(Scale_MmxThresholds));
    const __m128i zero = _mm_setzero_si128();
    auto differs = [&](__m128i v) {
        // Unsigned saturation turns the negative one of the two differences into 0, so the OR is
        // the absolute difference of each byte.
        __m128i absDiff = _mm_or_si128(_mm_subs_epu8(v, centre), _mm_subs_epu8(centre, v));
        // A byte stays nonzero only when it exceeds its limit, the same strict test as in
        // EntriesDiffer. A lane that is zero throughout is therefore alike; the mask collects the
        // alike lanes and the XOR turns them into differing ones.
        __m128i over = _mm_subs_epu8(absDiff, limits);
        return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(over, zero))) ^ 0xF;
    };
    __m128i lo = _mm_setr_epi32(static_cast<int>(e[1]), static_cast<int>(e[2]), static_cast<int>(e[3]),
                                static_cast<int>(e[4]));
    __m128i hi = _mm_setr_epi32(static_cast<int>(e[6]), static_cast<int>(e[7]), static_cast<int>(e[8]),
                                static_cast<int>(e[9]));
    // Lanes 0 to 3 of lo are neighbours 1 to 4 and fill bits 0 to 3; those of hi are neighbours 6
    // to 9 and move up to bits 4 to 7.
    return static_cast<uint8_t>(differs(lo) | differs(hi) << 4);
}
#endif

// Slides a 3x3 window along each row, keeping pixels in w and their table entries in e, so a step
// looks up three new entries rather than nine. The pattern function is a template argument and is
// the only difference between the two entry points.
template <uint8_t (*Pattern)(const uint32_t*)>
void Hq2x(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    // The margin is 1 because a changed pixel also alters the blocks of its direct neighbours.
    if (!Scale_BeginJob(src, dst, rect, 1, &j))
        return;
    const ScaleShifts s = j.shifts;
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* mid = j.Row(y);
        const uint32_t* up = y > 0 ? j.Row(y - 1) : mid;
        const uint32_t* down = y + 1 < j.h ? j.Row(y + 1) : mid;
        uint32_t w[10], e[10];
        // Start with the columns left of and at x0; the right column comes
        // in at each step.
        int xl = j.x0 > 0 ? j.x0 - 1 : j.x0;
        // On the first column of the surface xl equals x0, so the left column repeats the middle
        // one, just as up and down repeat the row at the top and bottom.
        w[1] = up[xl], w[4] = mid[xl], w[7] = down[xl];
        w[2] = up[j.x0], w[5] = mid[j.x0], w[8] = down[j.x0];
        e[1] = Scale_YuvOf(w[1], s), e[4] = Scale_YuvOf(w[4], s), e[7] = Scale_YuvOf(w[7], s);
        e[2] = Scale_YuvOf(w[2], s), e[5] = Scale_YuvOf(w[5], s), e[8] = Scale_YuvOf(w[8], s);
        uint32_t* out = j.Out(j.x0, y);
        for (int x = j.x0; x < j.x1; ++x, out += 2) {
            // The test is against the surface width, not x1: a clipped area still sees the real
            // pixel to its right.
            if (x + 1 < j.w) {
                w[3] = up[x + 1], w[6] = mid[x + 1], w[9] = down[x + 1];
                e[3] = Scale_YuvOf(w[3], s), e[6] = Scale_YuvOf(w[6], s), e[9] = Scale_YuvOf(w[9], s);
            } else {
                w[3] = w[2], w[6] = w[5], w[9] = w[8];
                e[3] = e[2], e[6] = e[5], e[9] = e[8];
            }
            kWriters[Pattern(e)](w, e, out, j.dstPitch);
            // The left column must take the middle one before the middle takes the right; the
            // other order would lose the middle column.
            w[1] = w[2], w[4] = w[5], w[7] = w[8];
            w[2] = w[3], w[5] = w[6], w[8] = w[9];
            e[1] = e[2], e[4] = e[5], e[7] = e[8];
            e[2] = e[3], e[5] = e[6], e[8] = e[9];
        }
    }
}

}  // namespace

void Scale_Hq2x_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect) { Hq2x<PatternC>(src, dst, rect); }

#if defined(__SSE2__)
void Scale_Hq2x_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect) { Hq2x<PatternSse>(src, dst, rect); }
#endif
