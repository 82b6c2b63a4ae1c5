// The binary table file the engine reads colour tables and translation
// tables from: a marker word, the number of entries, a word of flags, each
// entry's length, then the entries one after another; every word big-endian.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> BinaryTableFile(const std::vector<std::vector<uint8_t>>& entries);
