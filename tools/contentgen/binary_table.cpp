/*
 * Writes entries through one big-endian word writer in two passes, lengths first and bytes second,
 * so an empty entry still keeps its length word.
 */
#include "binary_table.h"

namespace {

void PutBigEndian(std::vector<uint8_t>* out, uint32_t v)
{
    // Top byte goes first.
    for (int s = 24; s >= 0; s -= 8)
        out->push_back(uint8_t(v >> s));
}

}  // namespace

std::vector<uint8_t> BinaryTableFile(const std::vector<std::vector<uint8_t>>& entries)
{
    std::vector<uint8_t> file;
    PutBigEndian(&file, 0xFFFFFFFF);
    PutBigEndian(&file, uint32_t(entries.size()));
    PutBigEndian(&file, 0);
    for (const auto& e : entries)
        PutBigEndian(&file, uint32_t(e.size()));
    for (const auto& e : entries)
        file.insert(file.end(), e.begin(), e.end());
    return file;
}
