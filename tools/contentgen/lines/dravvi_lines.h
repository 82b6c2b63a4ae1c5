// The DRAVVI talk's lines: a gentle, dreaming people who are born again
// after each death, and the captain's answers to them.
#pragma once

#include <string>

// The text of phrase n (1..180) of the DRAVVI phrase table.
std::string DravviLine(int n);

// The number of phrases in the table.
constexpr int kDravviLineCount = 180;
