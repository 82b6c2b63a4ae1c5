// The talking pet's branches, as tables of game states and choices: the
// homeworld with its ZIBBIT, the cage, the pet on board, the plan against
// the XANDREL, the final battle and the farewell.
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace talking_pet_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// The phrase count handed to Start, Play and RunCases; the highest phrase the tables expect is
// 112, the credits' farewell.
constexpr int kPhrases = 112;

// The game states these tests set or check. Clear zeroes them, and RunCases gets the same list, so
// a state used in a new case belongs here too; otherwise a value left by one case could steer the
// next.
const std::vector<const char*> kProps = {
    "TALKING_PET_HOME_VISITS", "TALKING_PET_VISITS", "TALKING_PET", "TALKING_PET_ON_SHIP", "TALKING_PET_INFO",
    "TALKING_PET_SUGGESTIONS", "SHIP_TO_COMPEL", "READY_TO_CONFUSE_XANDREL", "AWARE_OF_VALDECOR",
    "VYLLIX_BOMB_STATE", "HOLLEK_BOMB_ON_SHIP", "XANDREL_MESSED_UP", "SKORRITH_LIED", "LEARNED_TALKING_PET",
    "KNOW_ZIBBIT_ZOMBIES", "MEVVIK_PROTECTOR_ON_SHIP", "PLAYER_HYPNOTIZED", "ZIBBIT_ZOMBIE_BLOBBIES",
    "ZIBBIT_VISITS", "ZIBBIT_HOME_VISITS", "QUENDEL_STACK_2", "KNOW_HOMEWORLD"};

// Adds to the table fixture a reset for conversations driven by hand and a Talk helper for the
// branches in which the pet uses its power. TearDown undoes the globals that the tests here
// change: the talk flag, the ship queue and the sound flags.
class TalkingPetComm : public commtest::ScriptTableTest {
protected:
    void TearDown() override
    {
        g_commTalkDone = false;
        ReinitQueue(&GlobData.npcShipQueue);
        GlobData.SoundFlags = 0;
        commtest::ScriptTableTest::TearDown();
    }
    // Needed before a conversation that does not go through RunCases: game states outlive a
    // conversation, and phrases from an earlier one would otherwise still stand in the speech log.
    void Clear()
    {
        for (const char* p : kProps)
            setGameState(p, 0);
        g_speech = commtest::SpeechLog{};
    }
    // The speech taken as played (the pet's power plays it), then the choices.
    void Talk(const std::vector<int>& choices)
    {
        Start(CONV_TALKING_PET, kPhrases);
        g_commTalkDone = true;
        for (int c : choices)
            Choose(c);
    }
};

TEST_F(TalkingPetComm, AtTheHomeworldThePetHypnotises)
{
    // The queued ship selects the homeworld branch: with it an empty state opens with phrase 1,
    // while in TheCagedPet, which queues no ship, an empty state opens with phrase 22.
    AddShipToQueue(17, &GlobData.npcShipQueue, 0);  // the ZIBBIT are there
    const std::map<std::string, int> shield = {{"MEVVIK_PROTECTOR_ON_SHIP", 1}};
    // The fields are the name, starting states, responses chosen, phrases expected, responses
    // offered at the end, segue and states afterwards. A response is usually answered by the
    // phrase one above it: choosing 2 and then 4 gives phrases 1, 3 and 5, where 1 is the
    // greeting. An empty offer means that the talk has ended.
    const std::vector<ScriptCase> cases = {
        {"first visit", {{"ZIBBIT_VISITS", 3}}, {}, {1}, {2, 10, 14}, SEGUE_PEACE,
         {{"TALKING_PET_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 0x4000}, {"ZIBBIT_VISITS", 0}}},
        {"the zombie topic once they are known", {{"KNOW_ZIBBIT_ZOMBIES", 1}}, {}, {1}, {2, 6, 10, 14}, SEGUE_PEACE,
         {}},
        {"the chosen topic comes first", {}, {10}, {1, 11}, {12, 2, 14}, SEGUE_PEACE, {}},
        {"without the protector the player is taken over", {}, {2, 4}, {1, 3, 5}, {}, SEGUE_PEACE,
         {{"KNOW_ZIBBIT_ZOMBIES", 1}, {"PLAYER_HYPNOTIZED", 1}}},
        {"with it the ZIBBIT attack", shield, {14}, {1, 15, 21}, {}, SEGUE_HOSTILE,
         {{"KNOW_ZIBBIT_ZOMBIES", 1}, {"PLAYER_HYPNOTIZED", 0}}},
        {"second visit, unprotected", {{"TALKING_PET_HOME_VISITS", 1}}, {}, {16}, {}, SEGUE_PEACE,
         {{"TALKING_PET_HOME_VISITS", 2}, {"PLAYER_HYPNOTIZED", 1}}},
        {"fifth visit, protected: the count stays", {{"TALKING_PET_HOME_VISITS", 4}, {"MEVVIK_PROTECTOR_ON_SHIP", 1}},
         {}, {19, 21}, {}, SEGUE_HOSTILE, {{"TALKING_PET_HOME_VISITS", 4}}},
    };
    RunCases(CONV_TALKING_PET, kPhrases, kProps, cases);
}

TEST_F(TalkingPetComm, TheCagedPet)
{
    // LEARNED_TALKING_PET decides what follows response 31: without it 33 can be chosen, which
    // sets SKORRITH_LIED, and with it 35 is offered instead. The last case starts four ZIBBIT and
    // QUENDEL states above zero, so that their zeros afterwards prove that taking the pet resets
    // them.
    const std::vector<ScriptCase> cases = {
        {"the cage", {}, {}, {22}, {23, 31, 37}, SEGUE_PEACE, {}},
        {"after the first question", {}, {23}, {22, 24}, {27, 25, 31, 37}, SEGUE_PEACE, {}},
        {"a lie told before the pet is understood", {}, {31, 33}, {22, 32, 34}, {23, 37}, SEGUE_PEACE,
         {{"SKORRITH_LIED", 1}}},
        {"understood, the pet explains", {{"LEARNED_TALKING_PET", 1}}, {31}, {22, 32}, {23, 35, 37}, SEGUE_PEACE,
         {}},
        {"taking the pet along", {{"ZIBBIT_ZOMBIE_BLOBBIES", 1}, {"ZIBBIT_VISITS", 2}, {"ZIBBIT_HOME_VISITS", 1},
         {"QUENDEL_STACK_2", 1}}, {23, 25}, {22, 24, 26}, {}, SEGUE_PEACE,
         {{"TALKING_PET", 1}, {"TALKING_PET_ON_SHIP", 1}, {"ZIBBIT_ZOMBIE_BLOBBIES", 0}, {"ZIBBIT_VISITS", 0},
          {"ZIBBIT_HOME_VISITS", 0}, {"QUENDEL_STACK_2", 0}}},
    };
    RunCases(CONV_TALKING_PET, kPhrases, kProps, cases);
}

TEST_F(TalkingPetComm, WithTheZibbitDeadTheCageTalkSkipsAQuestion)
{
    Clear();
    // With race 17 dead, phrase 110 replaces the greeting 22, and response 23 leads on to 29 where
    // the living race's table has 27.
    KillRace(17);
    Play(CONV_TALKING_PET, kPhrases, {23});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{110, 24}));
    EXPECT_EQ(Offered(), (std::vector<int>{29, 25, 31, 37}));
    End();
}

TEST_F(TalkingPetComm, ThePetCompelsThePlayerWithItsPower)
{
    Clear();
    // Talk is used here rather than Play, because the speech has to count as played before the
    // responses that bring in the power.
    Talk({37, 39});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{22, 38, 40}));
    // The disabled bit of this animation shows whether the power is awake: clear here after
    // response 39, and set again once a new conversation has started.
    EXPECT_EQ(CurrentConversation.ambient[16].flags & ANIM_DISABLED, 0);
    EXPECT_EQ(Offered(), (std::vector<int>{41, 42, 43}));
    Choose(42);
    EXPECT_EQ(getGameState("TALKING_PET_ON_SHIP"), 1u);
    End();
    // The next conversation starts with the power asleep again.
    Clear();
    Start(CONV_TALKING_PET, kPhrases);
    EXPECT_NE(CurrentConversation.ambient[16].flags & ANIM_DISABLED, 0);
    End();
}

TEST_F(TalkingPetComm, OnBoard)
{
    const std::map<std::string, int> aboard = {{"TALKING_PET_ON_SHIP", 1}};
    // Map insert skips keys that are already present, so a value given by the case wins over the
    // one in the shared base.
    auto with = [&](std::map<std::string, int> more) {
        more.insert(aboard.begin(), aboard.end());
        return more;
    };
    // The greeting is phrase 54 plus TALKING_PET_VISITS: 2 gives 56, and 7 gives 61 with the count
    // staying at 7. Without the protector the first talk skips 54, plays 55 and leaves the count
    // at 2. Information follows 46 plus its counter, so 2 gives 48 and 7 gives 53; advice at 7
    // gives 87.
    const std::vector<ScriptCase> cases = {
        {"unprotected, the first talk starts at 55", aboard, {}, {55}, {45, 79, 88, 92}, SEGUE_PEACE,
         {{"TALKING_PET_VISITS", 2}}},
        {"protected, at 54", with({{"MEVVIK_PROTECTOR_ON_SHIP", 1}}), {}, {54}, {45, 79, 88, 92}, SEGUE_PEACE,
         {{"TALKING_PET_VISITS", 1}}},
        {"the eighth talk repeats", with({{"TALKING_PET_VISITS", 7}}), {}, {61}, {45, 79, 88, 92}, SEGUE_PEACE,
         {{"TALKING_PET_VISITS", 7}}},
        {"information and advice stop at their last phrases",
         with({{"TALKING_PET_VISITS", 2}, {"TALKING_PET_INFO", 7}, {"TALKING_PET_SUGGESTIONS", 7}}), {45, 79},
         {56, 53, 87}, {88, 92}, SEGUE_PEACE, {{"TALKING_PET_INFO", 7}, {"TALKING_PET_SUGGESTIONS", 7}}},
        {"information grows", with({{"TALKING_PET_VISITS", 2}, {"TALKING_PET_INFO", 2}}), {45}, {56, 48},
         {79, 88, 92}, SEGUE_PEACE, {{"TALKING_PET_INFO", 3}}},
        {"a ship to compel", with({{"TALKING_PET_VISITS", 2}, {"SHIP_TO_COMPEL", 1}}), {77}, {56, 78}, {},
         SEGUE_PEACE, {{"SHIP_TO_COMPEL", 0}}},
        {"the lie taken back", with({{"TALKING_PET_VISITS", 2}, {"SKORRITH_LIED", 1}, {"LEARNED_TALKING_PET", 1}}),
         {90}, {56, 91}, {45, 79, 88, 92}, SEGUE_PEACE, {{"SKORRITH_LIED", 0}}},
        {"help and back", with({{"TALKING_PET_VISITS", 2}}), {88, 102, 108}, {56, 89, 103, 109},
         {45, 79, 88, 92}, SEGUE_PEACE, {}},
        {"help offers one question at a time", with({{"TALKING_PET_VISITS", 2}}), {88, 94}, {56, 89, 95},
         {96, 102, 108}, SEGUE_PEACE, {}},
        {"goodbye", with({{"TALKING_PET_VISITS", 2}, {"SHIP_TO_COMPEL", 1}}), {92}, {56, 93}, {}, SEGUE_PEACE,
         {{"SHIP_TO_COMPEL", 0}}},
    };
    RunCases(CONV_TALKING_PET, kPhrases, kProps, cases);
}

TEST_F(TalkingPetComm, ThePowerTwice)
{
    Clear();
    setGameState("TALKING_PET_ON_SHIP", 1);
    setGameState("TALKING_PET_VISITS", 2);
    // The second use is a chain with a single way on: after 96 just 98 is offered, and after 98
    // just 100. The visit count of 2 set above accounts for the opening phrase 56.
    Talk({88, 94, 96});
    EXPECT_EQ(Offered(), (std::vector<int>{98}));
    Choose(98);
    EXPECT_EQ(Offered(), (std::vector<int>{100}));
    Choose(100);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{56, 89, 95, 97, 99, 101}));
    End();
}

TEST_F(TalkingPetComm, ThePlanAgainstTheXandrel)
{
    const std::map<std::string, int> ready = {{"READY_TO_CONFUSE_XANDREL", 1}, {"SHIP_TO_COMPEL", 1},
                                              {"TALKING_PET_ON_SHIP", 1}};
    auto with = [&](std::map<std::string, int> more) {
        more.insert(ready.begin(), ready.end());
        return more;
    };
    // READY_TO_CONFUSE_XANDREL takes precedence over the usual greeting on board. With
    // VYLLIX_BOMB_STATE at 3 the plan starts at phrase 64, or 111 is played if XANDREL_MESSED_UP
    // is already set. In the cases with a lower bomb state phrase 65 comes first, followed by 67
    // if the HOLLEK bomb is aboard and by 66 if not.
    const std::vector<ScriptCase> cases = {
        {"the bomb installed: the plan", with({{"VYLLIX_BOMB_STATE", 3}}), {71, 73}, {64, 72, 74}, {}, SEGUE_PEACE,
         {{"READY_TO_CONFUSE_XANDREL", 0}, {"SHIP_TO_COMPEL", 0}, {"AWARE_OF_VALDECOR", 1},
          {"XANDREL_MESSED_UP", 1}}},
        {"the plan already carried out", with({{"VYLLIX_BOMB_STATE", 3}, {"XANDREL_MESSED_UP", 1}}), {}, {111}, {},
         SEGUE_PEACE, {{"READY_TO_CONFUSE_XANDREL", 0}}},
        {"no bomb yet", with({{"VYLLIX_BOMB_STATE", 1}}), {}, {65, 66}, {}, SEGUE_PEACE, {}},
        {"the HOLLEK bomb aboard", with({{"HOLLEK_BOMB_ON_SHIP", 1}}), {}, {65, 67}, {}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_TALKING_PET, kPhrases, kProps, cases);
}

TEST_F(TalkingPetComm, FinalBattleAndFarewell)
{
    // Not const, because the same case is run again below with another expected phrase.
    std::vector<ScriptCase> cases = {
        {"the final battle", {{"SHIP_TO_COMPEL", 1}}, {}, {63}, {}, SEGUE_HOSTILE, {{"SHIP_TO_COMPEL", 0}}},
    };
    RunCases(CONV_TALKING_PET, kPhrases, kProps, cases, ACTIVITY_FINAL_BATTLE);
    // This sound flag turns phrase 63 into 62 and leaves the rest of the outcome unchanged.
    // TearDown clears it for the next test.
    GlobData.SoundFlags = 0x20;
    cases[0].phrases = {62};
    RunCases(CONV_TALKING_PET, kPhrases, kProps, cases, ACTIVITY_FINAL_BATTLE);
    cases = {{"the credits' farewell", {{"TALKING_PET_ON_SHIP", 1}}, {}, {112}, {}, SEGUE_PEACE, {}}};
    RunCases(CONV_TALKING_PET, kPhrases, kProps, cases, ACTIVITY_GAME_END);
}

}  // namespace

}  // namespace talking_pet_comm_test
