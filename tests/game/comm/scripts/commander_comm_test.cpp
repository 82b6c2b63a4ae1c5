// The unrestored starbase's commander: the branches of the talk from tables
// of game states and choices.
#include <map>

#include "game/comm/conversation_harness.h"
#include "game/state/game_globals.h"

namespace commander_comm_test {

namespace {

using commtest::g_speech;

// One talk from a clean start: the situation it begins in, the choices made, and what must have
// been said, offered and recorded by then.
struct Case {
    const char* name;
    std::map<std::string, int> state;
    // The supplies decide which choices are offered: radioactives aboard bring up 54, no landers
    // bring up a lander request, and low fuel a fuel request.
    uint16_t radioactives, landers;
    uint32_t fuel;
    std::vector<int> choices;
    // The whole speech in order, beginning with the greeting, so an extra phrase fails as much as
    // a missing one.
    std::vector<int> phrases;
    std::vector<int> offered;  // after the last choice
    // Only the states named here are checked; a change to any other state goes unnoticed.
    std::map<std::string, int> after;
};

class CommanderComm : public commtest::ConversationTest {};

// Every row runs as a talk of its own, and none relies on what an earlier row left behind.
TEST_F(CommanderComm, BranchesFollowTheGameState)
{
    // In "the radioactives restore the base", greeting 5 is followed by 17 and 18 for choice 54,
    // and 63 and 62 come on offer. The later rows go on from there: taking 62 adds phrase 21 and
    // puts its follow-up 70 ahead of 63. The last two rows begin with the probe met and end with
    // no choices, once the alliance has a name.
    const std::vector<Case> cases = {
        {"first visit", {}, 0, 1, 1000, {}, {4}, {57, 58, 59}, {{"STARBASE_VISITED", 1}}},
        {"no radioactives yet", {}, 0, 1, 1000, {58}, {4, 8}, {60, 61}, {}},
        {"radioactives aboard on the first visit", {}, 5, 1, 1000, {58}, {4, 8}, {54, 55, 56}, {}},
        {"back without them", {{"STARBASE_VISITED", 1}}, 0, 1, 1000, {}, {5}, {53, 52}, {}},
        {"out of landers and fuel", {{"STARBASE_VISITED", 1}}, 0, 0, 100, {}, {5}, {84, 86, 53, 52}, {}},
        {"a lander", {{"STARBASE_VISITED", 1}}, 0, 0, 1000, {84}, {5, 11}, {53, 52}, {{"LANDERS_LOST", 1}}},
        {"landers lost before", {{"STARBASE_VISITED", 1}, {"LANDERS_LOST", 1}}, 0, 0, 1000, {85}, {5, 6}, {53, 52},
         {}},
        {"fuel", {{"STARBASE_VISITED", 1}}, 0, 1, 100, {86}, {5, 2}, {53, 52}, {{"GIVEN_FUEL_BEFORE", 1}}},
        {"fuel again", {{"STARBASE_VISITED", 1}, {"GIVEN_FUEL_BEFORE", 1}}, 0, 1, 100, {88}, {5, 3}, {53, 52}, {}},
        {"no lander offered while the bomb is fitted", {{"STARBASE_VISITED", 1}, {"VYLLIX_BOMB_STATE", 2}}, 0, 0,
         1000, {}, {5}, {53, 52}, {}},
        {"waiting asks once", {{"STARBASE_VISITED", 1}}, 0, 1, 1000, {52}, {5, 23}, {53}, {}},
        {"waiting leaves", {{"STARBASE_VISITED", 1}}, 0, 1, 1000, {53}, {5, 1}, {}, {}},
        {"the radioactives restore the base", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {54}, {5, 17, 18},
         {63, 62}, {{"RADIOACTIVES_PROVIDED", 1}}},
        {"questions: the answered group comes first", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {54, 62},
         {5, 17, 18, 21}, {70, 63}, {}},
        {"questions run out to the base menu", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {54, 62, 70, 71},
         {5, 17, 18, 21, 29, 28}, {73, 72}, {}},
        {"the last questions", {{"STARBASE_VISITED", 1}}, 5, 1, 1000, {54, 63, 67, 68, 69, 89},
         {5, 17, 18, 22, 25, 26, 27, 39}, {90, 91, 92}, {}},
        {"restored base", {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}}, 0, 1, 1000, {72, 74},
         {32, 30, 43}, {73, 74}, {{"STARBASE_YACK_STACK1", 1}}},
        {"the base will be destroyed", {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}}, 0, 1, 1000, {73},
         {32, 31}, {}, {{"WILL_DESTROY_BASE", 1}}},
        {"moon base destroyed", {{"STARBASE_VISITED", 1}, {"RADIOACTIVES_PROVIDED", 1}, {"MOONBASE_DESTROYED", 1}},
         0, 1, 1000, {76, 77}, {32, 36, 37, 33}, {}, {{"PROBE_GOSTRANE_ENCOUNTER", 1}}},
        {"the probe met: the alliance is named", {{"PROBE_GOSTRANE_ENCOUNTER", 1}}, 0, 1, 1000, {49, 81},
         {34, 45, 12, 14, 48}, {}, {{"STARBASE_AVAILABLE", 1}, {"NEW_ALLIANCE_NAME", 1}, {"PROBE_GOSTRANE_ENCOUNTER", 0}}},
        {"a name of the player's own", {{"PROBE_GOSTRANE_ENCOUNTER", 1}}, 0, 1, 1000, {51, 83}, {34, 44, 12, 16, 48},
         {}, {{"NEW_ALLIANCE_NAME", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All states that the rows set or expect are zeroed first. A new row that uses another
        // state needs it added here, or its value would leak into the rows that follow.
        for (const char* p : {"STARBASE_VISITED", "RADIOACTIVES_PROVIDED", "MOONBASE_DESTROYED",
                              "PROBE_GOSTRANE_ENCOUNTER", "STARBASE_AVAILABLE", "WILL_DESTROY_BASE",
                              "NEW_ALLIANCE_NAME", "LANDERS_LOST", "GIVEN_FUEL_BEFORE", "STARBASE_YACK_STACK1",
                              "VYLLIX_BOMB_STATE"})
            setGameState(p, 0);
        for (const auto& [k, v] : c.state)
            setGameState(k.c_str(), v);
        // Element 6 is the radioactives. These supplies aren't game states, so each row sets all
        // three anew.
        GlobData.sis.elementAmounts[6] = c.radioactives;
        GlobData.sis.numLanders = static_cast<uint8_t>(c.landers);
        GlobData.sis.fuel = c.fuel;
        // This has to come before Start, because the greeting is already part of the expected
        // phrases.
        g_speech = commtest::SpeechLog{};
        Start(CONV_STARBASE, 93);
        g_commTalkDone = true;  // the speech is not played
        for (int choice : c.choices)
            Choose(choice);
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(Offered(), c.offered);
        // Even a talk that still has choices open must already have a peaceful segue.
        EXPECT_EQ(GetConversationSegue(), SEGUE_PEACE);
        // getGameState returns an unsigned value, so the cast keeps the comparison between equal
        // types.
        for (const auto& [k, v] : c.after)
            EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
        End();
        // The flag is global and would otherwise still be set when the next talk starts.
        g_commTalkDone = false;
    }
}

// The table above checks what is said about supplies; this checks that they arrive aboard.
TEST_F(CommanderComm, SuppliesChangeTheFlagship)
{
    setGameState("STARBASE_VISITED", 1);
    // With no lander and no fuel both requests are on offer, and zeros make the amounts given easy
    // to read.
    GlobData.sis.numLanders = 0;
    GlobData.sis.fuel = 0;
    GlobData.sis.elementAmounts[6] = 0;
    // The talk stays open after Play, so the fuel is asked for in the same visit as the lander.
    Play(CONV_STARBASE, 93, {84});
    EXPECT_EQ(GlobData.sis.numLanders, 1);
    Choose(86);
    EXPECT_EQ(GlobData.sis.fuel, 500u);
}

// The same conversation id leads to two different scripts, and naming the alliance is what
// switches between them.
TEST_F(CommanderComm, NamingTheAllianceOpensTheRestoredStarbaseNextTime)
{
    setGameState("PROBE_GOSTRANE_ENCOUNTER", 1);
    // Starting at 0 makes sure that the 1 checked below comes from this talk.
    setGameState("STARBASE_AVAILABLE", 0);
    Play(CONV_STARBASE, 93, {50, 80});
    End();
    ASSERT_EQ(getGameState("STARBASE_AVAILABLE"), 1u);
    ConversationData* next = GetConversationData(CONV_STARBASE);
    // The pointer is used on the next lines, so the test has to stop here if it is null.
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next->phraseTableKey, "comm.starbase.dialogue");
    // This conversation was fetched directly and never started, so no End follows that could
    // release it; uninit is optional.
    if (next->uninit)
        next->uninit();
    // Left at 1, the state would give later tests the restored starbase in place of the commander.
    setGameState("STARBASE_AVAILABLE", 0);
}

}  // namespace

}  // namespace commander_comm_test
