// A talk's written lines as a table of numbered phrases, and the lookup of a
// phrase's words in it: every <speaker>_lines.cpp keeps its lines in one
// such table, checked for order where it is written.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace linetable {

struct Line {
    int n;              // the phrase number in the talk's table, from 1
    const char* words;
};

// Whether the phrase numbers ascend from 1, each once (a number the table
// has no words for may be left out).
constexpr bool InOrder(std::span<const Line> lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].n < 1 || (i > 0 && lines[i].n <= lines[i - 1].n))
            return false;
    return true;
}

// Whether the table holds every phrase from 1 to count, in order.
constexpr bool Complete(std::span<const Line> lines, int count)
{
    return InOrder(lines) && lines.size() == size_t(count) && (count == 0 || lines.back().n == count);
}

// The words of phrase n, or nullptr where the table has none. The table
// must be InOrder.
const char* Find(std::span<const Line> lines, int n);

// The words of phrase n, or an empty text where the table has none.
std::string Text(std::span<const Line> lines, int n);

}  // namespace linetable
