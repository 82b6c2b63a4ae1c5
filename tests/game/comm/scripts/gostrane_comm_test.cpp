// The GOSTRANE script's branches, run from tables of game states and choices.
#include <map>

#include "game/comm/conversation_harness.h"
#include "game/world/ip_groups.h"
#include "game/state/game_globals.h"

namespace gostrane_comm_test {

namespace {

using commtest::g_speech;

// One row of the branch table: the properties set beforehand, the responses picked in turn, and
// what the script must have said, offered, decided and stored by then.
struct Case {
    const char* name;
    // A property that a row leaves out starts at zero, because the loop clears kProps before it
    // applies this map.
    std::map<std::string, int> state;
    std::vector<int> choices;
    std::vector<int> phrases;
    std::vector<int> offered;  // after the last choice
    int segue;
    // Just the listed properties are compared, so an empty map leaves the stored state unchecked
    // for that row.
    std::map<std::string, int> after;
};

class GostraneComm : public commtest::ConversationTest {
protected:
    void TearDown() override
    {
        // The group order is a global that the holy war test changes; putting it back to 0 keeps
        // it from reaching the next test.
        g_groupOrder = 0;
        commtest::ConversationTest::TearDown();
    }
};

// These are cleared before each row. A property that a new row sets or that the script changes
// must be added here, or its value carries over into the rows after it.
const char* const kProps[] = {"PROBE_GOSTRANE_ENCOUNTER", "GLOBAL_FLAGS_AND_DATA", "GOSTRANE_VYLLIX_VISITS",
                              "GOSTRANE_FIGHT_BROGMASH", "GOSTRANE_DECEIVED", "GOSTRANE_GODS_SPOKEN",
                              "GOSTRANE_VISITS", "GOSTRANE_HOME_VISITS", "GOSTRANE_INFO", "GOSTRANE_WORSHIP",
                              "KNOW_HOMEWORLD"};

TEST_F(GostraneComm, BranchesFollowTheGameState)
{
    // Bits in GLOBAL_FLAGS_AND_DATA pick the branch, and counters pick the line within it. With
    // 0x40 set, GOSTRANE_VYLLIX_VISITS at 1 gives phrase 19 and stays 1, while at 2 nothing is
    // said and it goes to 3. The third piece of news starts at GOSTRANE_INFO 2: response 89 gives
    // phrases 41 and 44, moves the counter to 3 and stores 0x800 in KNOW_HOMEWORLD.
    const std::vector<Case> cases = {
        {"an ordinary meeting turns peaceful", {}, {}, {37}, {87, 92, 93, 94, 95}, SEGUE_PEACE,
         {{"GOSTRANE_VISITS", 1}}},
        {"a farewell turns it hostile again", {}, {92}, {37, 47}, {}, SEGUE_HOSTILE, {}},
        {"the third piece of news tells their home", {{"GOSTRANE_INFO", 2}, {"GOSTRANE_VISITS", 4}}, {89},
         {41, 44}, {}, SEGUE_HOSTILE, {{"GOSTRANE_INFO", 3}, {"KNOW_HOMEWORLD", 0x800}, {"GOSTRANE_VISITS", 4}}},
        {"no more news", {{"GOSTRANE_INFO", 5}}, {}, {37}, {92, 93, 94, 95}, SEGUE_PEACE, {}},
        {"a probe's meeting", {{"PROBE_GOSTRANE_ENCOUNTER", 1}}, {81}, {23, 26}, {}, SEGUE_HOSTILE, {}},
        {"guarding the vyllix, first", {{"GLOBAL_FLAGS_AND_DATA", 0x40}}, {82}, {20, 29}, {83}, SEGUE_HOSTILE,
         {{"GOSTRANE_VYLLIX_VISITS", 1}}},
        {"guarding the vyllix, later", {{"GLOBAL_FLAGS_AND_DATA", 0x40}, {"GOSTRANE_VYLLIX_VISITS", 1}}, {}, {19},
         {82, 83}, SEGUE_HOSTILE, {{"GOSTRANE_VYLLIX_VISITS", 1}}},
        {"guarding the vyllix, only counted", {{"GLOBAL_FLAGS_AND_DATA", 0x40}, {"GOSTRANE_VYLLIX_VISITS", 2}}, {},
         {}, {82, 83}, SEGUE_HOSTILE, {{"GOSTRANE_VYLLIX_VISITS", 3}}},
        {"holy war after the fight with the brogmash",
         {{"GLOBAL_FLAGS_AND_DATA", 0x20}, {"GOSTRANE_FIGHT_BROGMASH", 1}}, {}, {6}, {}, SEGUE_PEACE, {}},
        {"holy war", {{"GLOBAL_FLAGS_AND_DATA", 0x20}}, {}, {13}, {}, SEGUE_PEACE, {}},
        {"the home world", {{"GLOBAL_FLAGS_AND_DATA", 0x80}}, {97, 98, 99, 100, 101}, {51, 53, 54, 55, 56, 57},
         {77}, SEGUE_HOSTILE, {{"GOSTRANE_HOME_VISITS", 1}}},
        {"the home world's mission questions", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"GOSTRANE_HOME_VISITS", 1}},
         {102, 107, 108}, {28, 58, 64, 65}, {}, SEGUE_HOSTILE, {}},
        {"posing as their gods", {{"GLOBAL_FLAGS_AND_DATA", 0x10}}, {}, {34}, {86, 74, 73, 75}, SEGUE_PEACE,
         {{"GOSTRANE_GODS_SPOKEN", 1}}},
        {"the gods deceive them", {{"GLOBAL_FLAGS_AND_DATA", 0x10}, {"GOSTRANE_GODS_SPOKEN", 1}}, {86}, {10, 35},
         {74, 73, 75}, SEGUE_PEACE, {{"GOSTRANE_DECEIVED", 1}, {"GOSTRANE_GODS_SPOKEN", 2}}},
        {"the gods' questions", {{"GLOBAL_FLAGS_AND_DATA", 0x10}, {"GOSTRANE_GODS_SPOKEN", 3}},
         {73, 68, 69, 70, 71}, {12, 15, 2, 3, 4, 5}, {72}, SEGUE_PEACE, {{"GOSTRANE_GODS_SPOKEN", 3}}},
        {"worship, then leave", {{"GLOBAL_FLAGS_AND_DATA", 0x10}, {"GOSTRANE_WORSHIP", 2}}, {74, 75},
         {34, 18, 36}, {}, SEGUE_PEACE, {{"GOSTRANE_WORSHIP", 2}}},
        {"an old foe of the brogmash", {{"GOSTRANE_FIGHT_BROGMASH", 1}}, {}, {67}, {}, SEGUE_PEACE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* p : kProps)
            setGameState(p, 0);
        for (const auto& [k, v] : c.state)
            setGameState(k.c_str(), v);
        // The holy war rows need this off: with it on, the same 0x20 flag opens a talk with
        // responses, as the next test shows.
        GlobData.sis.extended = 0;
        // A fresh log for each row, since the phrases are compared as one whole list from the
        // greeting on.
        g_speech = commtest::SpeechLog{};
        Play(CONV_GOSTRANE, 109, c.choices);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(Offered(), c.offered);
        EXPECT_EQ(GetConversationSegue(), c.segue);
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
        // The conversation is closed after the checks, so they see the state as the last choice
        // left it.
        End();
    }
}

TEST_F(GostraneComm, HolyWarSpeechesTellTheGroupWhatToDo)
{
    // One stage of the holy war talk: the counter before it, the response to pick, the opening
    // phrase, the responses offered and the group order expected at the end.
    struct Step {
        int spoken;
        int choice;  // 0: none
        int phrase;
        std::vector<int> offered;
        uint8_t order;
    };
    // Response 109 gives order 1 and response 75 leaves it at 0. At a count of 5 nothing is
    // offered and the opening alone sets order 2.
    const Step steps[] = {
        {0, 109, 13, {109, 75}, 1}, {2, 75, 10, {109, 75}, 0}, {4, 0, 12, {109, 75}, 0}, {5, 0, 31, {}, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.spoken);
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("GLOBAL_FLAGS_AND_DATA", 0x20);
        setGameState("GOSTRANE_GODS_SPOKEN", s.spoken);
        GlobData.sis.extended = 1;
        // Without this the order 1 from the first row would still stand in the second, which
        // expects 0.
        g_groupOrder = 0;
        g_speech = commtest::SpeechLog{};
        // Start is used instead of Play so that the opening phrase and the offered responses can
        // be checked before a choice changes them.
        Start(CONV_GOSTRANE, 109);
        EXPECT_EQ(g_speech.phrases, std::vector<int>{s.phrase});
        EXPECT_EQ(Offered(), s.offered);
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        if (s.choice) {
            Choose(s.choice);
            EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        }
        EXPECT_EQ(g_groupOrder, s.order);
        // The counter goes up by one for each talk and stops at 5: 0 becomes 1, 4 becomes 5, and 5
        // stays 5.
        EXPECT_EQ(getGameState("GOSTRANE_GODS_SPOKEN"), uint32_t(s.spoken < 5 ? s.spoken + 1 : 5));
        End();
    }
    // This fixture's own TearDown resets just the group order, so the flag is put back here.
    GlobData.sis.extended = 0;
}

}  // namespace

}  // namespace gostrane_comm_test
