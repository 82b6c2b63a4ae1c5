// Which phrases of a talk answer which of the captain's lines: each line the
// captain is offered names its topic, "(topic 31)", and each phrase its
// species speaks in answer names the lines it answers, "(answer to 31)", so
// that a placeholder text still shows a reader (and the tests) that the
// answer belongs to the question. An answer picked by a counter (the n-th
// time asked) or by the game's state lists every phrase that can answer.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "comm_content.h"

namespace commart {

namespace {

// One captain's line and the phrases that can reply to it. Both are phrase numbers of the same
// species, counted from 1, so a response is itself an entry of the list that gets tagged.
struct Answer {
    int response;
    // More than one number means the reply varies; each of them gets the answer tag, whichever is
    // spoken.
    std::vector<int> phrases;
};

// Both ends are included: Range(33, 36) gives 33, 34, 35, 36. A first above last gives an empty
// list.
std::vector<int> Range(int first, int last)
{
    std::vector<int> out;
    for (int n = first; n <= last; ++n)
        out.push_back(n);
    return out;
}

// Built on the first call and kept until the program ends, so the reference and iterators into it
// stay valid between calls.
const std::map<std::string, std::vector<Answer>>& AnswerTable()
{
    // Keys must match the species string exactly: "corvath" and "corvath.rebel" are separate
    // entries with their own numbering. If a key is listed twice, the map keeps just one of the
    // two entries, so add new pairs to the existing entry.
    static const std::map<std::string, std::vector<Answer>> table = {
        {"quendel", {{2, {3}}, {4, {5}}, {6, {7}}, {16, {18}}, {22, {23}}, {24, {25}}, {28, {29}}, {34, {35}}}},
        {"plim",
         {{2, {3}}, {4, {5}}, {24, {25}}, {44, {45}}, {46, {47}}, {48, {49}}, {50, {51}}, {54, {55}}, {56, {57}},
          {58, {59}}, {60, {61}}, {62, {63}}}},
        {"dravvi", {{31, {163, 164, 168, 169}}, {138, {139}}, {140, {141}}, {142, {143}}, {144, {145}}, {146, {147}}}},
        {"rindak", {{19, {20}}, {25, {26}}, {32, Range(33, 36)}, {37, {38, 42}}}},
        {"nuvari",
         {{11, {12}}, {13, {14}}, {15, {16}}, {21, {22}}, {23, {24}}, {25, {26}}, {29, {30}}, {31, {32}}, {45, {46}}}},
        {"brogmash", {{9, {11}}, {15, {16}}, {17, {18}}, {19, {20}}, {33, {34}}, {37, {38}}, {39, {40}}, {45, {46}}}},
        {"hollek",
         {{36, {37}}, {38, {39}}, {40, {41}}, {46, {47}}, {48, {49}}, {50, {51}}, {52, {53}}, {54, {55}}, {60, {61}}}},
        {"corvath", {{21, {22}}, {29, {30}}, {31, {32}}, {33, {34}}, {35, {36}}, {40, {41, 42}}}},
        {"sorvane",
         {{5, {6}}, {7, {8}}, {9, {10}}, {11, {12}}, {13, {14}}, {15, {16}}, {17, Range(22, 31)}, {20, {21}},
          {109, {143}}, {110, {113}}, {111, {129}}, {112, {114}}, {233, {4}}}},
        {"harnask", {{40, Range(41, 44)}, {73, {45}}}},
        {"gostrane",
         {{87, {42}}, {88, {43}}, {89, {44}}, {90, {45}}, {91, {46}}, {92, {47}}, {93, {48}}, {94, {49}}, {95, {50}},
          {96, {52}}}},
        {"wezzet", {{51, {52}}}},
        {"probe", {{9, {13}}, {17, {21}}, {25, {29}}, {35, {39}}, {43, {47}}}},
        {"zibbit", {{44, {45}}, {46, {47}}, {48, {49}}, {50, {51}}, {52, {53}}, {54, {55}}}},
        {"xandrel", {{56, {57}}, {58, {59}}, {60, {61}}, {62, {63}}, {66, {67}}, {68, {69}}}},
        {"fenlimbop", {{17, {18}}, {26, {27}}, {33, {34}}, {42, {43}}, {57, {58}}, {64, {65}}, {89, {90}}, {94, {95}}}},
        {"lyssane",
         {{5, {6}}, {7, {8}}, {9, {10}}, {11, {12}}, {14, {15}}, {16, {17}}, {18, {19}}, {20, {21}}, {32, {33}},
          {38, {39}}, {44, {45}}, {50, {51}}}},
        {"temurak", {{39, {40}}, {59, {60}}, {65, {66}}, {73, {74}}}},
        {"talkingpet",
         {{23, {24}}, {25, {26}}, {27, {28}}, {29, {30}}, {31, {32}}, {33, {34}}, {37, {38}}, {39, {40}}, {41, {44}},
          {42, {44}}, {43, {44}}}},
        {"omberlux",
         {{6, {7}}, {8, {9}}, {12, {13}}, {14, {15}}, {16, {17}}, {20, {21}}, {22, {23}}, {24, {25}}, {26, {27}},
          {36, {37}}, {38, {39}}, {40, {41}}, {42, {43}}, {44, {45}}, {46, {47}}, {48, {49}}, {50, {51}}, {52, {53}},
          {54, {55}}, {56, {57, 58}}, {59, {60}}}},
        {"vyllix", {{5, {6}}, {7, {8}}, {9, {10}}, {11, {12}}, {13, {14}}, {15, {16}}, {25, {26}}, {27, {28}}}},
        {"kessik",
         {{88, {89}}, {90, {91}}, {92, {93}}, {94, {95}}, {102, {103}}, {104, {105}}, {106, {107}}, {108, {109}},
          {110, {111}}, {112, {113}}, {114, {115}}, {116, {117}}, {118, {119}}, {122, {123}}}},
        {"hushward", {{20, {28}}, {21, {27}}, {22, {27}}, {23, {27}}, {24, {27}}, {25, {28}}}},
        {"ganz",
         {{50, {54}}, {51, {54}}, {52, {54}}, {53, {54}}, {55, {56}}, {57, {58}}, {59, {60}}, {84, Range(85, 88)},
          {97, Range(98, 101)}}},
        {"corvath.rebel",
         {{5, Range(6, 9)}, {10, Range(11, 14)}, {15, {16}}, {17, {18}}, {19, {20}}, {21, {22}}, {23, {24}}, {25, {26}},
          {27, {28}}, {29, {30}}}},
    };
    return table;
}

}  // namespace

// Works on its own copy of the list and returns it with tags appended to the texts; order and
// length stay the same. Tags are added without looking for earlier ones, so a second pass over the
// same list would double them.
std::vector<Phrase> TagAnswers(const std::string& species, std::vector<Phrase> phrases)
{
    const auto found = AnswerTable().find(species);
    // A species without an entry gets its phrases back unchanged.
    if (found == AnswerTable().end())
        return phrases;
    // The table runs from question to answers, but the tags are written phrase by phrase, so it is
    // turned round here. The set sorts the numbers and drops repeats: for "hushward", 20 and 25
    // both lead to 28, giving 28 -> {20, 25}.
    std::map<int, std::set<int>> answers;  // phrase -> the responses it answers
    std::set<int> topics;
    for (const Answer& a : found->second) {
        topics.insert(a.response);
        for (int p : a.phrases)
            answers[p].insert(a.response);
    }
    // The walk is over the phrases, not the table, so a table number beyond the end of the list is
    // passed over silently.
    for (size_t i = 0; i < phrases.size(); ++i) {
        // Phrase numbers start at 1 and the vector at 0: phrase 31 is phrases[30].
        const int n = int(i) + 1;
        std::string& text = phrases[i].text;
        // Not an either-or with the answer tag below: a phrase in both roles would carry both,
        // topic first.
        if (topics.count(n))
            text += " (topic " + std::to_string(n) + ")";
        const auto a = answers.find(n);
        if (a != answers.end()) {
            std::string list;
            // The separator goes before every number but the first, so phrase 28 of "hushward"
            // ends in "(answer to 20, 25)".
            for (int r : a->second)
                list += (list.empty() ? "" : ", ") + std::to_string(r);
            text += " (answer to " + list + ")";
        }
    }
    return phrases;
}

}  // namespace commart
