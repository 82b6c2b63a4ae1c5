// The pixels of each target row of a turn whose source positions lie in a
// range. Along a row the 16.16 position is v + x * step; from one row to the
// next v moves by a fixed amount, so each end of the span is followed from
// row to row by whole-number steps, with no division per row.
#pragma once

#include <cstdint>

// The end x = ceil(n / s) (s > 0) while n grows by a fixed amount per row,
// kept as q * s - n = slack with 0 <= slack < s.
struct CeilingTrack {
    int64_t q, slack;
};

// One axis of a turn (the source's x or y) with the range lo..hi.
struct AxisSpan {
    int64_t v, step, rowStep, lo, hi;
    // For step != 0: the first x in range and the first one past it.
    int64_t s;
    CeilingTrack from, to, grow;
};

// The axis at row 0: positions v + x * step, v moving by rowStep per row.
AxisSpan StartAxisSpan(int64_t v, int64_t step, int64_t rowStep, int64_t lo, int64_t hi);

// This row's pixels x in range, [*from, *to) within 0..count (empty when
// *from >= *to).
inline void AxisSpanRow(const AxisSpan& a, int count, int* from, int* to)
{
    auto clamp = [count](int64_t x) { return int(x < 0 ? 0 : x > count ? count : x); };
    if (a.step == 0) {
        *from = 0;
        *to = a.lo <= a.v && a.v <= a.hi ? count : 0;
        return;
    }
    *from = clamp(a.from.q);
    *to = clamp(a.to.q);
}

// (q + by.q) * s - (n + growth) = slack + by.slack, below 2s.
inline void GrowCeiling(CeilingTrack& c, const CeilingTrack& by, int64_t s)
{
    c.q += by.q;
    c.slack += by.slack;
    const bool over = c.slack >= s;
    c.q -= over;
    c.slack -= over ? s : 0;
}

// On to the next row.
inline void NextAxisSpanRow(AxisSpan& a)
{
    a.v += a.rowStep;
    if (a.step == 0)
        return;
    GrowCeiling(a.from, a.grow, a.s);
    GrowCeiling(a.to, a.grow, a.s);
}
