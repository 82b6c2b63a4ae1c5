/*
 * Looks up a phrase's words by binary search on its number; a missing phrase becomes nullptr in
 * one form and an empty string in the other.
 */
#include "line_table.h"

#include <algorithm>

namespace linetable {

const char* Find(std::span<const Line> lines, int n)
{
    const auto at = std::lower_bound(lines.begin(), lines.end(), n, [](const Line& l, int k) { return l.n < k; });
    return at != lines.end() && at->n == n ? at->words : nullptr;
}

std::string Text(std::span<const Line> lines, int n)
{
    const char* words = Find(lines, n);
    return words ? words : std::string();
}

}  // namespace linetable
