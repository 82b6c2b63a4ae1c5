// The TEMU-RAK script's branches, run from tables of game states and choices.
#include <map>

#include "game/comm/conversation_harness.h"
#include "game/state/game_globals.h"

namespace temurak_comm_test {

namespace {

using commtest::g_speech;

// One row of the table. The states are laid over zeroed ones before the talk; with no choices, the
// offered list is the opening menu. The states in after are the only ones checked at the end, so
// an empty map checks none.
struct Case {
    const char* name;
    std::map<std::string, int> state;
    uint8_t activity;
    std::vector<int> choices;
    std::vector<int> phrases;
    std::vector<int> offered;  // after the last choice
    int segue;
    std::map<std::string, int> after;
};

class TemurakComm : public commtest::ConversationTest {};

TEST_F(TemurakComm, BranchesFollowTheGameState)
{
    // Several phrases and responses are picked by counters. The greeting is phrase 2 plus
    // TEMU_RAK_VISITS, so 0 gives 2 and 3 gives 5, where the count stops; in a frenzy the base is
    // 11, so 3 gives 14. Pleas step by two responses: 65 at 0, 67 at 1 and 71 at 3. Information
    // does the same from 59, so 2 gives 63, and at 3 the question is gone from the menu.
    const std::vector<Case> cases = {
        {"first meeting", {}, ACTIVITY_HYPERSPACE, {}, {2}, {39, 59, 65, 73}, SEGUE_HOSTILE, {{"TEMU_RAK_VISITS", 1}}},
        {"asks their reasons", {}, ACTIVITY_HYPERSPACE, {39}, {2, 40}, {}, SEGUE_HOSTILE, {{"TEMU_RAK_REASONS", 1}}},
        {"the visit counter stops at the fourth greeting", {{"TEMU_RAK_VISITS", 3}}, ACTIVITY_HYPERSPACE, {}, {5},
         {39, 59, 65, 73}, SEGUE_HOSTILE, {{"TEMU_RAK_VISITS", 3}}},
        {"everyone killed", {{"TEMU_RAK_KILLED_ALL", 1}}, ACTIVITY_HYPERSPACE, {}, {75}, {}, SEGUE_PEACE, {}},
        {"outtakes", {}, ACTIVITY_GAME_END, {}, {76}, {}, SEGUE_PEACE, {}},
        {"evil sensed aboard", {{"TALKING_PET_ON_SHIP", 1}}, ACTIVITY_HYPERSPACE, {}, {1, 2}, {39, 59, 65, 73},
         SEGUE_HOSTILE, {{"TEMU_RAK_SENSES_EVIL", 1}}},
        {"evil sensed only once", {{"TALKING_PET_ON_SHIP", 1}, {"TEMU_RAK_SENSES_EVIL", 1}}, ACTIVITY_HYPERSPACE, {},
         {2}, {39, 59, 65, 73}, SEGUE_HOSTILE, {}},
        {"guarding the platform attacks without responses", {{"VALDECOR_GRPOFFS", 77}}, ACTIVITY_SOLAR_SYSTEM, {},
         {10}, {}, SEGUE_HOSTILE, {{"AWARE_OF_VALDECOR", 1}}},
        {"frenzy", {{"TEMU_RAK_FRENZY", 1}, {"TEMU_RAK_VISITS", 3}}, ACTIVITY_HYPERSPACE, {}, {14}, {15, 23, 31},
         SEGUE_HOSTILE, {}},
        {"frenzy plea", {{"TEMU_RAK_FRENZY", 1}}, ACTIVITY_HYPERSPACE, {23}, {11, 24}, {}, SEGUE_HOSTILE,
         {{"TEMU_RAK_PLEAD", 1}}},
        {"frenzy information", {{"TEMU_RAK_FRENZY", 1}, {"TEMU_RAK_INFO", 2}}, ACTIVITY_HYPERSPACE, {33}, {11, 37},
         {}, SEGUE_HOSTILE, {{"TEMU_RAK_INFO", 3}}},
        {"the story told", {{"KNOW_TEMU_RAK_STORY", 1}, {"TEMU_RAK_INFO", 1}, {"TEMU_RAK_PLEAD", 2},
                            {"TEMU_RAK_REASONS", 3}},
         ACTIVITY_HYPERSPACE, {47, 51, 57}, {2, 48, 52, 58}, {}, SEGUE_HOSTILE, {{"KNOW_TEMU_RAK_STORY", 2}}},
        {"story questions asked vanish", {{"KNOW_TEMU_RAK_STORY", 1}}, ACTIVITY_HYPERSPACE, {47, 51}, {2, 48, 52},
         {49, 53, 55, 57}, SEGUE_HOSTILE, {}},
        {"a second plea", {{"TEMU_RAK_PLEAD", 1}}, ACTIVITY_HYPERSPACE, {67}, {2, 68}, {}, SEGUE_HOSTILE,
         {{"TEMU_RAK_PLEAD", 2}}},
        {"pleading is over", {{"TEMU_RAK_PLEAD", 3}}, ACTIVITY_HYPERSPACE, {71}, {2, 72}, {}, SEGUE_HOSTILE,
         {{"TEMU_RAK_PLEAD", 3}}},
        {"information in turn", {{"TEMU_RAK_INFO", 2}}, ACTIVITY_HYPERSPACE, {63}, {2, 64}, {}, SEGUE_HOSTILE,
         {{"TEMU_RAK_INFO", 3}}},
        {"no more information", {{"TEMU_RAK_INFO", 3}}, ACTIVITY_HYPERSPACE, {}, {2}, {39, 65, 73}, SEGUE_HOSTILE, {}},
        {"goodbye", {}, ACTIVITY_HYPERSPACE, {73}, {2, 74}, {}, SEGUE_HOSTILE, {{"TEMU_RAK_BYES", 1}}},
        {"goodbye again", {{"TEMU_RAK_BYES", 1}}, ACTIVITY_HYPERSPACE, {73}, {2, 64}, {}, SEGUE_HOSTILE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one global game state, so it is zeroed for each. Without this,
        // TEMU_RAK_KILLED_ALL from the fourth row would make later meetings play phrase 75 instead
        // of their greeting.
        for (const char* p : {"TEMU_RAK_VISITS", "TEMU_RAK_REASONS", "TEMU_RAK_PLEAD", "TEMU_RAK_INFO", "TEMU_RAK_BYES",
                              "TEMU_RAK_FRENZY", "TEMU_RAK_KILLED_ALL", "TEMU_RAK_SENSES_EVIL", "TALKING_PET_ON_SHIP",
                              "KNOW_TEMU_RAK_STORY", "VALDECOR_GRPOFFS", "AWARE_OF_VALDECOR"})
            setGameState(p, 0);
        for (const auto& [k, v] : c.state)
            setGameState(k.c_str(), v);
        // Equals the VALDECOR_GRPOFFS value in the platform row, which makes the group met there
        // the platform's guard. In the other rows that state is 0, so the two differ.
        GlobData.battleGroupRef = 77;
        GameActivity = c.activity;
        g_speech = commtest::SpeechLog{};
        Play(CONV_TEMURAK, 76, c.choices);
        // The results are read before End, while the conversation is still open and its last menu
        // can be queried.
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(Offered(), c.offered);
        EXPECT_EQ(GetConversationSegue(), c.segue);
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
        End();
    }
}

// Fetches the conversation data directly, without Start or a choice, so the segue checked here
// comes from the script's init alone.
TEST_F(TemurakComm, InitDecidesTheAttackBeforeTheTalk)
{
    struct InitCase {
        const char* name;
        int killedAll;
        uint8_t activity;
        int segue;
    };
    for (const InitCase& c : {InitCase{"hostile", 0, ACTIVITY_HYPERSPACE, SEGUE_HOSTILE},
                              InitCase{"all killed", 1, ACTIVITY_HYPERSPACE, SEGUE_PEACE},
                              InitCase{"outtakes", 0, ACTIVITY_GAME_END, SEGUE_PEACE}}) {
        setGameState("TEMU_RAK_KILLED_ALL", c.killedAll);
        GameActivity = c.activity;
        ConversationData* data = GetConversationData(CONV_TEMURAK);
        // Stops the test on null, since the checks below dereference the pointer.
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(GetConversationSegue(), c.segue) << c.name;
        EXPECT_EQ(data->id, static_cast<uint32_t>(CONV_TEMURAK));
        EXPECT_STREQ(data->phraseTableKey, "comm.temurak.dialogue");
        EXPECT_EQ(data->ambientCount, 9);
        // End is not called in this test, so the script's uninit is run by hand to match the init
        // of each round.
        data->uninit();
    }
}

}  // namespace

}  // namespace temurak_comm_test
