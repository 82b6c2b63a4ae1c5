#include "graphics/canvas/turn_spans.h"

static int64_t FloorDiv(int64_t n, int64_t d) { return n / d - ((n % d != 0) && ((n < 0) != (d < 0))); }

static CeilingTrack StartCeiling(int64_t n, int64_t s)
{
    const int64_t q = -FloorDiv(-n, s);
    return CeilingTrack{q, q * s - n};
}

AxisSpan StartAxisSpan(int64_t v, int64_t step, int64_t rowStep, int64_t lo, int64_t hi)
{
    AxisSpan a{v, step, rowStep, lo, hi, 0, {}, {}, {}};
    if (step > 0) {
        // v + x * step >= lo from x = ceil((lo - v) / step); past hi from
        // ceil((hi + 1 - v) / step). Both numerators lose rowStep per row.
        a.s = step;
        a.from = StartCeiling(lo - v, step);
        a.to = StartCeiling(hi + 1 - v, step);
        a.grow = StartCeiling(-rowStep, step);
    } else if (step < 0) {
        // v + x * step <= hi from x = ceil((v - hi) / -step); below lo from
        // ceil((v - lo + 1) / -step). Both numerators gain rowStep per row.
        a.s = -step;
        a.from = StartCeiling(v - hi, -step);
        a.to = StartCeiling(v - lo + 1, -step);
        a.grow = StartCeiling(rowStep, -step);
    }
    return a;
}
