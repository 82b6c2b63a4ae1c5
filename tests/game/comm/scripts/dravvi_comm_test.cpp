// The DRAVVI script's branches, run from tables of game states and choices.
#include <map>

#include "game/comm/conversation_harness.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"

namespace dravvi_comm_test {

namespace {

using commtest::g_speech;

// Plays the DRAVVI conversation with fixed choices and compares the phrases spoken, the answers
// offered, the way the talk ends and the game state it leaves. The talk reads and writes global
// state, so a run first zeroes the listed properties, then sets its own and clears the speech log
// before it starts. The table test reads its results before End. The battle test reads them after
// End, since it sets the hostile ending itself while the talk is open. The ship test also looks at
// the escort through a hook on the speech.
struct Case {
    const char* name;
    std::map<std::string, int> state;
    std::vector<int> choices;
    std::vector<int> phrases;
    std::vector<int> offered;  // after the last choice
    int segue;
    std::map<std::string, int> after;
};

class DravviComm : public commtest::ConversationTest {};

// ResetProps zeroes just these names. A property that a case sets or the script changes has to be
// listed here, or its value carries over into the next case.
const char* const kProps[] = {
    "DRAVVI_MANNER", "DRAVVI_VISITS", "DRAVVI_HOME_VISITS", "DRAVVI_MIGRATE_VISITS", "DRAVVI_INFO", "DRAVVI_WAR",
    "DRAVVI_FORTUNE", "DRAVVI_DONE_WAR", "DRAVVI_REASONS", "DRAVVI_MISSION", "DRAVVI_ON_THE_MOVE", "DRAVVI_SWITCH",
    "DRAVVI_MIGRATE", "DRAVVI_RETURN", "DRAVVI_FLEET", "DRAVVI_WORRY", "DRAVVI_SHIP_MONTH", "DRAVVI_SENSE_VICTOR",
    "CLEAR_SPINDLE", "CLEAR_SPINDLE_ON_SHIP", "TEMU_RAK_FRENZY", "GOSTRANE_DECEIVED", "KNOW_XANDREL_STORY",
    "KNOW_TEMU_RAK_STORY", "KNOW_HOMEWORLD", "GLOBAL_FLAGS_AND_DATA"};

// Must run before a case sets its own state, which it would wipe. Cases therefore name only what
// differs from zero.
void ResetProps(void)
{
    for (const char* p : kProps)
        setGameState(p, 0);
}

TEST_F(DravviComm, BranchesFollowTheGameState)
{
    // Bit 0x80 of GLOBAL_FLAGS_AND_DATA moves the talk to the home world, and the same choices can
    // then end differently: 68 and 70 from DRAVVI_MANNER 1 close the talk with 71 and 72 without
    // the bit, but give 71 and 73 with it, and the player must still say 152 to leave.
    const std::vector<Case> cases = {
        {"a first neutral meeting", {}, {}, {7}, {138, 142, 31, 146}, SEGUE_HOSTILE, {{"DRAVVI_VISITS", 1}}},
        {"the neutral greetings go 7, 9, 8, 10", {{"DRAVVI_VISITS", 3}}, {}, {10}, {138, 142, 31, 146},
         SEGUE_HOSTILE, {{"DRAVVI_VISITS", 3}, {"KNOW_HOMEWORLD", 4}}},
        {"the provocation is offered after 142 and starts a battle", {}, {142, 144}, {7, 143, 145}, {},
         SEGUE_HOSTILE, {}},
        {"a neutral goodbye is peaceful", {}, {146}, {7, 147}, {}, SEGUE_PEACE, {}},
        {"angry Dravvi", {{"DRAVVI_MANNER", 1}}, {68}, {45, 69}, {70, 61, 63, 67, 74}, SEGUE_HOSTILE,
         {{"DRAVVI_VISITS", 1}}},
        {"angry Dravvi made allies away from home", {{"DRAVVI_MANNER", 1}}, {68, 70}, {45, 69, 71, 72}, {},
         SEGUE_PEACE, {{"DRAVVI_MANNER", 3}}},
        {"enemies for good", {{"DRAVVI_MANNER", 2}, {"DRAVVI_VISITS", 7}}, {}, {}, {}, SEGUE_HOSTILE,
         {{"DRAVVI_VISITS", 8}}},
        {"allies answer in turn", {{"DRAVVI_MANNER", 3}, {"DRAVVI_WAR", 3}}, {102}, {11, 106}, {161, 171, 150},
         SEGUE_PEACE, {{"DRAVVI_DONE_WAR", 1}, {"DRAVVI_VISITS", 1}}},
        {"the first war answer tells two stories", {{"DRAVVI_MANNER", 3}}, {102}, {11, 103}, {161, 171, 150},
         SEGUE_PEACE, {{"KNOW_XANDREL_STORY", 1}, {"KNOW_TEMU_RAK_STORY", 1}, {"DRAVVI_WAR", 1}}},
        {"the migrating fleet hears two reasons", {{"DRAVVI_MISSION", 1}, {"DRAVVI_REASONS", 5}}, {}, {53},
         {38, 42, 157}, SEGUE_HOSTILE, {}},
        {"a reason put to the migrating fleet", {{"DRAVVI_MISSION", 1}}, {40}, {53, 41}, {}, SEGUE_PEACE,
         {{"DRAVVI_REASONS", 4}}},
        {"the home world hands over the clear spindle", {{"GLOBAL_FLAGS_AND_DATA", 0x80}}, {}, {1, 19},
         {76, 86, 67, 159, 152}, SEGUE_HOSTILE, {{"CLEAR_SPINDLE_ON_SHIP", 1}, {"DRAVVI_HOME_VISITS", 1}}},
        {"alliance at the home world", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"CLEAR_SPINDLE", 1}, {"DRAVVI_MANNER", 1}},
         {68, 70, 152}, {45, 69, 71, 73, 153}, {}, SEGUE_PEACE, {{"DRAVVI_MANNER", 3}, {"KNOW_HOMEWORLD", 4}}},
        {"the insult", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"CLEAR_SPINDLE", 1}}, {76, 82}, {19, 77, 83}, {},
         SEGUE_HOSTILE, {{"DRAVVI_MANNER", 2}}},
        {"the deceived GOSTRANE", {{"GLOBAL_FLAGS_AND_DATA", 0x80}, {"CLEAR_SPINDLE", 1}, {"GOSTRANE_DECEIVED", 1}},
         {159}, {19, 160}, {76, 86, 67, 152}, SEGUE_HOSTILE, {}},
        {"the outtakes", {}, {}, {}, {}, SEGUE_PEACE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProps();
        for (const auto& [k, v] : c.state)
            setGameState(k.c_str(), v);
        // Set for each case, so the game-end activity never reaches an ordinary one. The
        // std::string makes the comparison one of text, not of pointers.
        GameActivity = std::string(c.name) == "the outtakes" ? ACTIVITY_GAME_END : ACTIVITY_HYPERSPACE;
        g_speech = commtest::SpeechLog{};
        Play(CONV_DRAVVI, 180, c.choices);
        std::vector<int> phrases = c.phrases;
        // This talk is expected to consist of phrase 180 alone, the same number that is passed to
        // Play.
        if (std::string(c.name) == "the outtakes")
            phrases = {180};
        EXPECT_EQ(g_speech.phrases, phrases);
        EXPECT_EQ(Offered(), c.offered);
        EXPECT_EQ(GetConversationSegue(), c.segue);
        // Properties that a case leaves out of its list are not checked.
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
        End();
    }
}

// Pairs of the phrases logged so far and the race 4 escorts present at that moment, one pair per
// call of the hook.
std::vector<std::pair<size_t, int>> g_escortsWhenSpoken;
void RecordEscortsWhenSpoken(uint16_t)
{
    g_escortsWhenSpoken.emplace_back(commtest::g_speech.phrases.size(), CountEscortsOfRace(4));
}

TEST_F(DravviComm, AnAllianceThroughTheShipTalkGivesShipsWhenThereIsRoom)
{
    struct Step {
        uint8_t difficulty;
        bool room;
        int ships;  // Dravvi escorts after
        std::vector<int> phrases;
    };
    // Choices 86 and 88 bring replies 87 and 89, then 154. Room in the escort decides between 156
    // with ships and 155 without.
    const Step steps[] = {
        {0, true, 4, {1, 19, 87, 89, 154, 156}},
        {2, true, 2, {1, 19, 87, 89, 154, 156}},
        {0, false, 0, {1, 19, 87, 89, 154, 155}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(int(s.difficulty));
        ResetProps();
        // Empties the escort, or the four ships of the first step would be counted in the second.
        ReinitQueue(&GlobData.escortQueue);
        // The difficulty first: on hard, ships past the fleet's cost limit
        // would go to the store and leave the escort room.
        GlobData.sis.difficulty = s.difficulty;
        // Fills the escort with ships of race 3 until no more fit. Another race is used so that
        // the count of race 4 starts at zero.
        if (!s.room)
            while (AddEscortShips(3, 1) > 0) {
            }
        setGameState("GLOBAL_FLAGS_AND_DATA", 0x80);
        g_speech = commtest::SpeechLog{};
        g_escortsWhenSpoken.clear();
        // Has to be in place before Play, which runs the whole talk.
        g_commSpeech.played = RecordEscortsWhenSpoken;
        Play(CONV_DRAVVI, 180, {86, 88});
        EXPECT_EQ(g_speech.phrases, s.phrases);
        EXPECT_EQ(CountEscortsOfRace(4), s.ships);
        // With room, all of it is said (up to 156) before the ships come.
        if (s.room)
            EXPECT_EQ(g_escortsWhenSpoken, (std::vector<std::pair<size_t, int>>{{s.phrases.size(), 0}}));
        else
            EXPECT_TRUE(g_escortsWhenSpoken.empty());
        // The alliance is made even when there is no room for ships.
        EXPECT_EQ(getGameState("DRAVVI_MANNER"), 3u);
        End();
    }
    // The difficulty is global and this fixture has no TearDown of its own, so the test puts it
    // back.
    GlobData.sis.difficulty = 0;
}

TEST_F(DravviComm, ABattleTurnsNeutralOrAlliedDravviHostile)
{
    struct Case {
        int manner;
        int mannerAfter;
        int visitsAfter;
    };
    // Manners 0 and 3 both drop to 1, while 2 and 1 stay as they are.
    for (const Case c : {Case{0, 1, 0}, Case{3, 1, 0}, Case{2, 2, 6}, Case{1, 1, 3}}) {
        ResetProps();
        setGameState("DRAVVI_MANNER", c.manner);
        // Starts from a nonzero count, so that a reset to 0 can be seen.
        setGameState("DRAVVI_VISITS", 5);
        setGameState("DRAVVI_HOME_VISITS", 5);
        Start(CONV_DRAVVI, 180);
        // Stands in for a talk that ended in battle: the segue is set after Start and before End,
        // and the manner is read once End has run.
        SetConversationSegue(SEGUE_HOSTILE);
        End();
        EXPECT_EQ(getGameState("DRAVVI_MANNER"), uint32_t(c.mannerAfter)) << c.manner;
        if (c.manner == 0 || c.manner == 3) {
            EXPECT_EQ(getGameState("DRAVVI_VISITS"), 0u);
        }
    }
}

}  // namespace

}  // namespace dravvi_comm_test
