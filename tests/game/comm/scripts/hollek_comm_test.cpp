// The HOLLEK script's branches, as tables of game states and choices.
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace hollek_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Passed along with each conversation; 114 is also the highest phrase these tests expect, the
// outtakes line.
constexpr int kPhrases = 114;
// Bits of GLOBAL_FLAGS_AND_DATA that tell the script where the meeting takes place. With neither
// set it is a meeting in space.
constexpr int kHome = 0x80;
constexpr int kBomb = 0x40;

// The NUVARI properties are here because handing over the device changes them too. The three ship
// date properties are here because clearing them makes the date of the gift count as reached.
const std::vector<const char*> kProps = {
    "HOLLEK_HOSTILE", "HOLLEK_VISITS", "HOLLEK_HOME_VISITS", "BOMB_VISITS", "HOLLEK_INFO", "HOLLEK_STACK1",
    "HOLLEK_STACK2", "HOLLEK_WAR_NEWS", "BOMB_STACK1", "BOMB_STACK2", "BOMB_INFO", "QUARREX_CONDITION",
    "REFUSED_QUARREX_AT_BOMB", "HOLLEK_HAVE_QUARREX", "HOLLEK_NUVARI_MISSION", "TEMU_RAK_FRENZY", "KNOW_HOMEWORLD",
    "GLOBAL_FLAGS_AND_DATA", "NUVARI_VISITS", "NUVARI_HOME_VISITS", "NUVARI_INFO", "NUVARI_WAR_NEWS",
    "NUVARI_HOSTILE", "HOLLEK_SHIP_YEAR", "HOLLEK_SHIP_MONTH", "HOLLEK_SHIP_DAY"};

// Puts back the globals that the tests change outside the game state properties.
class HollekComm : public commtest::ScriptTableTest {
protected:
    void TearDown() override
    {
        GlobData.sis.extended = 0;
        GlobData.sis.difficulty = 0;
        // The test of the allies' talk finds the alternate music flag set here by the script; it
        // must not be left for the next test.
        g_commResourceFlags = 0;
        commtest::ScriptTableTest::TearDown();
    }
};

TEST_F(HollekComm, NeutralTalkFollowsTheGameState)
{
    // Each topic is a chain whose counter tells which response comes next, and the topic just
    // asked about moves to the front. Responses 46 and 48 bring HOLLEK_WAR_NEWS to 2, so 50 is
    // offered first, ahead of 36. At HOLLEK_STACK1 3 the chat ends in a choice between the insult
    // 42 and the polite 44; both store 4, after which the topic is gone. The insult also clears
    // the visit counts and HOLLEK_INFO, so that the hostile talk starts from the beginning.
    const std::vector<ScriptCase> cases = {
        {"first meeting", {}, {}, {1}, {36, 46, 52, 60}, SEGUE_HOSTILE, {{"HOLLEK_VISITS", 1}}},
        {"second meeting", {{"HOLLEK_VISITS", 1}}, {}, {2}, {36, 46, 52, 60}, SEGUE_HOSTILE, {{"HOLLEK_VISITS", 1}}},
        {"later meetings count without a word", {{"HOLLEK_VISITS", 5}}, {}, {}, {36, 46, 52, 60}, SEGUE_HOSTILE,
         {{"HOLLEK_VISITS", 6}}},
        {"the count stops at what a saved game keeps", {{"HOLLEK_VISITS", 7}}, {}, {}, {36, 46, 52, 60},
         SEGUE_HOSTILE, {{"HOLLEK_VISITS", 7}}},
        {"first home greeting", {{"GLOBAL_FLAGS_AND_DATA", kHome}}, {}, {9}, {36, 46, 52, 60}, SEGUE_HOSTILE,
         {{"HOLLEK_HOME_VISITS", 1}}},
        {"third home greeting", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_HOME_VISITS", 2}}, {}, {11},
         {36, 46, 52, 60}, SEGUE_HOSTILE, {{"HOLLEK_HOME_VISITS", 3}}},
        {"the fourth home greeting stays", {{"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_HOME_VISITS", 3}}, {}, {12},
         {36, 46, 52, 60}, SEGUE_HOSTILE, {{"HOLLEK_HOME_VISITS", 3}}},
        {"a chat answer keeps its topic first", {}, {36}, {1, 37}, {38, 46, 52, 60}, SEGUE_HOSTILE,
         {{"HOLLEK_STACK1", 1}}},
        {"war news comes first once asked", {}, {46, 48}, {1, 47, 49}, {50, 36, 52, 60}, SEGUE_HOSTILE,
         {{"HOLLEK_WAR_NEWS", 2}}},
        {"the last war news tells the homeworld", {{"HOLLEK_WAR_NEWS", 2}}, {50}, {1, 51}, {36, 52, 60},
         SEGUE_HOSTILE, {{"HOLLEK_WAR_NEWS", 3}, {"KNOW_HOMEWORLD", 0x20}}},
        {"the second stack comes first once asked", {}, {52}, {1, 53}, {54, 36, 46, 60}, SEGUE_HOSTILE,
         {{"HOLLEK_STACK2", 1}}},
        {"the last chat step offers the insult and the goodbye", {{"HOLLEK_STACK1", 3}}, {}, {1},
         {42, 44, 46, 52, 60}, SEGUE_HOSTILE, {}},
        {"the insult makes them hostile and forget", {{"HOLLEK_STACK1", 3}, {"HOLLEK_INFO", 1}, {"BOMB_VISITS", 2}},
         {42}, {1, 43}, {}, SEGUE_HOSTILE,
         {{"HOLLEK_HOSTILE", 1}, {"HOLLEK_STACK1", 4}, {"HOLLEK_INFO", 0}, {"HOLLEK_VISITS", 0}, {"BOMB_VISITS", 0}}},
        {"the polite end of the chat", {{"HOLLEK_STACK1", 3}}, {44}, {1, 45}, {}, SEGUE_HOSTILE,
         {{"HOLLEK_STACK1", 4}, {"HOLLEK_HOSTILE", 0}}},
        {"a finished chat leaves the other topics", {{"HOLLEK_STACK1", 4}, {"HOLLEK_STACK2", 2}}, {}, {1}, {46, 60},
         SEGUE_HOSTILE, {}},
        {"goodbye is peaceful", {}, {60}, {1, 61}, {}, SEGUE_PEACE, {}},
        {"a broken device offered the first time", {{"QUARREX_CONDITION", 2}}, {56}, {1, 57, 58}, {}, SEGUE_PEACE,
         {{"HOLLEK_INFO", 1}, {"HOLLEK_HAVE_QUARREX", 0}, {"QUARREX_CONDITION", 2}}},
        {"a broken device offered again", {{"QUARREX_CONDITION", 2}, {"HOLLEK_INFO", 1}}, {56}, {1, 57, 59}, {},
         SEGUE_PEACE, {{"HOLLEK_INFO", 1}}},
    };
    RunCases(CONV_HOLLEK, kPhrases, kProps, cases);
}

TEST_F(HollekComm, HostileAndBombTalk)
{
    // Hostile HOLLEK offer response 32 if the device is aboard, but not at the bomb. There the
    // first topic runs on BOMB_STACK1, and at 2 it opens the second topic and the question 27.
    // Asking 27 also changes the goodbye from 60 to 30. In the row where the device is refused,
    // KNOW_HOMEWORLD starts at 1 and must end at 0x81, which shows that the new bit is added and
    // the old one kept.
    const std::vector<ScriptCase> cases = {
        {"hostile without the device", {{"HOLLEK_HOSTILE", 1}}, {}, {3}, {}, SEGUE_HOSTILE, {{"HOLLEK_VISITS", 1}}},
        {"hostile at home", {{"HOLLEK_HOSTILE", 1}, {"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_HOME_VISITS", 1}}, {},
         {14}, {}, SEGUE_HOSTILE, {}},
        {"hostile with a broken device still listen", {{"HOLLEK_HOSTILE", 1}, {"QUARREX_CONDITION", 2}}, {}, {3},
         {32}, SEGUE_HOSTILE, {}},
        {"and fight when it is broken", {{"HOLLEK_HOSTILE", 1}, {"QUARREX_CONDITION", 2}}, {32}, {3, 33, 34}, {},
         SEGUE_HOSTILE, {{"HOLLEK_INFO", 1}, {"HOLLEK_HOSTILE", 1}}},
        {"and fight again after being told", {{"HOLLEK_HOSTILE", 1}, {"QUARREX_CONDITION", 2}, {"HOLLEK_INFO", 1}},
         {32}, {3, 33, 35}, {}, SEGUE_HOSTILE, {}},
        {"hostile at the bomb do not listen", {{"HOLLEK_HOSTILE", 1}, {"QUARREX_CONDITION", 2},
         {"GLOBAL_FLAGS_AND_DATA", kBomb}}, {}, {7}, {}, SEGUE_HOSTILE, {{"BOMB_VISITS", 1}}},
        {"first bomb meeting", {{"GLOBAL_FLAGS_AND_DATA", kBomb}}, {}, {5}, {15, 60}, SEGUE_HOSTILE,
         {{"BOMB_VISITS", 1}}},
        {"second bomb meeting", {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"BOMB_VISITS", 1}}, {}, {6}, {15, 60},
         SEGUE_HOSTILE, {}},
        {"the second topic waits for the third step", {{"GLOBAL_FLAGS_AND_DATA", kBomb}}, {15}, {5, 16}, {17, 60},
         SEGUE_HOSTILE, {{"BOMB_STACK1", 1}}},
        {"the third step opens the second topic and the question", {{"GLOBAL_FLAGS_AND_DATA", kBomb}}, {15, 17},
         {5, 16, 18}, {19, 23, 27, 60}, SEGUE_HOSTILE, {{"BOMB_STACK1", 2}}},
        {"after 23 the second topic comes first", {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"BOMB_STACK1", 2}}, {23},
         {5, 24}, {25, 19, 27, 60}, SEGUE_HOSTILE, {{"BOMB_STACK2", 1}}},
        {"after 25 the second topic is done", {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"BOMB_STACK1", 2}}, {23, 25},
         {5, 24, 26}, {19, 27, 60}, SEGUE_HOSTILE, {{"BOMB_STACK2", 2}}},
        {"the bomb question once, then goodbye 30", {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"BOMB_STACK1", 2}}, {27},
         {5, 28}, {19, 23, 30}, SEGUE_HOSTILE, {{"BOMB_INFO", 1}}},
        {"the bomb question told before", {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"BOMB_STACK1", 2}, {"BOMB_INFO", 1}},
         {27}, {5, 29}, {19, 23, 30}, SEGUE_HOSTILE, {}},
        {"goodbye 30 at the bomb", {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"BOMB_INFO", 1}}, {30}, {5, 31}, {},
         SEGUE_PEACE, {}},
        {"the insult at the bomb", {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"BOMB_STACK1", 3}, {"BOMB_VISITS", 1}}, {21},
         {6, 22}, {}, SEGUE_HOSTILE, {{"HOLLEK_HOSTILE", 1}, {"BOMB_VISITS", 0}}},
        {"the device offered at the bomb is refused",
         {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"QUARREX_CONDITION", 4}, {"KNOW_HOMEWORLD", 1}}, {56}, {5, 113}, {},
         SEGUE_PEACE,
         {{"REFUSED_QUARREX_AT_BOMB", 1}, {"KNOW_HOMEWORLD", 0x81}, {"QUARREX_CONDITION", 4},
          {"HOLLEK_HAVE_QUARREX", 0}}},
        {"once refused it is not offered there again",
         {{"GLOBAL_FLAGS_AND_DATA", kBomb}, {"QUARREX_CONDITION", 4}, {"REFUSED_QUARREX_AT_BOMB", 1}}, {}, {5},
         {15, 60}, SEGUE_HOSTILE, {}},
    };
    RunCases(CONV_HOLLEK, kPhrases, kProps, cases);
}

TEST_F(HollekComm, OuttakesSpeakOneLine)
{
    // The state is empty, as in a first meeting, so it is the activity given as the last argument
    // that brings up this line.
    RunCases(CONV_HOLLEK, kPhrases, kProps, {{"outtakes", {}, {}, {114}, {}, SEGUE_PEACE, {}}}, ACTIVITY_GAME_END);
}

// The repaired device handed over, from the neutral talk and from a hostile
// one: both species' hostility and visit history go at once, both become
// allies; in the TEMU-RAK frenzy they say so instead of moving the mission on.
TEST_F(HollekComm, TheRepairedDeviceMakesBothSpeciesAllies)
{
    // One way of handing over the device: whether the HOLLEK are hostile, whether the frenzy is
    // on, and the phrases expected from greeting to end.
    struct Case {
        const char* name;
        bool hostile;
        bool frenzy;
        std::vector<int> phrases;
    };
    // The visit count is set to 1 below, so the greeting is the second one, 2 when neutral and 4
    // when hostile. The offer is answered with 57 or 33, then comes 67, and last 68, or 62 in the
    // frenzy.
    const Case cases[] = {
        {"neutral", false, false, {2, 57, 67, 68}},
        {"neutral in the frenzy", false, true, {2, 57, 67, 62}},
        {"hostile", true, false, {4, 33, 67, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* p : kProps)
            setGameState(p, 0);
        // Alliances are not among kProps, and the row before has just made both species allies.
        // Without this the script would go to the allies' talk, where the device is not offered.
        SetRaceAllied(9, false);
        SetRaceAllied(7, false);
        // 4 is the repaired device and 2 the broken one in the tables above. Handing it over moves
        // this on to 5.
        setGameState("QUARREX_CONDITION", 4);
        setGameState("TEMU_RAK_FRENZY", c.frenzy);
        setGameState("HOLLEK_HOSTILE", c.hostile);
        // Set in the neutral rows too, so that they also show the other species' hostility being
        // cleared.
        setGameState("NUVARI_HOSTILE", 1);
        // These start at 1 so that the zeros expected after the deal prove that the script cleared
        // them.
        for (const char* p : {"HOLLEK_VISITS", "NUVARI_VISITS", "HOLLEK_HOME_VISITS", "NUVARI_HOME_VISITS",
                              "BOMB_VISITS", "NUVARI_INFO", "HOLLEK_INFO", "NUVARI_WAR_NEWS", "HOLLEK_WAR_NEWS"})
            setGameState(p, 1);
        g_speech = commtest::SpeechLog{};
        // The same offer has a different response in each talk, 32 for hostile HOLLEK and 56 for
        // neutral ones.
        Play(CONV_HOLLEK, kPhrases, {c.hostile ? 32 : 56});
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        EXPECT_EQ(getGameState("HOLLEK_HAVE_QUARREX"), 1u);
        EXPECT_EQ(getGameState("QUARREX_CONDITION"), 5u);
        // The same history properties as above, together with the two hostility flags.
        for (const char* p : {"HOLLEK_VISITS", "NUVARI_VISITS", "HOLLEK_HOME_VISITS", "NUVARI_HOME_VISITS",
                              "BOMB_VISITS", "NUVARI_INFO", "HOLLEK_INFO", "NUVARI_WAR_NEWS", "HOLLEK_WAR_NEWS",
                              "NUVARI_HOSTILE", "HOLLEK_HOSTILE"})
            EXPECT_EQ(getGameState(p), 0u) << p;
        // Both species must be allied, although the player has spoken to just one of them.
        EXPECT_EQ(RaceAllianceState(9), 1u);
        EXPECT_EQ(RaceAllianceState(7), 1u);
        End();
    }
}

TEST_F(HollekComm, AlliesTalkByPlaceAndMission)
{
    // Set once for the whole table: the alliance is not one of the properties in kProps, so no row
    // names it.
    SetRaceAllied(9, true);
    // In space HOLLEK_NUVARI_MISSION picks the talk: 1 has questions about the mission, 5 those
    // for when it is done, and 3 gives a greeting and ends. At home it decides the war news
    // instead. Response 85 at mission 2 moves HOLLEK_WAR_NEWS to 1, at mission 1 it gets phrase 88
    // and leaves the counter at 0, and at mission 5 the news ends with 83 and the counter at 3. A
    // question that has been asked drops out of the responses for that conversation.
    const std::vector<ScriptCase> cases = {
        {"on the mission", {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 1}}, {}, {102}, {76, 79, 81},
         SEGUE_PEACE, {{"HOLLEK_VISITS", 1}}},
        {"mission news once", {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 1}}, {76}, {102, 77}, {79, 81},
         SEGUE_PEACE, {{"HOLLEK_INFO", 1}}},
        {"mission news told before", {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 1}, {"HOLLEK_INFO", 1}},
         {79, 76}, {102, 80, 78}, {81}, SEGUE_PEACE, {}},
        {"mission goodbye", {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 1}, {"HOLLEK_VISITS", 1}}, {81},
         {103, 82}, {}, SEGUE_PEACE, {}},
        {"mission done", {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 5}}, {69, 72}, {106, 70, 73}, {74},
         SEGUE_PEACE, {}},
        {"between missions, a greeting only", {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 3}}, {}, {104},
         {}, SEGUE_PEACE, {}},
        {"at home, the war asked about",
         {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 2}, {"GLOBAL_FLAGS_AND_DATA", kHome}}, {}, {98},
         {85, 89, 92, 94, 96}, SEGUE_PEACE, {{"HOLLEK_HOME_VISITS", 1}}},
        {"at home, the war news in two steps",
         {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 2}, {"GLOBAL_FLAGS_AND_DATA", kHome}}, {85},
         {98, 86}, {89, 92, 94, 96}, SEGUE_PEACE, {{"HOLLEK_WAR_NEWS", 1}}},
        {"at home, on the first mission", {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 1},
         {"GLOBAL_FLAGS_AND_DATA", kHome}, {"HOLLEK_HOME_VISITS", 1}}, {85, 92}, {99, 88, 108}, {89, 94, 96},
         SEGUE_PEACE, {{"HOLLEK_WAR_NEWS", 0}}},
        {"at home, the mission done",
         {{"HOLLEK_HAVE_QUARREX", 1}, {"HOLLEK_NUVARI_MISSION", 5}, {"GLOBAL_FLAGS_AND_DATA", kHome}}, {89, 83},
         {98, 91, 84}, {92, 94, 96}, SEGUE_PEACE, {{"HOLLEK_WAR_NEWS", 3}}},
        {"at home, goodbye", {{"HOLLEK_HAVE_QUARREX", 1}, {"GLOBAL_FLAGS_AND_DATA", kHome},
         {"HOLLEK_HOME_VISITS", 3}}, {96}, {101, 97}, {}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_HOLLEK, kPhrases, kProps, cases);
    // Just this one bit is tested, so other resource flags may be set beside it.
    EXPECT_EQ(g_commResourceFlags & COMM_ALT_MUSIC, COMM_ALT_MUSIC);
}

// In the extended game the allies at home offer ships once their date has
// come: four (two on the hardest difficulty) when the escort has room, an
// apology when it has none. The speech is played out before the ships join,
// which must not wait for a portrait that is not on the screen.
TEST_F(HollekComm, AlliesAtHomeGiveShipsWhenThereIsRoom)
{
    // One offer of ships: the difficulty, how full the fleet is, the phrases expected and how many
    // ships must join.
    struct Case {
        const char* name;
        int difficulty;
        int filler;  // escorts of another race already in the fleet
        std::vector<int> phrases;
        int added;
    };
    // Twelve escorts leave no room, and phrase 111 then takes the place of 112. Difficulty 2
    // halves the gift from four to two without changing what is said.
    const Case cases[] = {
        {"room, normal difficulty", 1, 0, {98, 110, 112}, 4},
        {"room, hardest difficulty", 2, 0, {98, 110, 112}, 2},
        {"no room", 0, 12, {98, 110, 111}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also clears the ship date, which counts as reached when it is zero, so response 109
        // can be offered.
        for (const char* p : kProps)
            setGameState(p, 0);
        // An empty fleet makes the room depend on the filler ships alone.
        ReinitQueue(&GlobData.escortQueue);
        GlobData.sis.extended = 1;
        GlobData.sis.difficulty = static_cast<uint8_t>(c.difficulty);
        SetRaceAllied(9, true);
        SetRaceAllied(3, true);
        // The filler ships are of race 3, so that counting race 9 below finds the gift and nothing
        // else. A filler of 0 leaves the fleet empty.
        AddEscortShips(3, static_cast<int16_t>(c.filler));
        setGameState("HOLLEK_HAVE_QUARREX", 1);
        setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
        g_speech = commtest::SpeechLog{};
        Start(CONV_HOLLEK, kPhrases);
        // Start stops at the menu, so that the offer 109 can be seen in its place before the
        // goodbye 96.
        EXPECT_EQ(Offered(), (std::vector<int>{89, 92, 94, 109, 96}));
        Choose(109);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        // Taking up the offer ends the talk whether or not ships were given; the menu does not
        // come back.
        EXPECT_EQ(Offered(), std::vector<int>{});
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        EXPECT_EQ(CountEscortsOfRace(9), c.added);
        // The date of the gift is kept only when ships were given: the next
        // ones come a year later.
        EXPECT_EQ(RaceShipDateReached(9), c.added == 0);
        End();
        // Both the fleet and the store of ships are emptied, so that no ship from this row is left
        // for the next one or for a later test.
        ReinitQueue(&GlobData.escortQueue);
        ReinitQueue(&GlobData.shipStoreQueue);
    }
}

// Outside the extended game, or before the date, the ships are not offered.
TEST_F(HollekComm, ShipsAreOfferedOnlyInTheExtendedGameOnTheirDate)
{
    SetRaceAllied(9, true);
    // Each pass lacks one of the two conditions. In the first the date has come but the extended
    // game is off; in the second the game is extended but the date is still ahead.
    for (const bool extended : {false, true}) {
        SCOPED_TRACE(extended);
        // Clearing the date properties makes the date count as reached, so in the first pass it is
        // the extended flag alone that holds the offer back.
        for (const char* p : kProps)
            setGameState(p, 0);
        GlobData.sis.extended = extended;
        setGameState("HOLLEK_HAVE_QUARREX", 1);
        setGameState("GLOBAL_FLAGS_AND_DATA", kHome);
        // Storing the date as if ships had just been given puts the next gift a year away.
        if (extended)
            StoreRaceShipDate(9);
        Start(CONV_HOLLEK, kPhrases);
        // The same menu as in the test above, with 109 missing.
        EXPECT_EQ(Offered(), (std::vector<int>{89, 92, 94, 96}));
        End();
    }
}

}  // namespace

}  // namespace hollek_comm_test
