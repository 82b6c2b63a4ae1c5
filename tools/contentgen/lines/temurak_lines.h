// The TEMU-RAK talk's lines: a cold, ritual people sworn to cleanse the
// stars of every other mind, and the captain's answers to them.
#pragma once

#include <string>

// The text of phrase n (1..76) of the TEMU-RAK phrase table.
std::string TemurakLine(int n);

// The number of phrases in the table.
constexpr int kTemurakLineCount = 76;
