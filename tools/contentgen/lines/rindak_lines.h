// The RINDAK talk's lines: the last Rindak warrior guarding his people's
// star (and, once he has fallen, his brother), and the captain's answers.
// Some answers are joined at run time around the name of the Rindak
// captain: the phrase before the name ends in a blank and the one after it
// goes on from the name.
#pragma once

#include <string>

// The text of phrase n (1..91) of the RINDAK phrase table.
std::string RindakLine(int n);

// The number of phrases in the table.
constexpr int kRindakLineCount = 91;
