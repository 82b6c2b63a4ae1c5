// The words of the robot voice that speaks the seeded star map's names and
// numbers: the digits, the decimal point and the separator of two
// coordinates, the star colours (twice), the name prefixes (the ranks of
// the stars in their constellations) and the constellation names.
#pragma once

#include <string>

// The word of robot phrase n (1..295): 1-10 the digits 0-9, 11 the point,
// 12 the separator, 13-18 and 19-24 the colours red, orange, yellow, green,
// blue, white, 25 + p the name prefix p (25: a star without one), 40 + c
// the name of constellation c (the star map's cluster name c; "Unknown"
// where the map has none).
std::string RobotWord(int n);

// The number of phrases in the table: 40 and the 256 constellation names.
constexpr int kRobotWordCount = 40 + 255;
