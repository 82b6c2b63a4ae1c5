#include "fixed_math.h"

#include <cmath>

namespace fixedmath {

namespace {

// sin(pi/2 * x) for x in 0..2^30 (scaled by 2^30): its Taylor series to the
// eleventh power, whose error is below 2^-23 on the quarter turn.
int64_t QuarterSine(int64_t x)
{
    if (x >= (int64_t(1) << 30))
        return int64_t(1) << 30;
    static constexpr int64_t kCoefficients[] = {3864, 172272, 5026995, 85569306, 693598668, 1686629713};
    const int64_t x2 = (x * x) >> 30;
    int64_t r = kCoefficients[0];
    for (int i = 1; i < 6; ++i)
        r = kCoefficients[i] - ((r * x2) >> 30);
    const int64_t s = (r * x) >> 30;
    return s > (int64_t(1) << 30) ? int64_t(1) << 30 : s;
}

}  // namespace

int64_t SinQ30(Turn t)
{
    const uint32_t quadrant = t >> 30;
    const int64_t within = int64_t(t & (kQuarterTurn - 1));
    switch (quadrant) {
    case 0: return QuarterSine(within);
    case 1: return QuarterSine(int64_t(kQuarterTurn) - within);
    case 2: return -QuarterSine(within);
    default: return -QuarterSine(int64_t(kQuarterTurn) - within);
    }
}

Turn TurnOfRadians(double radians)
{
    // 65536 / (2 pi): a sixteenth of a turn per 0.3927 radians.
    constexpr double kStepsPerRadian = 10430.378350470452;
    const long long steps = std::llround(radians * kStepsPerRadian);
    return Turn(uint64_t(steps) << 16);
}

uint32_t SemitoneRatioQ16(int semitones)
{
    static constexpr uint32_t kOctave[12] = {65536, 69433, 73562, 77936, 82570,  87480,
                                             92682, 98193, 104032, 110218, 116772, 123715};
    if (semitones < -48)
        semitones = -48;
    if (semitones > 48)
        semitones = 48;
    const int octave = (semitones + 48) / 12 - 4;
    const uint32_t step = kOctave[(semitones + 48) % 12];
    return octave >= 0 ? step << octave : step >> -octave;
}

}  // namespace fixedmath
