// Starting a conversation: the race tables, the alert when the alien
// attacks at once, the battle after a hostile talk, and the moon's letter.
#include <string>

#include "fakes/log_capture.h"
#include "game/comm/conversation_harness.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"

namespace {

struct Calls {
    std::vector<int> sides;
    int alerts = 0;
    int battles = 0;
    int sessions = 0;
    int ends = 0;
    int fight = 0;  // the alert's answer
};
Calls g_calls;

void FakeSide(int side) { g_calls.sides.push_back(side); }
uint8_t FakeAlert(void)
{
    ++g_calls.alerts;
    return g_calls.fight;
}
void FakeBattle(void) { ++g_calls.battles; }
void FakeEnd(void) { ++g_calls.ends; }
void FakeLoad(void) {}
void FakeStore(bool) {}
void FakeSession(void) { ++g_calls.sessions; }

class StartConversationTest : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        commtest::ConversationTest::SetUp();
        g_calls = Calls{};
        g_commEncounter = CommEncounterOps{FakeSide, FakeAlert, FakeBattle, FakeEnd, FakeLoad, FakeStore, FakeSession};
    }
    void TearDown() override
    {
        g_commEncounter = DefaultCommEncounterOps();
        ReinitQueue(&GlobData.npcShipQueue);
        commtest::ConversationTest::TearDown();
    }
};

// Race 20 is the one race whose number is not its conversation: its fleet
// talks through the VYLLIX script (id 26) and its own conversation (20) is
// started directly.
TEST(ConversationTables, RaceToConversation)
{
    const int expected[27] = {0,  1,  26, 3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 26, 21, 26, 26, 26, 25, 24};
    for (int race = 0; race < 27; ++race)
        EXPECT_EQ(ConversationIdOfRace(race), expected[race]) << race;
    EXPECT_EQ(ConversationIdOfRace(27), -1);
    EXPECT_EQ(ConversationIdOfRace(-1), -1);
}

TEST(ConversationTables, ConversationToTrackedRace)
{
    for (int id = 0; id <= 23; ++id)
        EXPECT_EQ(RaceOfConversationId(id), id);
    EXPECT_EQ(RaceOfConversationId(26), 16);
    EXPECT_EQ(RaceOfConversationId(27), 2);
    EXPECT_EQ(RaceOfConversationId(28), 11);
    EXPECT_EQ(RaceOfConversationId(29), 2);
}

TEST_F(StartConversationTest, AlertFightSkipsTheTalkButRunsPostAndUninit)
{
    AddShipToQueue(21, &GlobData.npcShipQueue, 0);
    g_calls.fight = 1;
    CommLuaState = nullptr;
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 1);
    EXPECT_EQ(g_calls.alerts, 1);
    EXPECT_EQ(g_calls.sessions, 0);
    // The uninit dropped the comm state the init opened.
    EXPECT_EQ(CommLuaState, nullptr);
    EXPECT_EQ(g_calls.battles, 1);
    EXPECT_EQ(g_calls.sides, (std::vector<int>{1, 0}));
    EXPECT_EQ(g_calls.ends, 1);
}

TEST_F(StartConversationTest, AlertTalkRunsTheConversation)
{
    AddShipToQueue(21, &GlobData.npcShipQueue, 0);
    g_calls.fight = 0;
    // The session leaves the segue at peace: no battle.
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 0);
    EXPECT_EQ(g_calls.sessions, 1);
    EXPECT_EQ(g_calls.battles, 0);
    EXPECT_EQ(getGameState("BATTLE_SEGUE"), 0u);
    EXPECT_EQ(getGameState("GLOBAL_FLAGS_AND_DATA"), 0u);
}

TEST_F(StartConversationTest, PeacefulStartTalksWithoutAlert)
{
    setGameState("TEMU_RAK_KILLED_ALL", 1);
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 0);
    EXPECT_EQ(g_calls.alerts, 0);
    EXPECT_EQ(g_calls.sessions, 1);
}

TEST_F(StartConversationTest, NoBattleWithoutShips)
{
    g_calls.fight = 1;
    EXPECT_EQ(StartConversation(CONV_OMBERLUX_PROBE), 0);
    EXPECT_EQ(g_calls.battles, 0);
    EXPECT_EQ(getGameState("BATTLE_SEGUE"), 0u);
}

TEST_F(StartConversationTest, EveryIdHasAConversation)
{
    for (int id = 0; id <= CONV_CORVATH_REBEL; ++id) {
        ConversationData* data = GetConversationData(id);
        ASSERT_NE(data, nullptr) << id;
        EXPECT_NE(data->intro, nullptr) << id;
        if (data->uninit)
            data->uninit();
    }
    // The VYLLIX talk, also for an id without a script of its own.
    for (int id : {1, 29}) {
        g_calls = Calls{};
        setGameState("BATTLE_SEGUE", 0);
        EXPECT_EQ(StartConversation(id), 0) << id;
        EXPECT_EQ(g_calls.sessions, 1) << id;
        EXPECT_EQ(CurrentConversation.id, static_cast<uint32_t>(CONV_VYLLIX)) << id;
    }
    // Id 24 talks as the XANDREL and builds no side; ids 1 and 20 none
    // either.
    for (int id : {24, 1, 20}) {
        g_calls = Calls{};
        StartConversation(id);
        EXPECT_TRUE(g_calls.sides.empty()) << id;
    }
}

TEST_F(StartConversationTest, AbortSkipsTheBattle)
{
    AddShipToQueue(21, &GlobData.npcShipQueue, 0);
    g_calls.fight = 1;
    SetActivityFlags(CHECK_ABORT);
    EXPECT_EQ(StartConversation(CONV_TEMURAK), 0);
    ClearActivityFlags(CHECK_ABORT);
    EXPECT_EQ(g_calls.battles, 0);
}

// The moon's letter used to be appended without looking at the name's
// 32-byte buffer.
TEST(MoonSuffix, BoundedByTheNameBuffer)
{
    char name[32] = "Vesta";
    EXPECT_TRUE(AppendMoonSuffix(name, sizeof name, 2));
    EXPECT_STREQ(name, "Vesta-C");
    EXPECT_TRUE(AppendMoonSuffix(name, sizeof name, 2));
    EXPECT_STREQ(name, "Vesta-C");  // not twice

    char full[32];
    std::string thirtyOne(31, 'n');
    std::memcpy(full, thirtyOne.c_str(), 32);
    char guard[8] = "GUARD";
    LogCapture log;
    EXPECT_FALSE(AppendMoonSuffix(full, sizeof full, 0));
    EXPECT_EQ(std::string(full), std::string(29, 'n') + "-A");
    EXPECT_STREQ(guard, "GUARD");
}

}  // namespace
