// The OMBERLUX talk's lines: cheerful, curious cloud-dwellers of a red gas
// giant whose self-copying probes have gone wrong, and the captain's answers.
#pragma once

#include <string>

// The text of phrase n (1..114) of the OMBERLUX phrase table.
std::string OmberluxLine(int n);

// The number of phrases in the table.
constexpr int kOmberluxLineCount = 114;
