// Conversation counters stop at the largest value their saved width keeps.
#include "game/comm/comm_counters.h"
#include "game/game_fixture.h"
#include "game/state/game_state.h"

namespace {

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
    for (const auto& c : cases) {
        SetCounterState(c.name, c.set);
        EXPECT_EQ(getGameState(c.name), c.kept) << c.name << " " << c.set;
    }
}

TEST_F(CommCounters, SteppingStopsAtTheLimitAndUnknownNamesAreNotLimited)
{
    setGameState("QUENDEL_VISITS", 6);
    EXPECT_EQ(StepCounterState("QUENDEL_VISITS"), 7u);
    EXPECT_EQ(StepCounterState("QUENDEL_VISITS"), 7u);
    EXPECT_EQ(SavedCounterLimit("SOME_OTHER_PROPERTY"), 0xFFFFFFFFu);
    SetCounterState("SOME_OTHER_PROPERTY", 300);
    EXPECT_EQ(getGameState("SOME_OTHER_PROPERTY"), 300u);
}

}  // namespace
