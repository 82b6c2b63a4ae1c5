// The WEZZET script: greetings, the endless ramble, the turns that end in
// battle, the second world and the ambush, from tables of game states.
#include "core/runtime/random.h"
#include "game/comm/scripts/script_case_table.h"
#include "game/state/game_globals.h"

namespace wezzet_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Rows count on these states being zero unless they set them: the row that starts with
// WEZZET_VISITS at 7 expects KNOW_HOMEWORLD to be 0, although the row before it ends with 1 << 12.
// A state that a new row sets or expects belongs in this list too.
const std::vector<const char*> kProps = {
    "GLOBAL_FLAGS_AND_DATA", "SUN_DEVICE", "WEZZET_KNOW_AMBUSH", "WEZZET_VISITS", "WEZZET_HOME_VISITS",
    "WEZZET_SUN_VISITS", "WEZZET_RAMBLE", "WEZZET_INFO", "WEZZET_INSULTS", "WEZZET_AMBUSH", "WEZZET_FELL_FOR_AMBUSH",
    "NO_TRICK_AT_SUN", "KNOW_HOMEWORLD", "KNOW_ABOUT_SHATTERED"};

// The highest phrase number in the table is 109, spoken when the trick is proposed at the second
// world.
constexpr int kPhrases = 109;

// A state of the global generator whose next draws fall on the talk side
// (low byte 76 or more) or the battle side, in the order given.
uint32_t SeedFor(std::initializer_list<bool> battles)
{
    // Seeds are tried upward from 1 and the first that fits is returned, so the same list gives
    // the same seed on each run. There is no upper limit, and every further entry thins out the
    // seeds that fit, so the lists are kept short.
    for (uint32_t s = 1;; ++s) {
        uint32_t state = s;
        bool fits = true;
        for (bool battle : battles) {
            // The step comes before the test because the seed itself is not a draw. A low byte of
            // 75 counts as battle, 76 as talk.
            state = RandomStep(state);
            if (((state & 0xFF) < 76) != battle) {
                fits = false;
                break;
            }
        }
        if (fits)
            return s;
    }
}

// The tests reseed the global generator, so its state is saved once the base is set up and put
// back before the base is torn down.
class WezzetComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        ScriptTableTest::SetUp();
        saved_ = g_randomState;
    }
    void TearDown() override
    {
        g_randomState = saved_;
        ScriptTableTest::TearDown();
    }
    uint32_t saved_ = 0;
};

// SeedFor predicts draws with RandomStep alone; this checks that seeding and drawing through the
// global generator gives the same sides in the same order.
TEST_F(WezzetComm, SeedsFallWhereAsked)
{
    SeedGlobalRandom(SeedFor({true, false}));
    EXPECT_LT(GlobalRandom() & 0xFF, 76u);
    EXPECT_GE(GlobalRandom() & 0xFF, 76u);
}

TEST_F(WezzetComm, GreetingsAndQuestionsFollowTheGameState)
{
    // A row holds its name, the states set beforehand, the replies chosen, the phrases spoken, the
    // replies still offered, the segue and the states expected afterwards. Several numbers are a
    // base plus a counter: away greetings are 71 + WEZZET_VISITS, home greetings 63 +
    // WEZZET_HOME_VISITS, insults 54 + WEZZET_INSULTS. With five insults used, 59 is offered.
    const std::vector<ScriptCase> cases = {
        {"the sun device aboard", {{"SUN_DEVICE", 1}}, {}, {103}, {}, SEGUE_HOSTILE, {{"WEZZET_VISITS", 1}}},
        {"the sun device, later", {{"SUN_DEVICE", 1}, {"WEZZET_VISITS", 1}}, {}, {104}, {}, SEGUE_HOSTILE,
         {{"WEZZET_VISITS", 1}}},
        {"the sun device, quietly", {{"SUN_DEVICE", 1}, {"WEZZET_VISITS", 7}}, {}, {}, {}, SEGUE_HOSTILE,
         {{"WEZZET_VISITS", 7}}},
        {"the ambush known", {{"WEZZET_KNOW_AMBUSH", 1}}, {}, {100}, {}, SEGUE_HOSTILE, {}},
        {"first meeting away", {}, {}, {71}, {62, 53, 54, 51}, SEGUE_HOSTILE,
         {{"WEZZET_VISITS", 1}, {"KNOW_HOMEWORLD", 1 << 12}}},
        {"greetings away stop at the eighth", {{"WEZZET_VISITS", 7}}, {}, {78}, {62, 53, 54, 51}, SEGUE_HOSTILE,
         {{"WEZZET_VISITS", 7}, {"KNOW_HOMEWORLD", 0}}},
        {"insults are offered in turn", {{"WEZZET_VISITS", 2}, {"WEZZET_INSULTS", 5}}, {}, {73}, {62, 53, 59, 51},
         SEGUE_HOSTILE, {}},
        {"leaving away", {{"WEZZET_VISITS", 2}}, {51}, {73, 52}, {}, SEGUE_HOSTILE, {}},
        {"at home", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"WEZZET_HOME_VISITS", 2}, {"WEZZET_INFO", 4}}, {}, {65},
         {39, 79, 80, 81, 98}, SEGUE_HOSTILE, {{"WEZZET_HOME_VISITS", 3}}},
        {"at home, the shattered world asked about",
         {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"KNOW_ABOUT_SHATTERED", 1}, {"WEZZET_AMBUSH", 1}}, {90}, {63, 91},
         {35, 79, 80, 81, 99, 98}, SEGUE_HOSTILE, {{"KNOW_ABOUT_SHATTERED", 2}}},
        {"at home after the ambush", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"WEZZET_FELL_FOR_AMBUSH", 1},
                                      {"KNOW_ABOUT_SHATTERED", 1}, {"WEZZET_AMBUSH", 1}},
         {98}, {63, 2}, {}, SEGUE_HOSTILE, {}},
        {"the second world", {{"GLOBAL_FLAGS_AND_DATA", 0x40}}, {94}, {92, 95}, {82}, SEGUE_HOSTILE,
         {{"WEZZET_SUN_VISITS", 1}, {"KNOW_HOMEWORLD", 1 << 12}}},
        {"the second world makes peace", {{"GLOBAL_FLAGS_AND_DATA", 0x40}, {"WEZZET_SUN_VISITS", 1}}, {82},
         {93, 83}, {}, SEGUE_PEACE, {}},
        {"the trick proposed at the second world",
         {{"GLOBAL_FLAGS_AND_DATA", 0x40}, {"WEZZET_SUN_VISITS", 2}, {"WEZZET_AMBUSH", 1}}, {99}, {109}, {94, 82},
         SEGUE_HOSTILE, {{"NO_TRICK_AT_SUN", 1}, {"WEZZET_SUN_VISITS", 3}}},
        {"the second world after the ambush",
         {{"GLOBAL_FLAGS_AND_DATA", 0x40}, {"WEZZET_SUN_VISITS", 1}, {"WEZZET_FELL_FOR_AMBUSH", 1}}, {101}, {93, 102},
         {94, 96, 82}, SEGUE_HOSTILE, {}},
        {"the ambush falls in place",
         {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"WEZZET_AMBUSH", 1}, {"WEZZET_HOME_VISITS", 1}}, {99, 87, 88, 89},
         {64, 1, 106, 84, 106, 85, 106, 86, 108}, {}, SEGUE_PEACE, {{"WEZZET_FELL_FOR_AMBUSH", 1}}},
    };
    for (const ScriptCase& c : cases) {
        // Rows run one at a time so that each starts on a fresh seed; in a single call, the draws
        // of one row would shift those of the next. Only the first three draws are held to the
        // talk side.
        SeedGlobalRandom(SeedFor({false, false, false}));
        RunCases(CONV_WEZZET, kPhrases, kProps, {c});
    }
}

TEST_F(WezzetComm, AQuestionRamblesAndTheNextCountedOneIsGone)
{
    for (const char* p : kProps)
        setGameState(p, 0);
    setGameState("WEZZET_VISITS", 2);
    setGameState("WEZZET_RAMBLE", 23);
    // One talk-side draw for each of the two questions, 54 and 62.
    SeedGlobalRandom(SeedFor({false, false}));
    Play(CONV_WEZZET, kPhrases, {54});
    // Ramble line 24 tells of the shattered world.
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{73, 26, 107}));
    EXPECT_EQ(getGameState("WEZZET_RAMBLE"), 24u);
    EXPECT_EQ(getGameState("WEZZET_INSULTS"), 1u);
    // WEZZET_INSULTS is now 1, yet 55 is not offered in place of 54: the insult is gone for this
    // talk.
    EXPECT_EQ(Offered(), (std::vector<int>{62, 53, 51}));
    Choose(62);  // does not count
    // The list grows over the whole talk, so the first three phrases are still at its head.
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{73, 26, 107, 27, 107}));
    EXPECT_EQ(getGameState("KNOW_ABOUT_SHATTERED"), 2u);
    EXPECT_EQ(Offered(), (std::vector<int>{53, 51}));
    EXPECT_EQ(GetConversationSegue(), SEGUE_HOSTILE);
}

TEST_F(WezzetComm, ABadTurnEndsTheTalkInBattle)
{
    for (const char* p : kProps)
        setGameState(p, 0);
    setGameState("WEZZET_VISITS", 2);
    // Ramble lines are phrase 3 + WEZZET_RAMBLE, so 31 gives phrase 34, the last one, and the
    // counter returns to 0.
    setGameState("WEZZET_RAMBLE", 31);
    SeedGlobalRandom(SeedFor({true}));
    Play(CONV_WEZZET, kPhrases, {62});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{73, 34, 52}));
    EXPECT_EQ(getGameState("WEZZET_RAMBLE"), 0u);  // wrapped
    EXPECT_TRUE(Offered().empty());
    EXPECT_EQ(GetConversationSegue(), SEGUE_HOSTILE);
}

TEST_F(WezzetComm, AtHomeTheBattleTurnAnswersWithTheHomeLine)
{
    for (const char* p : kProps)
        setGameState(p, 0);
    setGameState("GLOBAL_FLAGS_AND_DATA", 0x80);
    setGameState("WEZZET_HOME_VISITS", 7);
    // The home question offered is 35 + WEZZET_INFO, so 15 makes it 50.
    setGameState("WEZZET_INFO", 15);
    SeedGlobalRandom(SeedFor({true}));
    Play(CONV_WEZZET, kPhrases, {50});
    // The ramble starts at 0 and gives phrase 3; then phrase 2 closes the talk where 52 does away
    // from home.
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{70, 3, 2}));
    EXPECT_EQ(getGameState("WEZZET_INFO"), 0u);  // counts modulo 16
}

TEST_F(WezzetComm, OuttakesArePeaceful)
{
    // The activity has to be set before GetConversationData, since the segue is checked straight
    // after it, with no talk started.
    GameActivity = ACTIVITY_GAME_END;
    ConversationData* data = GetConversationData(CONV_WEZZET);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
    data->uninit();
}

}  // namespace

}  // namespace wezzet_comm_test
