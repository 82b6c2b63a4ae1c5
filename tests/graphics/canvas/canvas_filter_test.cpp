#include "graphics/canvas/canvas_filter.h"

#include <gtest/gtest.h>

#include "graphics/golden_support.h"

namespace canvas_filter_test {

namespace {

#if defined(__SSE2__)
// The SSE2 filter against the plain one at every pair of fractions, on
// random blocks with transparent samples and channels at their ends.
TEST(CanvasFilter, Sse2AgreesWithScalarEverywhere)
{
    golden::Rng rng(5);
    for (int fx = 0; fx < 256; ++fx)
        for (int fy = 0; fy < 256; ++fy) {
            uint32_t s[4];
            for (uint32_t& v : s) {
                const int pick = rng.below(6);
                v = pick == 0 ? 0u : (pick == 1 ? 0xFFFFFFFFu : rng.next() | 0x01000000u);
            }
            const ScalarFilter plain(s, fx, fy);
            const Sse2Filter fast(_mm_setr_epi32(int(s[0]), int(s[1]), int(s[2]), int(s[3])), FilterColumn(fx),
                                  _mm_set1_epi16(short(255 - fy)), _mm_set1_epi16(short(fy)));
            ASSERT_EQ(plain.sums(), fast.sums()) << fx << "," << fy;
            ASSERT_EQ(plain.empty(), fast.empty()) << fx << "," << fy;
            int total = 0;
            for (int k = 0; k < 4; ++k)
                total += s[k] ? plain.w[k] : 0;
            if (total > 0) {
                ASSERT_EQ(plain.averages(), fast.averages()) << fx << "," << fy;
            }
        }
}
#endif

// A block of one opaque colour averages to that colour at any position; the
// sums lose at most what the rounded weights lose.
TEST(CanvasFilter, OneColourBlockAveragesToItself)
{
    const uint32_t c = 0xFF102030u;
    const uint32_t s[4] = {c, c, c, c};
    for (int f : {0, 1, 100, 128, 255}) {
        const ScalarFilter plain(s, f, 255 - f);
        EXPECT_EQ(plain.averages(), c) << f;
    }
}

}  // namespace

}  // namespace canvas_filter_test
