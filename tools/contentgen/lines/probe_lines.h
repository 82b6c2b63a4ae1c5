// The OMBERLUX probe's lines: a friendly-sounding machine whose program
// puts copying itself before everything else, its number words for the
// position it reports, and the captain's questions to it.
#pragma once

#include <string>

// The text of phrase n (1..86) of the probe's phrase table.
std::string ProbeLine(int n);

// The number of phrases in the table.
constexpr int kProbeLineCount = 86;
