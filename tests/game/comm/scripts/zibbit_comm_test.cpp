// The ZIBBIT script's branches, as tables of game states and choices.
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace zibbit_comm_test {

namespace {

using commtest::ScriptCase;

constexpr int kPhrases = 86;
// The bit of GLOBAL_FLAGS_AND_DATA that selects the home talk: with all else at zero, the greeting
// is 1 with it and 5 without it.
constexpr int kHome = 0x80;

const std::vector<const char*> kProps = {
    "ZIBBIT_HOSTILE", "ZIBBIT_VISITS", "ZIBBIT_HOME_VISITS", "ZIBBIT_ZOMBIE_BLOBBIES", "MET_NORMAL_ZIBBIT",
    "KNOW_ZIBBIT_ZOMBIES", "ZIBBIT_EVIL_BLOBBIES", "ZIBBIT_MENTIONED_TRICKS", "TALKING_PET", "TALKING_PET_VISITS",
    "GLOBAL_FLAGS_AND_DATA", "KNOW_HOMEWORLD"};

// Biomass, difficulty, the talk-done flag and the escort queue lie outside kProps, so they are put
// back here for the next test.
class ZibbitComm : public commtest::ScriptTableTest {
protected:
    void TearDown() override
    {
        GlobData.sis.difficulty = 0;
        GlobData.sis.totalBioMass = 0;
        g_commTalkDone = false;
        ReinitQueue(&GlobData.escortQueue);
        commtest::ScriptTableTest::TearDown();
    }
};

TEST_F(ZibbitComm, FreeZibbitTalkAndFight)
{
    // Greetings are a base plus ZIBBIT_VISITS: 5 in the ordinary talk, where the count stops at 3
    // and the greeting at 8, and 21 once they are hostile, so two visits give 23. A reply is
    // answered by the next number, as 44 by 45, and is then no longer offered. With
    // ZIBBIT_EVIL_BLOBBIES set, 48 stands where 46 would be.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {5}, {46, 44, 52, 50, 54}, SEGUE_HOSTILE,
         {{"ZIBBIT_VISITS", 1}}},
        {"the fourth greeting stays", {{"ZIBBIT_VISITS", 3}}, {}, {8}, {46, 44, 52, 50, 54}, SEGUE_HOSTILE,
         {{"ZIBBIT_VISITS", 3}}},
        {"first home greeting", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {}, {1}, {46, 44, 52, 50, 54}, SEGUE_HOSTILE,
         {{"ZIBBIT_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 0x4000}, {"ZIBBIT_VISITS", 0}}},
        {"a question is asked once", {}, {44}, {5, 45}, {46, 52, 50, 54}, SEGUE_HOSTILE, {}},
        {"their evil known, the first farewell changes", {{"ZIBBIT_EVIL_BLOBBIES", 1}}, {52}, {5, 53},
         {48, 44, 50, 54}, SEGUE_HOSTILE, {}},
        {"calling them evil", {}, {46}, {5, 47}, {}, SEGUE_HOSTILE, {{"ZIBBIT_EVIL_BLOBBIES", 1}}},
        {"the tricks are mentioned once", {}, {50}, {5, 51}, {}, SEGUE_HOSTILE, {{"ZIBBIT_MENTIONED_TRICKS", 1}}},
        {"after the tricks", {{"ZIBBIT_MENTIONED_TRICKS", 1}}, {54}, {5, 55}, {}, SEGUE_HOSTILE, {}},
        {"hostile for good", {{"ZIBBIT_HOSTILE", 1}}, {}, {21}, {}, SEGUE_HOSTILE, {{"ZIBBIT_VISITS", 1}}},
        {"the pet aboard, away from home", {{"TALKING_PET", 1}}, {}, {25}, {}, SEGUE_PEACE, {{"ZIBBIT_VISITS", 1}}},
        {"the pet aboard, met again", {{"TALKING_PET", 1}, {"ZIBBIT_VISITS", 1}}, {}, {26}, {}, SEGUE_PEACE, {}},
        {"hostile even with the pet aboard", {{"TALKING_PET", 1}, {"ZIBBIT_HOSTILE", 1}, {"ZIBBIT_VISITS", 2}}, {},
         {23}, {}, SEGUE_HOSTILE, {{"ZIBBIT_VISITS", 3}}},
    };
    RunCases(CONV_ZIBBIT, kPhrases, kProps, cases);
}

TEST_F(ZibbitComm, ZombieTalk)
{
    // Asking a topic's question puts its follow-up at the head of the list: after 72 come 74 and
    // then the untouched topics. 82 is an exception to the next-number answers, since 83 is itself
    // a reply: 82 is answered with 61 and 83 with 65, the same phrases that answer 60 and 64 for
    // friends. Learning of the zombies also sets ZIBBIT_VISITS back to 0, from 2 in the friends'
    // row, whose greeting is 9 + 2 = 11.
    const std::vector<ScriptCase> cases = {
        {"zombies, unknown: four topics", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}}, {}, {9}, {68, 72, 76, 82, 84},
         SEGUE_HOSTILE, {{"MET_NORMAL_ZIBBIT", 0}}},
        {"the chosen topic comes first", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}}, {72}, {9, 73}, {74, 68, 76, 82, 84},
         SEGUE_HOSTILE, {}},
        {"the last question of a topic", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}}, {68, 70}, {9, 69, 71}, {}, SEGUE_HOSTILE,
         {}},
        {"82 is answered with 61, then 83 tells of the zombies", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}}, {82, 83},
         {9, 61, 65}, {}, SEGUE_HOSTILE, {{"KNOW_ZIBBIT_ZOMBIES", 1}, {"ZIBBIT_VISITS", 0}}},
        {"a peaceful goodbye to the zombies", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}}, {84}, {9, 85}, {}, SEGUE_PEACE, {}},
        {"zombies known", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"KNOW_ZIBBIT_ZOMBIES", 1}}, {}, {17}, {}, SEGUE_HOSTILE,
         {}},
        {"zombies after the pet's visit", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"TALKING_PET_VISITS", 1}}, {}, {13}, {},
         SEGUE_HOSTILE, {}},
        {"zombies met before as friends", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"MET_NORMAL_ZIBBIT", 1}}, {}, {9},
         {58, 60, 56, 66}, SEGUE_HOSTILE, {}},
        {"the friends' questions in turn", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"MET_NORMAL_ZIBBIT", 1}}, {60, 62},
         {9, 61, 63}, {64, 58, 56, 66}, SEGUE_HOSTILE, {}},
        {"the friends learn of the zombies", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"MET_NORMAL_ZIBBIT", 1},
         {"ZIBBIT_VISITS", 2}}, {60, 62, 64}, {11, 61, 63, 65}, {}, SEGUE_HOSTILE,
         {{"KNOW_ZIBBIT_ZOMBIES", 1}, {"ZIBBIT_VISITS", 0}}},
        {"a friendly parting", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"MET_NORMAL_ZIBBIT", 1}}, {66}, {9, 67}, {},
         SEGUE_PEACE, {}},
    };
    RunCases(CONV_ZIBBIT, kPhrases, kProps, cases);
}

TEST_F(ZibbitComm, HomeworldTalkWithThePetAboard)
{
    const std::map<std::string, int> home = {{"TALKING_PET", 1}, {"GLOBAL_FLAGS_AND_DATA", kHome}};
    // The argument is a copy, so home itself stays unchanged. insert does not overwrite a key that
    // is already present, so a value given in the row wins over the one in home.
    auto with = [&](std::map<std::string, int> more) {
        more.insert(home.begin(), home.end());
        return more;
    };
    // Follow-ups take the place of the question asked: 36 gives way to 38 and 32 to 34. The last
    // row sets two more states, and there 36 is not offered at all and 34 does not follow 32.
    const std::vector<ScriptCase> cases = {
        {"the home talk", home, {}, {27}, {36, 28, 29, 32, 40, 42}, SEGUE_PEACE, {{"KNOW_HOMEWORLD", 0x4000}}},
        {"either gift takes both away", home, {29}, {27, 30}, {36, 32, 40, 42}, SEGUE_PEACE, {}},
        {"questions go one by one", home, {36, 32}, {27, 37, 33}, {38, 28, 29, 34, 40, 42}, SEGUE_PEACE, {}},
        {"tricks mentioned twice hide 34", with({{"ZIBBIT_MENTIONED_TRICKS", 2}, {"MET_NORMAL_ZIBBIT", 1}}), {32},
         {27, 33}, {28, 29, 40, 42}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_ZIBBIT, kPhrases, kProps, cases);
}

TEST_F(ZibbitComm, TalkingWithFreeZibbitMeetsThem)
{
    // Both directions are checked: a talk without zombies sets MET_NORMAL_ZIBBIT to 1, and one
    // with zombies leaves it at 0.
    for (const auto& [zombies, met] : {std::pair<int, uint32_t>{0, 1}, {1, 0}}) {
        // Without this, the 1 left by the first round would still be there when the second expects
        // 0.
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("ZIBBIT_ZOMBIE_BLOBBIES", zombies);
        Play(CONV_ZIBBIT, kPhrases, {});
        End();
        EXPECT_EQ(getGameState("MET_NORMAL_ZIBBIT"), met) << zombies;
    }
}

TEST_F(ZibbitComm, TheGiftIsTakenOncePerTalk)
{
    setGameState("TALKING_PET", 1);
    setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
    GlobData.sis.totalBioMass = 100;
    Play(CONV_ZIBBIT, kPhrases, {28});
    // The gift adds 500 to the 100 already held.
    EXPECT_EQ(GlobData.sis.totalBioMass, 600);
    // Taking 28 must withdraw 29 as well, so both are looked for among the remaining replies.
    for (int r : Offered()) {
        EXPECT_NE(r, 28);
        EXPECT_NE(r, 29);
    }
    End();
    // A full hold stays full.
    GlobData.sis.totalBioMass = 65400;
    // A new talk offers the gift again, so the withdrawal lasts for one talk only. Here 65400 +
    // 500 would be 65900, and the total is held at 65535, the largest 16-bit value.
    Play(CONV_ZIBBIT, kPhrases, {29});
    EXPECT_EQ(GlobData.sis.totalBioMass, 65535);
    End();
}

TEST_F(ZibbitComm, ShipsGivenInTheFarewellStillEndInABattle)
{
    // The number of ships falls with the difficulty setting: four at 0 and two at 2.
    for (const auto& [difficulty, ships] : {std::pair<uint8_t, int>{0, 4}, {2, 2}}) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(difficulty));
        // Emptied each round, or the four escorts of the first would be counted along with the two
        // of the second.
        ReinitQueue(&GlobData.escortQueue);
        GlobData.sis.difficulty = difficulty;
        for (const char* p : kProps)
            setGameState(p, 0);
        setGameState("TALKING_PET", 1);
        setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
        Start(CONV_ZIBBIT, kPhrases);
        // The flag must be up before Choose(42) and is lowered straight after it, so that the next
        // round starts with it down.
        g_commTalkDone = true;  // the speech is not played
        Choose(42);
        g_commTalkDone = false;
        EXPECT_EQ(CountEscortsOfRace(17), ships);
        // The gift does not buy peace: the talk still ends in a battle, and ZIBBIT_HOSTILE stays
        // set for later meetings.
        EXPECT_EQ(GetConversationSegue(), SEGUE_HOSTILE);
        EXPECT_EQ(getGameState("ZIBBIT_HOSTILE"), 1u);
        End();
    }
}

TEST_F(ZibbitComm, FarewellAtTheEndOfTheGame)
{
    // ZIBBIT_HOSTILE is set on purpose: it would give greeting 21 and a battle in an ordinary
    // talk, but at the end of the game the farewell comes first.
    const std::vector<ScriptCase> cases = {
        {"the credits' farewell", {{"ZIBBIT_HOSTILE", 1}}, {}, {86}, {}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_ZIBBIT, kPhrases, kProps, cases, ACTIVITY_GAME_END);
}

}  // namespace

}  // namespace zibbit_comm_test
