// Who speaks each phrase of the conversations: the phrases of a talk's
// table that are the captain's own lines (the answers the talk offers him,
// and the words put together into them, such as the RINDAK captain's names
// in his greetings); every other phrase is spoken by the one he talks to.
// The texts carry no mark of who speaks them: the generator and the tests
// that walk every talk read it from here.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace captainlines {

// A row only refers to its name and numbers and owns neither. The arrays below are constants with
// static storage, so the spans stay valid for the whole run and can also be read at compile time.
struct Table {
    std::string_view species;     // the table's word: "quendel", "corvath.rebel", ...
    std::span<const int> phrases; // the captain's phrase numbers, ascending
};

inline constexpr int kQuendel[] = {2, 4, 6, 16, 17, 22, 24, 26, 28, 30, 34, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57,
    59, 61, 63, 64, 68, 70, 72, 74, 76, 78, 80, 83, 91, 93, 95};
inline constexpr int kPlim[] = {2, 4, 14, 19, 24, 26, 28, 30, 32, 34, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 68,
    71, 73, 74, 75, 76, 77, 78, 79, 80, 85, 91, 94, 97, 100, 103, 105, 107, 108};
inline constexpr int kDravvi[] = {31, 36, 38, 40, 42, 61, 63, 67, 68, 70, 74, 76, 78, 80, 82, 84, 86, 88, 90, 92,
    94, 96, 98, 100, 102, 107, 109, 111, 113, 115, 117, 119, 121, 124, 125, 126, 132, 133, 134, 138, 140, 142, 144,
    146, 150, 152, 157, 159, 161, 171};
inline constexpr int kRindak[] = {5, 6, 19, 21, 23, 25, 27, 28, 30, 32, 37, 39, 41, 43, 44, 45, 50, 51, 52, 54, 56,
    58, 60, 62, 63, 64, 66, 67, 68, 70, 71, 74, 75, 77, 79, 81, 83, 88, 89};
inline constexpr int kNuvari[] = {11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 54, 57,
    59, 61, 64, 66, 68, 69, 73, 76, 79, 83, 85, 87};
// Neither odd nor even numbers mark the captain: he has 9 and 10 in a row, then 15, 17 and 19,
// later 88, 90 and 92. The numbers have to be read off the texts in brogmash_lines.cpp, where 11
// to 14 are four answers to the first two questions.
inline constexpr int kBrogmash[] = {9, 10, 15, 17, 19, 21, 23, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57,
    59, 88, 90, 92, 94, 100, 102, 104, 107, 109, 118, 123, 125, 127, 129, 135, 137, 139};
inline constexpr int kHollek[] = {15, 17, 19, 21, 23, 25, 27, 30, 32, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56,
    60, 69, 72, 74, 76, 79, 81, 83, 85, 89, 92, 94, 96, 109};
// Neighbours such as 43 and 44, or 47 and 48, are both the captain's; their answers follow as a
// group, 45 and 46 after the first pair.
inline constexpr int kCorvath[] = {3, 6, 8, 10, 12, 15, 21, 23, 25, 27, 29, 31, 33, 35, 40, 43, 44, 47, 48, 51, 57,
    60, 62};
// The gaps are the rebels' replies: 6 to 9 are the news given for 5, and 11 to 14 the outcomes of
// asking for ships with 10. Phrase 31 is missing because the rebels speak it unasked.
inline constexpr int kCorvathRebel[] = {5, 10, 15, 17, 19, 21, 23, 25, 27, 29, 32};
inline constexpr int kSorvane[] = {5, 7, 9, 11, 13, 15, 17, 18, 20, 36, 38, 40, 42, 44, 46, 48, 53, 54, 64, 65, 67,
    68, 72, 73, 81, 83, 85, 89, 91, 93, 95, 97, 99, 101, 103, 105, 109, 110, 111, 112, 117, 121, 128, 133, 134, 135,
    137, 139, 140, 141, 142, 150, 151, 152, 153, 154, 155, 195, 196, 198, 233};
inline constexpr int kHarnask[] = {4, 6, 8, 13, 15, 17, 20, 22, 24, 26, 40, 55, 73, 74, 75, 76, 77, 78, 79, 80, 81,
    82, 83, 84, 85, 86};
// An unbroken run, 68 to 109, as the commander's (49 to 93) and the starbase's (194 to 253) are
// too. It is still written out number by number, because a row holds single phrases and has no way
// to express a range.
inline constexpr int kGostrane[] = {68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87,
    88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
inline constexpr int kWezzet[] = {35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 53, 54, 55,
    56, 57, 58, 59, 60, 61, 62, 79, 80, 81, 82, 87, 88, 89, 90, 94, 96, 98, 99, 101};
inline constexpr int kProbe[] = {9, 10, 11, 12, 17, 18, 19, 20, 25, 26, 27, 28, 35, 36, 37, 38, 43, 44, 45, 46, 53};
inline constexpr int kZibbit[] = {28, 29, 32, 34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62, 64, 66,
    68, 70, 72, 74, 76, 78, 80, 82, 83, 84};
inline constexpr int kXandrel[] = {4, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 24, 26, 28, 30, 33, 35, 37, 42, 44, 46,
    48, 56, 58, 60, 62, 64, 66, 68, 70, 72, 74};
inline constexpr int kFenlimbop[] = {17, 26, 33, 42, 57, 64, 77, 84, 89, 94, 99, 106, 117, 124, 175, 178, 209, 254,
    265, 268, 270, 285, 294, 307, 314};
inline constexpr int kLyssane[] = {5, 7, 9, 11, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46,
    48, 50, 53, 55, 57, 60, 61, 62, 67, 69, 75, 77, 79, 84, 88, 91, 93, 95, 98, 100, 102, 105, 107, 109, 111, 113,
    115, 117, 119, 121, 123};
inline constexpr int kTemurak[] = {15, 16, 17, 18, 23, 25, 27, 29, 31, 32, 33, 34, 39, 41, 43, 45, 47, 49, 51, 53,
    55, 57, 59, 61, 63, 65, 67, 69, 71, 73};
inline constexpr int kTalkingPet[] = {2, 4, 6, 8, 10, 12, 14, 23, 25, 27, 29, 31, 33, 35, 37, 39, 41, 42, 43, 45,
    71, 73, 75, 77, 79, 88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108};
inline constexpr int kOmberlux[] = {6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44,
    46, 48, 50, 52, 54, 56, 59, 61, 63, 65, 67, 69, 71, 73, 75, 77, 79, 81, 83, 85, 87, 89, 91, 93, 95, 97, 99, 101,
    103, 105, 107, 109, 111, 113};
inline constexpr int kVyllix[] = {5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 31, 32, 33, 35, 36, 37, 47, 49, 51,
    53, 55, 58, 60, 62, 64, 68, 71, 73, 75, 77};
inline constexpr int kKessik[] = {2, 4, 6, 7, 8, 10, 12, 13, 15, 18, 20, 22, 24, 27, 29, 31, 33, 35, 37, 38, 41, 43,
    45, 47, 48, 50, 52, 54, 56, 59, 61, 68, 69, 80, 82, 84, 86, 88, 90, 92, 94, 96, 98, 100, 102, 104, 106, 108,
    110, 112, 114, 116, 118, 120, 122, 124, 126, 128, 130, 132, 135};
inline constexpr int kHushward[] = {1, 3, 5, 7, 9, 11, 14, 20, 21, 22, 23, 24, 25, 26, 29, 32, 34, 36, 39, 41, 43,
    45, 47, 48, 49, 50, 51, 52, 59, 61, 65, 67, 69, 71, 73, 75, 77, 79, 82, 84, 87, 89, 90, 92, 93, 97, 100, 101,
    104, 112, 113, 114, 119, 121, 123, 125, 127, 129, 131, 136, 142};
inline constexpr int kGanz[] = {7, 9, 11, 13, 15, 17, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 50, 51, 52, 53,
    55, 57, 59, 61, 64, 66, 68, 70, 72, 74, 76, 78, 80, 82, 84, 89, 91, 93, 95, 97};
inline constexpr int kCommander[] = {49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68,
    69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93};
inline constexpr int kStarbase[] = {194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209,
    210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231,
    232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253};

// Ties each name to its array. Names have to be unique, since the search returns the first match
// and a second row of the same name would never be reached; otherwise the order of rows does not
// matter. An array without a row here is neither found by Of nor checked by AllAscending. The
// robot has a phrase table in conversation_fonts.h but no row, so asking for "robot" gives an
// empty list.
inline constexpr Table kTables[] = {
    {"quendel", kQuendel},
    {"plim", kPlim},
    {"dravvi", kDravvi},
    {"rindak", kRindak},
    {"nuvari", kNuvari},
    {"brogmash", kBrogmash},
    {"hollek", kHollek},
    {"corvath", kCorvath},
    {"corvath.rebel", kCorvathRebel},
    {"sorvane", kSorvane},
    {"harnask", kHarnask},
    {"gostrane", kGostrane},
    {"wezzet", kWezzet},
    {"probe", kProbe},
    {"zibbit", kZibbit},
    {"xandrel", kXandrel},
    {"fenlimbop", kFenlimbop},
    {"lyssane", kLyssane},
    {"temurak", kTemurak},
    {"talkingpet", kTalkingPet},
    {"omberlux", kOmberlux},
    {"vyllix", kVyllix},
    {"kessik", kKessik},
    {"hushward", kHushward},
    {"ganz", kGanz},
    {"commander", kCommander},
    {"starbase", kStarbase},
};

// The captain's lines of the table of `species` (empty for a table the
// list does not know).
constexpr std::span<const int> Of(std::string_view species)
{
    // Names are compared whole, so "corvath" does not pick up "corvath.rebel". The full resource
    // key "comm.corvath.dialogue" does not match either; callers pass just the middle part.
    for (const Table& t : kTables)
        if (t.species == species)
            return t.phrases;
    return {};
}

// Whether phrase `phrase` (1-based) of the table of `species` is one of the
// captain's lines.
constexpr bool IsCaptainLine(std::string_view species, int phrase)
{
    // For an unknown species the list is empty, the loop does not run and the answer is false, the
    // same as for a phrase the alien speaks. With "corvath", 15 is found at the sixth number,
    // while 16 runs through the whole list and gives false.
    for (int n : Of(species))
        if (n == phrase)
            return true;
    return false;
}

constexpr bool Ascending(std::span<const int> phrases)
{
    // Starts at 1 because each number is compared with the one before it; lists of none or one
    // skip the loop. Using <= also refuses repeats: in {2, 4, 4} the third entry fails, as 4 <= 4.
    for (size_t i = 1; i < phrases.size(); ++i)
        if (phrases[i] <= phrases[i - 1])
            return false;
    // The emptiness test must come first, since phrases[0] may not be read in an empty span.
    // Testing the first number is enough to keep all of them at 1 or more, because the loop has
    // shown that the rest are larger.
    return phrases.empty() || phrases[0] >= 1;
}

// Runs at compile time through the assertion below, so a number out of order or given twice breaks
// the build of each source that includes this header. It sees only the numbers, not the texts:
// when a phrase moves in its table, its number here has to be moved by hand.
constexpr bool AllAscending()
{
    for (const Table& t : kTables)
        if (!Ascending(t.phrases))
            return false;
    return true;
}
static_assert(AllAscending(), "each table's captain's lines once each, in order");

}  // namespace captainlines
