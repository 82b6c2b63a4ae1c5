// The CORVATH rebels' script: the friendly talk, the yearly ships and the
// help in the final battle.
#include "game/comm/scripts/quiet_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace corvath_rebel_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

constexpr int kPhrases = 34;

const std::vector<const char*> kProps = {
    "CORVATH_REBEL_VISITS", "CORVATH_REBEL_INFO", "CORVATH_REBEL_TOLD_DRAVVI", "CORVATH_ABSORBED_DRAVVI",
    "DRAVVI_VISITS", "DRAVVI_HOME_VISITS", "KNOW_HOMEWORLD", "CORVATH_SHIP_YEAR", "CORVATH_SHIP_MONTH",
    "CORVATH_SHIP_DAY"};

class CorvathRebelComm : public commtest::QuietScriptTableTest {
protected:
    void TearDown() override
    {
        GlobData.sis.difficulty = 0;
        g_commResourceFlags = 0;
        ReinitQueue(&GlobData.escortQueue);
        ReinitQueue(&GlobData.shipStoreQueue);
        commtest::QuietScriptTableTest::TearDown();
    }
    // An escort with `room` places left for the race's ships (-1: an empty
    // escort and store, as wide as it comes).
    static void LeaveRoom(uint16_t race, int room)
    {
        ReinitQueue(&GlobData.escortQueue);
        ReinitQueue(&GlobData.shipStoreQueue);
        if (room < 0)
            return;
        while (EscortRoomLeft(race) > room && AddEscortShips(3, 1) > 0) {
        }
        ASSERT_EQ(EscortRoomLeft(race), room);
    }
    // The race's ships gained, in the escort or (on the hard difficulty)
    // the store.
    static int ShipsOf(uint16_t race) { return CountEscortsOfRace(race) + CountStoredShipsOfRace(race); }
};

TEST_F(CorvathRebelComm, FriendlyTalk)
{
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {1}, {5, 10, 15, 29}, SEGUE_PEACE, {{"CORVATH_REBEL_VISITS", 1}}},
        {"the fourth greeting stays", {{"CORVATH_REBEL_VISITS", 3}}, {}, {4}, {5, 10, 15, 29}, SEGUE_PEACE,
         {{"CORVATH_REBEL_VISITS", 3}}},
        {"past the greetings nothing is said", {{"CORVATH_REBEL_VISITS", 5}}, {}, {}, {5, 10, 15, 29}, SEGUE_PEACE,
         {{"CORVATH_REBEL_VISITS", 6}}},
        {"news once a talk", {}, {5}, {1, 6}, {10, 15, 29}, SEGUE_PEACE, {{"CORVATH_REBEL_INFO", 1}}},
        {"the last news repeats", {{"CORVATH_REBEL_INFO", 3}}, {5}, {1, 9}, {10, 15, 29}, SEGUE_PEACE,
         {{"CORVATH_REBEL_INFO", 3}}},
        {"past the news nothing is said", {{"CORVATH_REBEL_INFO", 4}}, {5}, {1}, {10, 15, 29}, SEGUE_PEACE,
         {{"CORVATH_REBEL_INFO", 5}}},
        {"the DRAVVI question after both meetings", {{"DRAVVI_VISITS", 1}, {"DRAVVI_HOME_VISITS", 2}}, {32},
         {1, 34}, {5, 10, 15, 29}, SEGUE_PEACE, {{"CORVATH_REBEL_TOLD_DRAVVI", 1}}},
        {"the DRAVVI absorbed", {{"DRAVVI_VISITS", 1}, {"DRAVVI_HOME_VISITS", 2}, {"CORVATH_ABSORBED_DRAVVI", 1}},
         {32}, {1, 33}, {5, 10, 15, 29}, SEGUE_PEACE, {}},
        {"not after one DRAVVI meeting", {{"DRAVVI_VISITS", 1}}, {}, {1}, {5, 10, 15, 29}, SEGUE_PEACE, {}},
        {"not when told", {{"DRAVVI_VISITS", 1}, {"DRAVVI_HOME_VISITS", 1}, {"CORVATH_REBEL_TOLD_DRAVVI", 1}}, {},
         {1}, {5, 10, 15, 29}, SEGUE_PEACE, {}},
        {"the questions", {}, {15, 19}, {1, 16, 20}, {21, 17, 23, 25, 27}, SEGUE_PEACE, {{"KNOW_HOMEWORLD", 8}}},
        {"all questions asked close the topic", {}, {15, 17, 19, 21, 23, 25, 27},
         {1, 16, 18, 20, 22, 24, 26, 28}, {5, 10, 29}, SEGUE_PEACE, {}},
        {"goodbye", {}, {29}, {1, 30}, {}, SEGUE_PEACE, {}},
    };
    RunQuietCases(CONV_CORVATH_REBEL, kPhrases, kProps, cases);
    EXPECT_EQ(g_commResourceFlags & COMM_ALT_MUSIC, COMM_ALT_MUSIC);
}

// CORVATH ships once a year, as many as the escort has room for, at most
// four (two on the hard difficulty); the answer says when the room limited
// the count.
TEST_F(CorvathRebelComm, ShipsOnceAYear)
{
    struct Case {
        const char* name;
        uint8_t difficulty;
        int room;
        int ships;
        int answer;
    };
    const Case cases[] = {
        {"full escort", 0, 0, 0, 11},     {"room for two", 0, 2, 2, 13}, {"room for five", 0, 5, 4, 12},
        {"hard, wide room", 2, -1, 2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* p : kProps)
            setGameState(p, 0);
        GlobData.sis.difficulty = c.difficulty;
        LeaveRoom(11, c.room);
        const int before = ShipsOf(11);
        g_speech = commtest::SpeechLog{};
        PlayQuiet(CONV_CORVATH_REBEL, kPhrases, {10});
        EXPECT_EQ(g_speech.phrases, (std::vector<int>{1, c.answer}));
        EXPECT_EQ(Offered(), (std::vector<int>{5, 15, 29}));
        EXPECT_EQ(ShipsOf(11) - before, c.ships);
        End();
        if (c.ships) {
            g_speech = commtest::SpeechLog{};
            PlayQuiet(CONV_CORVATH_REBEL, kPhrases, {10});
            EXPECT_EQ(g_speech.phrases, (std::vector<int>{2, 14}));
            End();
        }
    }
}

// The final battle: rebel and DRAVVI ships share the escort's room, four of
// each at most; a wide room on the hard difficulty gets two of each.
TEST_F(CorvathRebelComm, HelpInTheFinalBattle)
{
    struct Case {
        uint8_t difficulty;
        int room;
        int rebels;
        int dravvi;
    };
    for (const Case c : {Case{0, 7, 4, 3}, Case{0, 8, 4, 4}, Case{0, 9, 4, 4}, Case{0, 12, 4, 4}, Case{0, 1, 1, 0},
                         Case{0, 0, 0, 0}, Case{2, -1, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << int(c.difficulty) << " " << c.room);
        for (const char* p : kProps)
            setGameState(p, 0);
        GlobData.sis.difficulty = c.difficulty;
        LeaveRoom(25, c.room);
        g_speech = commtest::SpeechLog{};
        GameActivity = ACTIVITY_FINAL_BATTLE;
        PlayQuiet(CONV_CORVATH_REBEL, kPhrases, {});
        EXPECT_EQ(g_speech.phrases, (std::vector<int>{31}));
        EXPECT_TRUE(Offered().empty());
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        EXPECT_EQ(ShipsOf(25), c.rebels);
        EXPECT_EQ(ShipsOf(4), c.dravvi);
        EXPECT_EQ(getGameState("CORVATH_REBEL_VISITS"), 0u);
        End();
    }
}

}  // namespace

}  // namespace corvath_rebel_comm_test
