#include "robot_lines.h"

#include "../content_tree.h"

namespace {

const char* const kDigits[12] = {"zero", "one", "two",   "three", "four", "five",
                                 "six",  "seven", "eight", "nine", "point", "by"};

// In the order of the robot phrases 13-18 (and again 19-24).
const char* const kColours[6] = {"red", "orange", "yellow", "green", "blue", "white"};

// The star-name prefixes 1-14 (game strings 391-404), where the star map's
// own strings do not give them.
const char* const kRanks[14] = {"Alpha", "Beta", "Gamma", "Delta",  "Epsilon", "Zeta", "Eta",
                                "Theta", "Iota", "Kappa", "Lambda", "Mu",      "Nu",   "Xi"};

}  // namespace

std::string RobotWord(int n)
{
    if (n < 1 || n > kRobotWordCount)
        return {};
    if (n <= 12)
        return kDigits[n - 1];
    if (n <= 24)
        return kColours[(n - 13) % 6];
    if (n == 25)
        return "star";
    if (n < 40) {
        const int prefix = n - 25;
        const char* own = StarmapGameString(390 + prefix);
        return own ? own : kRanks[prefix - 1];
    }
    // The constellation names are the star map's cluster names.
    const char* name = StarmapGameString(n - 40);
    return name ? name : "Unknown";
}
