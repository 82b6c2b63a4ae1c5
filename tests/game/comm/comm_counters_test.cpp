// Conversation counters stop at the largest value their saved width keeps;
// the greeting counters speak the phrase of their value and count the visit.
#include "game/comm/comm_counters.h"
#include "game/comm/conversation_harness.h"
#include "game/game_fixture.h"
#include "game/state/game_state.h"

namespace comm_counters_test {

namespace {

// Checks the conversation counters on two levels: setting or stepping one by name, and the
// greeting calls that read a counter, speak the phrase for its value and write the counter back.
// Both fixtures run their base setup first and then start a game or a talk. The tests put a known
// value in the game state, make the call, and compare what is stored, returned or spoken. A value
// past a counter's limit has to be held there, not wrapped round.
class CommCounters : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
    }
};

TEST_F(CommCounters, CountersSaturateAtTheirSavedWidth)
{
    const struct {
        const char* name;
        uint32_t set;
        uint32_t kept;
    } cases[] = {
        {"NO_PORTAL_VISITS", 2, 1},  {"TEMU_RAK_VISITS", 4, 3},  {"HARNASK_VISITS", 8, 7},
        {"HARNASK_VISITS", 5, 5},    {"WEZZET_RAMBLE", 40, 31},  {"WEZZET_INFO", 16, 15},
        {"PLIM_PERSONAL_INFO", 9, 7}, {"QUENDEL_HINTS", 3, 3},   {"BOMB_VISITS", 0, 0},
    };
    // Storing has to clamp rather than drop high bits: 40 in WEZZET_RAMBLE becomes 31, where
    // masking to five bits would give 8.
    for (const auto& c : cases) {
        SetCounterState(c.name, c.set);
        EXPECT_EQ(getGameState(c.name), c.kept) << c.name << " " << c.set;
    }
}

TEST_F(CommCounters, SteppingStopsAtTheLimitAndUnknownNamesAreNotLimited)
{
    // Six is one below the limit, so the first step reaches 7 and the second has to stay there.
    setGameState("QUENDEL_VISITS", 6);
    EXPECT_EQ(StepCounterState("QUENDEL_VISITS"), 7u);
    EXPECT_EQ(StepCounterState("QUENDEL_VISITS"), 7u);
    EXPECT_EQ(SavedCounterLimit("SOME_OTHER_PROPERTY"), 0xFFFFFFFFu);
    SetCounterState("SOME_OTHER_PROPERTY", 300);
    EXPECT_EQ(getGameState("SOME_OTHER_PROPERTY"), 300u);
}

// The greetings, with a conversation's phrase table in place and what the
// captain says recorded.
class GreetingCounters : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        commtest::ConversationTest::SetUp();
        Start(CONV_KESSIK, 120);
    }
};

TEST_F(GreetingCounters, EachGreetingSpeaksItsValuesPhraseAndCountsTheVisit)
{
    // Past 3, FOUR falls silent but counts on up to 7, while FOUR_CAPPED repeats phrase 14 and
    // brings 6 back to 3.
    enum Kind { FIRST_AND_LATER, FOUR, FOUR_CAPPED };
    const struct {
        Kind kind;
        uint32_t before;
        int spoken;  // -1: nothing said
        uint32_t after;
    } cases[] = {
        {FIRST_AND_LATER, 0, 11, 1}, {FIRST_AND_LATER, 1, 12, 1}, {FIRST_AND_LATER, 2, -1, 3},
        {FIRST_AND_LATER, 7, -1, 7},  // held at what a saved game keeps
        {FOUR, 0, 11, 1},  {FOUR, 1, 12, 2},  {FOUR, 2, 13, 3}, {FOUR, 3, 14, 3}, {FOUR, 4, -1, 5}, {FOUR, 7, -1, 7},
        {FOUR_CAPPED, 0, 11, 1}, {FOUR_CAPPED, 2, 13, 3}, {FOUR_CAPPED, 3, 14, 3}, {FOUR_CAPPED, 6, 14, 3},
    };
    const char* const counter = "HARNASK_VISITS";  // three bits in a saved game
    for (const auto& c : cases) {
        setGameState(counter, int(c.before));
        commtest::g_speech = commtest::SpeechLog{};
        switch (c.kind) {
        case FIRST_AND_LATER: GreetFirstAndLater(counter, 11, 12); break;
        case FOUR: GreetFourVisits(counter, 11, 12, 13, 14); break;
        case FOUR_CAPPED: GreetFourVisitsCapped(counter, 11, 12, 13, 14); break;
        }
        // Whole lists are compared, so -1 demands an empty log and a phrase spoken twice fails as
        // well.
        const std::vector<int> want = c.spoken < 0 ? std::vector<int>{} : std::vector<int>{c.spoken};
        EXPECT_EQ(commtest::g_speech.phrases, want) << "kind " << c.kind << " from " << c.before;
        EXPECT_EQ(getGameState(counter), c.after) << "kind " << c.kind << " from " << c.before;
    }
}

}  // namespace

}  // namespace comm_counters_test
