// The GOSTRANE talk's lines: hissing zealots of the Hierarchy who worship
// pain, and the captain's answers to them (some spoken in the voice of
// their gods).
#pragma once

#include <string>

// The text of phrase n (1..109) of the GOSTRANE phrase table.
std::string GostraneLine(int n);

// The number of phrases in the table.
constexpr int kGostraneLineCount = 109;
