// Biadv: the distance-based relative of biadapt. The top-left corner of each
// block is the pixel; the other three become the pixel, a neighbour or an
// average, by a fixed decision procedure over the 4x4 neighbourhood that
// asks which neighbours continue the colour of the pixel or of its
// neighbours. The generic and SIMD families differ only in their measures.
#include <algorithm>

#include "graphics/scalers/scale_job.h"
#include "graphics/scalers/scale_pixel_ops.h"
#include "graphics/scalers/scaler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Doubles a region of a surface, one 2x2 block per source pixel. Biadv gathers the sixteen pixels
// around each source pixel, Decide picks the four output colours, and Scale_PutBlock stores them.
// Decide settles the bottom-left corner first, then the top-right, and the bottom-right last,
// because the way the first two were settled steers the last through F. Nothing is carried from
// one pixel to the next, so a block depends only on the source pixels around it.
constexpr int kMatchLimit = 8000;  // squared RGB distance
// Limits for Below, which is strict. SimdMeasures doubles its sum before comparing, so there a sum
// of up to 15 is near, 35 is like and 65 is akin (2 * 15 = 30 < 31, but 2 * 16 = 32 is not).
constexpr int kNearLimit = 31, kLikeLimit = 71, kAkinLimit = 131;

// Returns a signed int so that callers can subtract two channels and get a negative difference
// without wrapping.
inline int Channel(uint32_t p, int shift) { return static_cast<int>(p >> shift & 0xFF); }

struct TableMeasures {
    ScaleShifts s;
    bool Match(uint32_t a, uint32_t b) const
    {
        if (a == b)
            return true;
        int dr = Channel(a, s.r) - Channel(b, s.r), dg = Channel(a, s.g) - Channel(b, s.g),
            db = Channel(a, s.b) - Channel(b, s.b);
        // The bound is inclusive: two colours that differ in one channel only match up to a
        // difference of 89 (7921) and no longer at 90 (8100).
        return dr * dr + dg * dg + db * db <= kMatchLimit;
    }
    bool Below(uint32_t a, uint32_t b, int limit) const
    {
        return a == b || Scale_TableDistanceBelow(a, b, s, limit);
    }
    int Luma(uint32_t p) const
    {
        return Scale_LumaTable[0][Channel(p, s.r)] + Scale_LumaTable[1][Channel(p, s.g)] +
               Scale_LumaTable[2][Channel(p, s.b)];
    }
};

#if defined(__SSE2__)
// Must offer the same three calls as TableMeasures, since Decide is compiled against either. Match
// here also counts the byte outside the three colour channels, which TableMeasures ignores, so the
// two can disagree on a borderline pair.
struct SimdMeasures {
    ScaleShifts s;
    bool Match(uint32_t a, uint32_t b) const
    {
        if (a == b)
            return true;
        // Squared distance over all four bytes: one multiply-add of the
        // widened differences.
        const __m128i zero = _mm_setzero_si128();
        __m128i va = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero);
        __m128i vb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b)), zero);
        __m128i d = _mm_sub_epi16(va, vb);
        // Squares the 16-bit differences and adds them in pairs, which leaves two 32-bit sums in
        // the low half; the next line adds the second to the first. The largest total, 4 * 255 *
        // 255 = 260100, fits an int easily.
        __m128i sq = _mm_madd_epi16(d, d);
        int sum = _mm_cvtsi128_si32(sq) + _mm_cvtsi128_si32(_mm_srli_si128(sq, 4));
        return sum <= kMatchLimit;
    }
    bool Below(uint32_t a, uint32_t b, int limit) const
    {
        if (a == b)
            return true;
        __m128i ea = _mm_cvtsi32_si128(static_cast<int>(Scale_YuvOf(a, s)));
        __m128i eb = _mm_cvtsi32_si128(static_cast<int>(Scale_YuvOf(b, s)));
        // The sum of absolute differences runs over the bytes of the two converted words; the
        // upper bytes are zero in both registers and add nothing.
        return 2 * _mm_cvtsi128_si32(_mm_sad_epu8(ea, eb)) < limit;
    }
    int Luma(uint32_t p) const
    {
        // The weights add up to 32767, so a shift by 14 gives about twice the usual range: white
        // yields 509, not 255. That is harmless as long as the result is only compared with
        // another Luma.
        return (9794 * Channel(p, s.r) + 19224 * Channel(p, s.g) + 3749 * Channel(p, s.b)) >> 14;
    }
};
#endif

// The 4x4 neighbourhood of P, clamped to the surface.
struct Hood {
    // Listed row by row from the upper left, the order in which Biadv fills it by position; moving
    // a member means moving its initialiser too.
    uint32_t UL, U, UR, URR, L, P, R, RR, DL, D, DR, DRR, DDL, DD, DDR, DDRR;
};

struct Outputs {
    uint32_t tl, tr, bl, br;
};

// The decision procedure for one pixel. Labels L1-L18 decide the
// bottom-left corner, T1-T20 the top-right one; the bottom-right corner ends
// in the vote (where two diagonals cross) or the chain.
template <class M>
Outputs Decide(const Hood& n, bool lastRow, bool lastCol, const M& m)
{
    const uint32_t P = n.P, U = n.U, UL = n.UL, UR = n.UR, URR = n.URR, L = n.L, R = n.R, RR = n.RR, DL = n.DL,
                   D = n.D, DR = n.DR, DRR = n.DRR, DDL = n.DDL, DD = n.DD, DDR = n.DDR, DDRR = n.DDRR;
    const uint32_t u = lastRow ? P : D;  // the lower colour
    // These lambdas are the tolerant tests; a plain == in the procedure compares whole 32-bit
    // pixels. All of these locals are declared before the first label because a goto may not jump
    // over an initialised variable.
    auto match = [&](uint32_t a, uint32_t b) { return m.Match(a, b); };
    auto clash = [&](uint32_t a, uint32_t b) { return !m.Match(a, b); };
    auto nearC = [&](uint32_t a, uint32_t b) { return m.Below(a, b, kNearLimit); };
    auto likeC = [&](uint32_t a, uint32_t b) { return m.Below(a, b, kLikeLimit); };
    auto akin = [&](uint32_t a, uint32_t b) { return m.Below(a, b, kAkinLimit); };

    // Only the top-left corner is final here. Every path has to set the other three before it
    // returns, or a zero pixel is drawn.
    Outputs o{P, 0, 0, 0};
    bool trOpen = true;
    // Records how P relates to its neighbours. 1 means the lower colour u equals P or is near it,
    // 2 means R does, and 0 means neither, in which case Chain skips its second test.
    int F = 0;
    // Scratch colour for a single comparison. The T labels set it again before T10 reads it, so a
    // value left by the L labels has no effect there.
    uint32_t w = 0;
    bool chainSecondOnly = false;

    if (!lastRow && D == P) {
        o.bl = P;
        if (lastCol) {
            o.tr = o.br = P;
            return o;
        }
        if (R == P) {
            o.tr = P;
            o.br = DR == P ? P : Scale_Avg2(u, R);
            return o;
        }
        F = 1;
        goto T1;
    }
    if (lastRow) {
        o.bl = P;
        if (lastCol || R == P) {
            o.tr = o.br = P;
            return o;
        }
        F = 1;
        goto T1;
    }
    // P is not in the last row and D differs.
    if (R == P) {  // in the last column R is P
        // The top-right corner is settled, so the L labels must go straight on to the bottom-right
        // instead of entering T1, which relies on R differing from P.
        o.tr = P;
        trOpen = false;
    }

    // Bottom-left.
    if (nearC(P, D)) {
        o.bl = Scale_Avg2(P, D);
        if (trOpen) {
            F = 1;
            goto T1;
        }
        o.br = Scale_Avg2(D, R);
        return o;
    }
    F = 0;
    if (L == P)
        goto L2;
    if (R == P && DL == P && URR == P) {
        if (clash(P, L) && clash(P, U) && clash(P, UR)) {
            o.bl = P;
            goto L18;
        }
        goto L6;
    }
    goto L8;
L2:
    if (DR != P) {
        if (R == P && DL == R)
            goto L5;
        if (R == P)
            goto L8;
        goto L9;
    }
    if (DRR != P) {
        if (R == P && DL == R)
            goto L5;
        goto L8;
    }
    if (match(P, UL) || match(P, U))
        goto L3;
    if (R == P) {
        if (DL == P)
            goto L5;
        goto L4;
    }
    if (match(P, R) || match(P, RR))
        goto L3;
    goto L7;
L3:
    if (DL == DR) {
        if (DR == R)
            goto L5;
        w = DDRR;
        if (L == u && w == u)
            goto L10;
        goto L9;
    }
    goto L4;
L4:
    if (match(P, DL) || match(P, DDR)) {
        w = DDRR;
        if (L == u && w == u)
            goto L10;
        goto L9;
    }
    w = L;
    if (DR != DDRR) {
        if (match(P, DDRR))
            goto L9;
        goto L7;
    }
    if (w == u)
        goto L10;
    goto L9;
L5:
    if (URR == P)
        goto L6;
    goto L8;
L6:
    if (match(P, DDL) || match(P, DR) || match(P, RR))
        goto L8;
    o.bl = P;
    if (trOpen)
        goto T1;
    F = 2;
    goto Chain;
L7:
    o.bl = P;
    if (trOpen)
        goto T1;
    if (u == R)
        goto Vote;
    F = 2;
    goto Chain;
L8:
    if (L == u && L == DR && u == DDRR)
        goto L10;
    goto L9;
L9:
    if (u == R)
        goto L11;
    goto L16;
// Entered only with L == u, so the lower colour already continues to the left of P. The tests up
// to L15 ask how far it runs on: L17, which gives the corner the pure lower colour, is reached
// only after matches with pixels further along have failed, as for a thin line. Otherwise L16
// averages.
L10:
    if (match(u, UL)) {
        if (DL != u)
            goto L12;
        if (u != R)
            goto L16;
        goto L14;
    }
    if (u == R) {
        if (u == DL)
            goto L14;
        if (match(u, DL))
            goto L16;
        if (u != DD)
            goto L13;
        goto L11;
    }
    if (match(u, R) || match(u, DRR)) {
        if (u != DL)
            goto L12;
        goto L16;
    }
    goto L17;
L11:
    if (u == DL && RR == u) {
        if (match(u, L) || match(u, UR) || match(u, URR))
            goto L15;
        goto L17;
    }
    goto L16;
L12:
    if (clash(u, DL) && DD != u)
        goto L13;
    goto L9;
L13:
    if (clash(u, DD) && clash(u, DDR))
        goto L17;
    goto L9;
L14:
    if (u == RR)
        goto L15;
    goto L16;
L15:
    if (clash(u, DDL) && clash(u, DD) && clash(u, DR) && clash(u, DRR))
        goto L17;
    goto L16;
L16:
    o.bl = Scale_Avg2(u, P);
    goto L18;
L17:
    o.bl = u;
    goto L18;
L18:
    if (trOpen)
        goto T1;
    if (P == DR && u == R)
        goto Vote;
    F = 2;
    goto Chain;

    // Top-right (R differs from P).
T1:
    trOpen = false;
    if (nearC(P, R)) {
        o.tr = Scale_Avg2(R, P);
        if (P == DR && u == R)
            goto Vote;
        // With u and R both close to P the corner needs no further tests; a plain average of the
        // two is enough.
        if (F == 1) {
            o.br = Scale_Avg2(u, R);
            return o;
        }
        F = 2;
        goto Chain;
    }
    // T2
    if (P != UR || P != u || DDL != P)
        goto T3;
    if (P == U) {
        if (P == URR)
            goto T5;
        goto T9;
    }
    if (match(P, U) || match(P, L) || match(P, DL)) {
        if (u != URR)
            goto T9;
        goto T4;
    }
    o.tr = P;
    if (P == DR)
        goto T13;
    goto Chain;
T3:
    if (P != U)
        goto T4;
    goto T5;
T4:
    w = u;
    if (UR == R)
        goto T10;
    goto T14;
T5:
    if (P != DR)
        goto T4;
    goto T6;
T6:
    if (P != DDR)
        goto T4;
    if (clash(P, UL) && clash(P, L)) {
        if (P != u) {
            if (match(P, u) || match(P, DD))
                goto T7;
            o.tr = P;
            goto T13;
        }
        if (P != UR)
            goto T8;
        if (P != R)
            goto T16;
        goto T11;
    }
    goto T7;
T7:
    if (P != UR)
        goto T8;
    w = u;
    if (P == R)
        goto T10;
    goto T16;
T8:
    if (clash(P, UR) && clash(P, DRR) && clash(P, DDRR)) {
        o.tr = P;
        goto T13;
    }
    goto T4;
T9:
    if (match(P, URR))
        goto T3;
    w = UR;
    if (u == DR) {
        if (u == U)
            goto T6;
        goto T10;
    }
    if (clash(P, DR) && clash(P, DD) && DD != u) {
        o.tr = u;
        goto Chain;
    }
    goto T10;
// Going on to T11 implies u == R. From T4 w is u, and from T9 it is UR, which equals P there and
// so cannot equal R. T17 and T18 depend on this when they jump to Vote after testing only P == DR.
T10:
    if (w == R)
        goto T11;
    goto T14;
T11:
    if (DD != R)
        goto T14;
    if (U == R) {
        if (match(R, URR))
            goto T15;
        goto T12;
    }
    if (match(R, U) || match(R, DL) || match(R, DDL)) {
        if (URR != R) {
            if (match(R, URR))
                goto T16;
            goto T12;
        }
        goto T17;
    }
    goto T18;
T12:
    if (match(R, RR))
        goto T14;
    if (DR != R) {
        if (clash(R, DR) && clash(R, DDR))
            goto T18;
        goto T17;
    }
    if (U != DR)
        goto T17;
    goto T19;
// Expects P == DR to be established by the jump that leads here; it tests only the other diagonal
// before the vote.
T13:
    if (u != R)
        goto Chain;
    goto Vote;
T14:
    if (U == R)
        goto T15;
    goto T16;
T15:
    if (DR != R)
        goto T16;
    goto T19;
T16:
    o.tr = Scale_Avg2(R, P);
    goto T20;
T17:
    o.tr = Scale_Avg2(P, R);
    if (P != DR)
        goto Chain;
    goto Vote;
T18:
    o.tr = R;
    if (P == DR)
        goto Vote;
    chainSecondOnly = true;
    goto Chain;
T19:
    if (R != DDRR)
        goto T16;
    if (clash(R, UL) && clash(R, u) && clash(R, DDR)) {
        o.tr = R;
        goto Chain;
    }
    if (match(R, UR) || match(R, RR) || match(R, DRR))
        goto T16;
    o.tr = R;
    goto T20;
T20:
    if (P != DR)
        goto Chain;
    goto T13;

Vote: {
    // Two diagonals cross (P = DR, u = R): the ring pixels vote, and the
    // colour fewer of them continue gets the corner.
    const uint32_t ring[8] = {U, UR, RR, DRR, DDR, DD, DL, L};
    // Each colour starts with the two block pixels of its own diagonal. A ring pixel close to both
    // counts for P, which is tested first. With five ring pixels for P and two for u the count is
    // 7 to 4, and the corner becomes u, which keeps the rarer line unbroken.
    int pCount = 2, uCount = 2;
    for (uint32_t X : ring) {
        if (X == P || likeC(X, P))
            ++pCount;
        else if (X == u || likeC(X, u))
            ++uCount;
    }
    if (uCount < pCount)
        o.br = u;
    else if (pCount < uCount)
        o.br = P;
    else
        o.br = Scale_Avg2(u, P);
    return o;
}

// The order of the tests sets the priority: first a colour shared by R, D and DR, then P
// continuing into DR, then the looser akin tests. If both diagonals are akin, the one whose upper
// pixel is darker wins, and a tie goes to u and R. If neither is, all four pixels are averaged.
Chain:
    if ((chainSecondOnly || u == R || nearC(R, u)) && (DR == R || nearC(R, DR)))
        o.br = Scale_Avg2(u, R);
    else if (F != 0 && (P == DR || nearC(P, DR)))
        o.br = Scale_Avg2(DR, P);
    else if (P == DR || akin(P, DR)) {
        if (u == R || akin(R, u))
            o.br = m.Luma(P) <= m.Luma(R) ? Scale_Avg2(u, R) : Scale_Avg2(DR, P);
        else
            o.br = Scale_Avg2(DR, P);
    } else if (u != R && !akin(R, u))
        o.br = Scale_Avg4(P, u, R, DR);
    else
        o.br = Scale_Avg2(u, R);
    return o;
}

template <class M>
void Biadv(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect)
{
    ScaleJob j;
    // On false nothing has been written by this function and j must not be used.
    if (!Scale_BeginJob(src, dst, rect, 2, &j))
        return;
    // Aggregate initialisation: a measures type needs the shifts as its first member and no
    // constructor of its own.
    const M m{j.shifts};
    for (int y = j.y0; y < j.y1; ++y) {
        const uint32_t* rows[4];
        for (int k = 0; k < 4; ++k)
            rows[k] = j.Row(std::clamp(y - 1 + k, 0, j.h - 1));
        for (int x = j.x0; x < j.x1; ++x) {
            int c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = std::clamp(x - 1 + k, 0, j.w - 1);
            const Hood n{rows[0][c[0]], rows[0][c[1]], rows[0][c[2]], rows[0][c[3]],
                         rows[1][c[0]], rows[1][c[1]], rows[1][c[2]], rows[1][c[3]],
                         rows[2][c[0]], rows[2][c[1]], rows[2][c[2]], rows[2][c[3]],
                         rows[3][c[0]], rows[3][c[1]], rows[3][c[2]], rows[3][c[3]]};
            Outputs o = Decide(n, y + 1 >= j.h, x + 1 >= j.w, m);
            Scale_PutBlock(j, x, y, o.tl, o.tr, o.bl, o.br);
        }
    }
}

}  // namespace

void Scale_Biadv_C(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect) { Biadv<TableMeasures>(src, dst, rect); }

#if defined(__SSE2__)
void Scale_Biadv_SSE(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* rect) { Biadv<SimdMeasures>(src, dst, rect); }
#endif
