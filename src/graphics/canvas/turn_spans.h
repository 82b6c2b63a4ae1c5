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
void AxisSpanRow(const AxisSpan& a, int count, int* from, int* to);

// On to the next row.
void NextAxisSpanRow(AxisSpan& a);
