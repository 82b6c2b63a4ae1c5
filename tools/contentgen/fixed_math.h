// Integer trigonometry and pitch for the generated content. The content
// package must come out byte for byte the same from every compiler, flag set
// and C library (its pictures are collision masks in netplay battles), so
// angles are fractions of a turn in 32 bits and sines are evaluated in
// integer arithmetic, never through the C library.
#pragma once

#include <cstdint>

namespace fixedmath {

// One whole turn is 2^32; a quarter turn is 2^30.
using Turn = uint32_t;
constexpr Turn kQuarterTurn = 1u << 30;

// The sine and cosine of a turn, scaled by 2^30 (exactly 0 and +-2^30 on
// the axes; cos is sin a quarter turn later).
int64_t SinQ30(Turn t);
inline int64_t CosQ30(Turn t) { return SinQ30(t + kQuarterTurn); }

// A fraction of a turn: num / den of a whole turn.
constexpr Turn TurnOf(int64_t num, int64_t den)
{
    return Turn(uint64_t(((num % den + den) % den) << 32) / uint64_t(den));
}

// An angle in radians as a turn, snapped to 1/65536 of a turn. The one
// multiplication and the rounding are exact IEEE operations, so the same
// angle gives the same turn everywhere.
Turn TurnOfRadians(double radians);

// The frequency ratio 2^(semitones / 12) scaled by 2^16, for -48..48
// semitones, from a table of the twelve steps of an octave.
uint32_t SemitoneRatioQ16(int semitones);

}  // namespace fixedmath
