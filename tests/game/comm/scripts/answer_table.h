// Which phrases of a talk answer which of the captain's lines, for the
// tests that walk every conversation of the default content: each line the
// captain is offered, by its phrase number, with the phrases its species may
// speak in answer. A line answered by a counter (the n-th time asked) or by
// the game's state lists every phrase that can answer.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace commtest {

// Pairs a line of the captain with the phrases that may answer it. The helpers in answers build
// lists of these pairs for regular runs of phrase numbers, Join strings the lists together, and
// AnswerTable files the result under the species' word. The numbers are positions in that species'
// own phrase table, so the same number means different texts under different species.
struct Answer {
    // The phrase number of the captain's line, counted from 1 like the phrases that answer it.
    int response;
    std::vector<int> phrases;
};

namespace answers {

// Both ends are included: Range(18, 21) gives 18, 19, 20 and 21. With last below first the list is
// empty.
inline std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int n = first; n <= last; ++n)
        out.push_back(n);
    return out;
}

// Lines first, first + step, ... (count of them), answered in turn by
// answer, answer + answerStep, ...: a line a counter offers, answered by the
// phrase of the same count.
inline std::vector<Answer> Paired(int first, int step, int answer, int answerStep, int count)
{
    // Each entry gets exactly one phrase, so this is stricter than Each: an answer from the wrong
    // count does not match.
    std::vector<Answer> out;
    // Paired(19, 2, 20, 2, 3) gives 19 answered by 20, 21 by 22 and 23 by 24, the pattern where
    // line and answer alternate in the phrase table. Paired(73, 1, 81, 1, 3) gives 73 with 81, 74
    // with 82 and 75 with 83, the pattern where a block of lines is followed later by a block of
    // answers. A count of 0 gives no entries.
    for (int i = 0; i < count; ++i)
        out.push_back({first + step * i, {answer + answerStep * i}});
    return out;
}

// Each of the lines answered by any of the phrases.
inline std::vector<Answer> Each(const std::vector<int>& lines, const std::vector<int>& phrases)
{
    std::vector<Answer> out;
    // Every line receives its own copy of the whole list. Each({16, 17}, Range(18, 21)) makes two
    // entries, both accepting 18 to 21, and says nothing about which line goes with which phrase.
    for (int r : lines)
        out.push_back({r, phrases});
    return out;
}

// Takes lists written out in braces beside those from Paired and Each, so a species can mix single
// entries with regular runs.
inline std::vector<Answer> Join(std::initializer_list<std::vector<Answer>> parts)
{
    std::vector<Answer> out;
    // Parts are appended in the order given and are not merged. A line named in two parts would
    // stay as two entries, so all phrases of one line belong in one entry.
    for (const std::vector<Answer>& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace answers

// The table by the species' word ("quendel", "corvath.rebel", ...).
inline const std::map<std::string, std::vector<Answer>>& AnswerTable()
{
    using namespace answers;
    // Built on the first call and kept until the program ends, so every caller shares one table.
    // The map orders species by their word, so a walk over it does not follow the order written
    // here. Species without regular runs are plain lists and need no Join. When a phrase is added
    // or removed in a species' phrase table, the numbers after it shift, and its entries here,
    // including the starts and counts given to Paired and Range, have to follow.
    static const std::map<std::string, std::vector<Answer>> table = {
        {"quendel",
         Join({{{2, {3}}, {4, {5}}, {6, {7}}, {22, {23}}, {24, {25}}, {26, {27}}, {34, {35}}, {64, {66, 67}},
                {80, {81, 82}}},
               Each({16, 17}, Range(18, 21)), Each({28, 30}, {29, 31, 32, 33})})},
        {"plim",
         Join({{{2, {3}}, {4, {5}}, {24, {25}}, {44, {45}}, {46, {47}}, {48, {49}}, {50, {51}}, {54, {55}}, {56, {57}},
                {58, {59}}, {60, {61}}, {62, {63}}, {14, Range(15, 18)}, {19, Range(20, 23)}, {68, {69, 70}},
                {91, {92, 93}}, {94, {95, 96}}, {97, {98, 99}}, {100, {101, 102}}, {107, {110, 111}}},
               Paired(73, 1, 81, 1, 3), Each(Range(76, 80), {84})})},
        {"dravvi",
         Join({{{31, {163, 164, 168, 169}}, {138, {139}}, {140, {141}}, {142, {143}}, {144, {145}}, {146, {147}},
                {161, Range(162, 170)}, {102, Range(103, 106)}, {171, Range(172, 179)}},
               Each(Range(124, 126), Range(127, 131)), Paired(132, 1, 135, 1, 3)})},
        {"rindak",
         Join({{{25, {26}}, {27, {29}}, {30, {31}}, {32, Range(33, 36)}, {37, {38, 42}}, {39, {40}}},
               Paired(19, 2, 20, 2, 3)})},
        {"nuvari",
         {{11, {12}}, {13, {14}}, {15, {16}}, {21, {22}}, {23, {24}}, {25, {26}}, {29, {30}}, {31, {32}}, {45, {46}},
          {54, {55, 56}}, {61, {62, 63}}, {69, {70, 71, 72}}, {73, {74, 75}}, {76, {77, 78}}}},
        {"brogmash",
         Join({{{9, {11}}, {10, Range(12, 14)}, {33, {34}}, {37, {38}}, {39, {40}}, {45, {46}}, {94, Range(95, 98)},
                {109, Range(110, 117)}, {118, Range(119, 122)}},
               Paired(15, 2, 16, 2, 4)})},
        {"hollek",
         Join({{{27, {28, 29}}, {46, {47}}, {48, {49}}, {50, {51}}, {52, {53}}, {54, {55}}, {56, {57, 113}}, {60, {61}},
                {69, {70, 71}}, {76, {77, 78}}, {85, {86, 87, 88}}, {89, {90, 91}}, {92, {93, 108}}},
               Paired(36, 2, 37, 2, 5)})},
        {"corvath",
         Join({{{3, {4, 5}}, {12, {13, 14}}, {29, {30}}, {31, {32}}, {33, {34}}, {35, {36}}, {40, {41, 42}},
                {57, {58, 59}}},
               Paired(21, 2, 22, 2, 4), Each({47, 48}, {49, 50})})},
        {"sorvane",
         {{5, {6}}, {7, {8}}, {9, {10}}, {11, {12}}, {13, {14}}, {15, {16}}, {17, Range(22, 31)}, {20, {21}},
          {109, {143}}, {110, {113}}, {111, {129, 130}}, {112, {114, 115}}, {233, {4}}}},
        {"harnask",
         {{40, Range(41, 44)}, {55, Range(56, 59)}, {73, {10, 45, 67, 68}}, {75, {19, 66}}, {76, {11, 32, 69}},
          {77, {33, 69}}, {78, {35, 69}}, {79, {34, 69}}, {80, {36, 69}}, {83, {12, 87}}, {84, {12, 89}},
          {85, {12, 88}}, {86, {12, 92}}}},
        {"gostrane",
         {{74, {16, 17, 18}}, {87, {42}}, {88, {43}}, {89, {44}}, {90, {45}}, {91, {46}}, {92, {47}}, {93, {48}},
          {94, {49}}, {95, {50}}, {96, {52}}}},
        {"wezzet", {{51, {52}}, {99, {1, 109}}}},
        // The probe's lines move on with their counters, and so do its
        // answers; the fourth question of who it is gets the position.
        {"probe",
         Join({Paired(9, 1, 13, 1, 4), Paired(17, 1, 21, 1, 4), Paired(25, 1, 29, 1, 4), Paired(35, 1, 39, 1, 4),
               Paired(43, 1, 47, 1, 4)})},
        {"zibbit", {{44, {45}}, {46, {47}}, {48, {49}}, {50, {51}}, {52, {53}}, {54, {55}}}},
        {"xandrel",
         Join({{{56, {57}}, {58, {59}}, {60, {61}}, {62, {63}}, {66, {67}}}, Paired(68, 2, 69, 2, 4)})},
        {"fenlimbop",
         {{17, {18}}, {26, {27}}, {33, {34}}, {42, {43}}, {57, {58}}, {64, {65}}, {89, {90}}, {94, {95}},
          {99, {100, 109}}, {178, {179, 183, 191, 197}}, {209, {210, 224, 234, 240, 252}}}},
        {"lyssane",
         Join({{{5, {6}}, {7, {8}}, {9, {10}}, {11, {12}}, {14, {15}}, {16, {17}}, {18, {19}}, {20, {21}},
                {50, {51}}, {79, Range(80, 83)}},
               Paired(32, 2, 33, 2, 3), Paired(38, 2, 39, 2, 3), Paired(44, 2, 45, 2, 3)})},
        {"temurak",
         Join({{{57, {58}}, {59, {60}}, {61, {62}}, {63, {64}}, {65, {66}}, {67, {68}}, {71, {72}}, {73, {64, 74}}},
               Paired(15, 1, 19, 1, 4), Paired(23, 2, 24, 2, 4), Paired(31, 1, 35, 1, 4), Paired(39, 2, 40, 2, 4)})},
        {"talkingpet",
         {{23, {24}}, {25, {26}}, {27, {28}}, {29, {30}}, {31, {32}}, {33, {34}}, {37, {38}}, {39, {40}}, {41, {44}},
          {42, {44}}, {43, {44}}, {45, Range(46, 53)}, {79, Range(80, 87)}}},
        {"omberlux",
         Join({{{6, {7}}, {8, {9}}, {12, {13}}, {14, {15}}, {16, {17}}, {20, {21}}, {22, {23}}, {24, {25}},
                {36, {37}}, {38, {39}}, {40, {41}}, {42, {43}}, {44, {45}}, {46, {47}}, {48, {49}}, {50, {51}},
                {52, {53}}, {54, {55}}, {56, {57, 58}}, {59, {60}}},
               Paired(26, 2, 27, 2, 5)})},
        {"vyllix",
         {{5, {6}}, {7, {8}}, {9, {10}}, {11, {12}}, {13, {14}}, {15, {16}}, {25, {26}}, {27, {28}}, {68, {69, 70}}}},
        {"kessik",
         {{61, {26, 62, 63, 65, 66}}, {88, {89}}, {90, {91}}, {92, {93}}, {94, {95}}, {102, {103}}, {104, {105}},
          {106, {107}}, {108, {109}}, {110, {111}}, {112, {113}}, {114, {115}}, {116, {117}}, {118, {119}},
          {122, {123}}, {135, {26, 62}}}},
        {"hushward",
         Join({{{20, {28}}, {21, {27}}, {22, {27}}, {23, {27}}, {24, {27}}, {25, {28}}, {36, {37, 38}},
                {136, Range(137, 141)}},
               Each({112, 113, 114}, {115})})},
        {"ganz",
         Join({{{50, {54}}, {51, {54}}, {52, {54}}, {53, {54}}, {55, {56}}, {57, {58}}, {59, {60}}, {84, Range(85, 88)},
                {97, Range(98, 101)}},
               Paired(64, 2, 65, 2, 10), Paired(89, 2, 90, 2, 4)})},
        {"corvath.rebel",
         {{5, Range(6, 9)}, {10, Range(11, 14)}, {15, {16}}, {17, {18}}, {19, {20}}, {21, {22}}, {23, {24}}, {25, {26}},
          {27, {28}}, {29, {30}}, {32, {33, 34}}}},
    };
    // The reference stays valid for the rest of the program. Since the map is const, operator[] is
    // not available: look a species up with find, or with at, which throws for a word the table
    // does not hold.
    return table;
}

}  // namespace commtest
