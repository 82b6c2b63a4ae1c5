// The LYSSANE script's story stages and the scene, as tables of game states
// and choices.
#include <optional>
#include "fakes/scoped_screen_fade.h"
#include "core/options/option_globals.h"
#include "game/comm/comm_layout.h"
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/screen_fade.h"

namespace lyssane_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Plays the LYSSANE conversation from many starting states and checks the phrases spoken, the
// responses left on offer and the states changed. Stages that fit a table are ScriptCase rows
// handed to RunCases together with kProps. The fleet, the alliance, the voice options and the
// darkened screen need checks of their own, so those tests call Clear, then Talk or Start, then
// Choose, and close with End. The talks work on global game state and log into the shared
// g_speech, so a test that starts a second talk ends the first and clears before it. Responses and
// spoken phrases share one numbering: response 7 is answered by phrase 8.
constexpr int kPhrases = 127;

// The states that Clear sets to zero and that the tables are run with. A state the script reads or
// writes but that is missing here would keep its value from one talk to the next, so a new state
// in the script belongs in this list too.
const std::vector<const char*> kProps = {
    "LYSSANE_HOME_VISITS", "LYSSANE_KNOW_ABOUT_WEZZET", "LYSSANE_STACK0", "LYSSANE_STACK1", "LYSSANE_STACK2",
    "LYSSANE_INFO", "LYSSANE_WANT_PROOF", "LYSSANE_SHUTTLE", "LYSSANE_SHUTTLE_ON_SHIP", "KNOW_ABOUT_SHATTERED",
    "KNOW_LYSSANE_WORLD_SHATTERED", "EGG_CASE0_ON_SHIP", "EGG_CASE1_ON_SHIP", "EGG_CASE2_ON_SHIP",
    "KNOW_LYSSANE_VAULT", "SHIP_VAULT_UNLOCKED", "WEZZET_AMBUSH", "WEZZET_KNOW_AMBUSH", "PLAYER_HAVING_SEX",
    "PLAYER_HAD_SEX", "KNOW_HOMEWORLD"};

// Adds a faked screen fade and the clean-up of the darkened comm screen to the table fixture.
// Clear and Talk serve the tests that need to look at the talk between two choices.
class LyssaneComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        commtest::ScriptTableTest::SetUp();
        // Comes after the base SetUp, and TearDown undoes the two in reverse: the fade goes first
        // and the base last.
        fade_.emplace();  // the scene fades the screen
    }
    void TearDown() override
    {
        // The running fade is finished while the fake still exists; after the reset below there
        // would be no fake left to finish it on.
        FinishScreenFade();
        fade_.reset();
        // Talk sets this global and nothing else in the fixture clears it, so it would otherwise
        // stay true for the next test.
        g_commTalkDone = false;
        // A test that stops in the middle of the scene leaves the dark mode on. The check means
        // the mode is switched off only when it is on.
        if (IsCommDarkMode())
            SetCommDarkMode(false);
        SetDarkResponseArea(false);
        commtest::ScriptTableTest::TearDown();
    }
    // Zeroes the listed states and swaps in an empty speech log, so that phrases of an earlier
    // talk don't count in the next comparison. The fleet, the alliance and the options are not
    // touched; tests that change the fleet or the options restore them themselves.
    void Clear()
    {
        for (const char* p : kProps)
            setGameState(p, 0);
        g_speech = commtest::SpeechLog{};
    }
    // Start with the speech taken as played, then the choices.
    void Talk(const std::vector<int>& choices)
    {
        Start(CONV_LYSSANE, kPhrases);
        // Set after Start and before the first choice, so that each choice below is made with the
        // speech already over.
        g_commTalkDone = true;
        for (int c : choices)
            Choose(c);
    }
    // Optional, so that the fake begins in SetUp and ends in TearDown, between the base fixture's
    // own steps, and not with the fixture object itself.
    std::optional<fakes::ScopedScreenFade> fade_;
};

TEST_F(LyssaneComm, FirstContactAndChat)
{
    // A row holds a name, the starting states, the choices, the phrases expected, the responses
    // then on offer, the segue and the states to check afterwards. The visit count shows the
    // edges: 0 becomes 1 with phrase 1, 3 stays 3 with phrase 4, 5 becomes 6 in silence, and 255
    // wraps to 0 and opens the first talk. Asking 38 turns it into 40 and moves it ahead of 32,
    // while the goodbye, 50, stays last.
    const std::vector<ScriptCase> cases = {
        {"first contact", {}, {}, {1}, {5, 7, 9, 11}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 1}, {"KNOW_HOMEWORLD", 0x10000}}},
        {"a first answer", {}, {7}, {1, 8, 13}, {14, 16, 18, 20}, SEGUE_PEACE, {}},
        {"either of 18 and 20 takes both away", {}, {7, 18}, {1, 8, 13, 19}, {14, 16}, SEGUE_PEACE, {}},
        {"into the chat", {}, {5, 14}, {1, 6, 13, 15}, {32, 38, 44, 50}, SEGUE_PEACE, {}},
        {"second visit", {{"LYSSANE_HOME_VISITS", 1}}, {}, {2}, {32, 38, 44, 50}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 2}}},
        {"the fourth greeting stays", {{"LYSSANE_HOME_VISITS", 3}}, {}, {4}, {32, 38, 44, 50}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 3}}},
        {"later visits greet without a word", {{"LYSSANE_HOME_VISITS", 5}}, {}, {}, {32, 38, 44, 50}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 6}}},
        {"a count at its end starts the first talk again, without a greeting", {{"LYSSANE_HOME_VISITS", 255}}, {},
         {}, {5, 7, 9, 11}, SEGUE_PEACE, {{"LYSSANE_HOME_VISITS", 0}}},
        {"the chosen topic comes first", {{"LYSSANE_HOME_VISITS", 1}}, {38}, {2, 39}, {40, 32, 44, 50}, SEGUE_PEACE,
         {{"LYSSANE_STACK1", 1}}},
        {"the last chat step leaves its topic", {{"LYSSANE_HOME_VISITS", 1}, {"LYSSANE_STACK0", 2}}, {36}, {2, 37},
         {38, 44, 50}, SEGUE_PEACE, {{"LYSSANE_STACK0", 3}}},
        {"the shattered world", {{"LYSSANE_HOME_VISITS", 1}, {"KNOW_ABOUT_SHATTERED", 2},
         {"KNOW_LYSSANE_WORLD_SHATTERED", 1}}, {22, 24}, {2, 23, 25}, {26, 32, 38, 44, 50}, SEGUE_PEACE,
         {{"KNOW_ABOUT_SHATTERED", 3}}},
        {"proof asked for", {{"LYSSANE_HOME_VISITS", 1}, {"KNOW_ABOUT_SHATTERED", 3}}, {26}, {2, 27},
         {32, 38, 44, 50}, SEGUE_PEACE, {{"LYSSANE_WANT_PROOF", 1}}},
        {"the proof, then the WEZZET news ends the talk (no voice split)",
         {{"LYSSANE_HOME_VISITS", 1}, {"KNOW_ABOUT_SHATTERED", 3}, {"EGG_CASE1_ON_SHIP", 1}}, {28, 30}, {2, 29, 31},
         {}, SEGUE_PEACE, {{"LYSSANE_KNOW_ABOUT_WEZZET", 1}, {"LYSSANE_HOME_VISITS", 0}}},
        {"goodbye", {{"LYSSANE_HOME_VISITS", 1}}, {50}, {2, 51}, {}, SEGUE_PEACE, {}},
    };
    RunCases(CONV_LYSSANE, kPhrases, kProps, cases);
}

TEST_F(LyssaneComm, ShuttleVaultAndAmbushStages)
{
    // The state shared by the rows of this table: the news of the WEZZET has been told, which
    // takes the talk past the chat stages.
    const std::map<std::string, int> told = {{"LYSSANE_KNOW_ABOUT_WEZZET", 1}};
    // Adds the shared state to a row's own. The argument is a copy, so told stays as it is, and
    // insert does not overwrite: a row that named LYSSANE_KNOW_ABOUT_WEZZET itself would keep its
    // own value.
    auto with = [&](std::map<std::string, int> more) {
        more.insert(told.begin(), told.end());
        return more;
    };
    // The rows follow the states from stage to stage. With nothing more than the news, phrase 52
    // opens; LYSSANE_SHUTTLE leads to 86 or 87, SHIP_VAULT_UNLOCKED to 64, WEZZET_AMBUSH to 97 and
    // WEZZET_KNOW_AMBUSH to 71 and on. The later state wins: the row with all of them set still
    // opens with 71. A stage that hands over to the next puts the visit count back, as the opened
    // vault does from 4 to 0, so the next stage begins with its first greeting.
    const std::vector<ScriptCase> cases = {
        {"the shuttle talk opens the next meeting", told, {}, {52}, {53, 93, 95}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 0}}},
        {"the shuttle offered", told, {53}, {52, 54}, {55, 93, 95}, SEGUE_PEACE, {}},
        {"the shuttle accepted", told, {53, 55}, {52, 54, 56, 59}, {60, 61, 62, 93, 95}, SEGUE_PEACE,
         {{"LYSSANE_SHUTTLE", 1}, {"LYSSANE_SHUTTLE_ON_SHIP", 1}}},
        {"the vault known", with({{"KNOW_LYSSANE_VAULT", 1}}), {53, 57, 61}, {52, 54, 58, 59, 63}, {}, SEGUE_PEACE,
         {{"LYSSANE_SHUTTLE", 1}}},
        {"waiting for the vault", with({{"LYSSANE_SHUTTLE", 1}}), {88}, {86, 89}, {91}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 1}}},
        {"waiting again", with({{"LYSSANE_SHUTTLE", 1}, {"LYSSANE_HOME_VISITS", 1}}), {91}, {87, 92}, {},
         SEGUE_PEACE, {{"LYSSANE_HOME_VISITS", 1}}},
        {"the vault opened", with({{"LYSSANE_SHUTTLE", 1}, {"SHIP_VAULT_UNLOCKED", 1}, {"LYSSANE_HOME_VISITS", 4}}),
         {69}, {64, 70}, {}, SEGUE_PEACE, {{"WEZZET_AMBUSH", 1}, {"LYSSANE_HOME_VISITS", 0}}},
        {"the ambush laid", with({{"WEZZET_AMBUSH", 1}}), {98}, {97, 99}, {100}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 0}}},
        {"after the ambush nothing earlier is offered",
         with({{"WEZZET_AMBUSH", 1}, {"WEZZET_KNOW_AMBUSH", 1}, {"SHIP_VAULT_UNLOCKED", 1}, {"LYSSANE_SHUTTLE", 1}}),
         {}, {71}, {77, 75, 79, 84}, SEGUE_PEACE, {{"LYSSANE_HOME_VISITS", 1}}},
        {"information grows to three", with({{"WEZZET_KNOW_AMBUSH", 1}, {"LYSSANE_INFO", 2}, {"LYSSANE_HOME_VISITS", 1}}),
         {79}, {72, 82}, {77, 75, 84}, SEGUE_PEACE, {{"LYSSANE_INFO", 3}}},
        {"the scene is offered once 77 is asked", with({{"WEZZET_KNOW_AMBUSH", 1}, {"LYSSANE_HOME_VISITS", 2}}),
         {77}, {73, 78}, {102, 75, 79, 84}, SEGUE_PEACE, {}},
        {"but not twice", with({{"WEZZET_KNOW_AMBUSH", 1}, {"LYSSANE_HOME_VISITS", 3}, {"PLAYER_HAD_SEX", 1}}),
         {77, 84}, {73, 78, 85}, {}, SEGUE_PEACE, {{"LYSSANE_HOME_VISITS", 3}}},
    };
    RunCases(CONV_LYSSANE, kPhrases, kProps, cases);
}

// In the extended game the opened vault sends the LYSSANE fleet (strength
// 54) from their world to the WEZZET trap's star, due in 15 days with no
// event on arrival, and tracks it; outside it the fleet stays as it was.
TEST_F(LyssaneComm, TheExtendedGameSendsTheFleetToTheAmbush)
{
    RaceFleet* fleet = GetRaceFleet(20);
    ASSERT_NE(fleet, nullptr);
    // A copy of the whole struct, because the pointer leads to the live fleet that both passes
    // below write to.
    const RaceFleet saved = *fleet;
    const uint8_t savedExtended = GlobData.sis.extended;
    for (const uint8_t extended : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(extended ? "extended game" : "plain game");
        Clear();
        *fleet = saved;
        // The fields start at zero, so the values seen in the extended pass must come from the
        // script, and zeros in the plain pass mean it left them alone.
        fleet->strength = 0;
        fleet->known = 0;
        fleet->daysLeft = 0;
        fleet->arrivalEvent = 0;
        fleet->destinationX = fleet->destinationY = 0;
        GlobData.sis.extended = extended;
        // These three states together put the talk at the opened vault, the stage that lays the
        // ambush.
        for (const char* p : {"LYSSANE_KNOW_ABOUT_WEZZET", "LYSSANE_SHUTTLE", "SHIP_VAULT_UNLOCKED"})
            setGameState(p, 1);
        // Start without a choice: the ambush state and the fleet's orders are expected as soon as
        // the greeting, 64, is spoken, before 67 or 69 is picked.
        Start(CONV_LYSSANE, kPhrases);
        EXPECT_EQ(g_speech.phrases, std::vector<int>{64});
        EXPECT_EQ(Offered(), (std::vector<int>{67, 69}));
        EXPECT_EQ(getGameState("WEZZET_AMBUSH"), 1u);
        if (extended) {
            EXPECT_EQ(fleet->strength, 54);
            EXPECT_EQ(fleet->known, 1);
            EXPECT_TRUE(IsRaceTracked(20));
            // The WEZZET trap's star on the default map.
            EXPECT_EQ(fleet->destinationX, 6858);
            EXPECT_EQ(fleet->destinationY, 577);
            EXPECT_EQ(fleet->daysLeft, 15);
            // 255 stands for no event here. The field was set to 0 above, so this also shows that
            // the script wrote it.
            EXPECT_EQ(fleet->arrivalEvent, 255);
        } else {
            EXPECT_EQ(fleet->strength, 0);
            EXPECT_EQ(fleet->daysLeft, 0);
            EXPECT_EQ(fleet->destinationX, 0);
        }
        End();
    }
    *fleet = saved;
    // The flag is a global like the fleet, and later tests expect the value they would have had
    // without this one.
    GlobData.sis.extended = savedExtended;
}

// With voice playback and without the pack that mends the voice, the news
// of the WEZZET leads straight into the shuttle talk, and the next meeting
// goes on to the vault.
TEST_F(LyssaneComm, WithTheVoiceSplitTheShuttleFollowsTheNews)
{
    // The three options are globals outside kProps, so their values are kept here and put back at
    // the end.
    const int32_t speech = g_optSpeech;
    const bool pack = g_voicePackOn, fix = g_voiceFixLoaded;
    g_optSpeech = 1;
    g_voicePackOn = true;
    g_voiceFixLoaded = false;
    Clear();
    setGameState("LYSSANE_HOME_VISITS", 1);
    setGameState("KNOW_ABOUT_SHATTERED", 3);
    setGameState("EGG_CASE0_ON_SHIP", 1);
    // The same choices in the table of FirstContactAndChat end the talk with nothing on offer;
    // here 53, 93 and 95 follow at once.
    Talk({28, 30});
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{2, 29, 31}));
    EXPECT_EQ(Offered(), (std::vector<int>{53, 93, 95}));
    End();
    Clear();
    setGameState("LYSSANE_KNOW_ABOUT_WEZZET", 1);
    Talk({});
    // With the news as the one state set, the table of stages opens with 52. Here the shuttle talk
    // has already been held, so the meeting opens with 86.
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{86}));
    End();
    g_optSpeech = speech;
    g_voicePackOn = pack;
    g_voiceFixLoaded = fix;
}

TEST_F(LyssaneComm, FirstMeetingAfterTheAmbushMakesThemAllies)
{
    Clear();
    setGameState("WEZZET_KNOW_AMBUSH", 1);
    // No choice is made, so the alliance must come from the opening of the talk itself.
    Talk({});
    EXPECT_EQ(RaceAllianceState(20), 1);
    End();
}

// Whichever response ends it, the scene leaves white subtitles, colour map
// 0 and the normal screen.
TEST_F(LyssaneComm, TheSceneEndsWithTheNormalScreenBack)
{
    // The shortest way out, 109 straight away, and a long one through 111 to 123. Both begin with
    // 77 and 102, which lead into the scene.
    const std::vector<std::vector<int>> ways = {
        {77, 102, 109},
        {77, 102, 111, 113, 115, 117, 119, 121, 123},
    };
    for (const std::vector<int>& way : ways) {
        Clear();
        setGameState("LYSSANE_KNOW_ABOUT_WEZZET", 1);
        setGameState("WEZZET_KNOW_AMBUSH", 1);
        setGameState("LYSSANE_HOME_VISITS", 1);
        Talk({77, 102});
        EXPECT_EQ(getGameState("PLAYER_HAVING_SEX"), 1u);
        EXPECT_TRUE(IsCommDarkMode());
        EXPECT_TRUE(IsDarkResponseArea()) << "the response area darkens too";
        EXPECT_EQ(CurrentConversation.textColor.r, 85);
        EXPECT_EQ(CurrentConversation.textColor.a, 0);
        // Starts at index 2 because Talk has already played the first two choices, and the checks
        // above had to see the scene while it was still running.
        for (size_t i = 2; i < way.size(); ++i)
            Choose(way[i]);
        EXPECT_TRUE(Offered().empty());
        EXPECT_EQ(getGameState("PLAYER_HAD_SEX"), 1u);
        EXPECT_EQ(getGameState("PLAYER_HAVING_SEX"), 0u);
        EXPECT_FALSE(IsCommDarkMode());
        EXPECT_FALSE(IsDarkResponseArea());
        EXPECT_EQ(CurrentConversation.textColor.r, 255);
        EXPECT_EQ(CurrentConversation.textColor.a, 255);
        // The two ways speak different numbers of phrases, so only the last two are compared. At
        // least two are there, since the greeting and the answer to 77 come before the scene.
        const std::vector<int> tail(g_speech.phrases.end() - 2, g_speech.phrases.end());
        EXPECT_EQ(tail, (std::vector<int>{125, 126}));
        End();
    }
}

TEST_F(LyssaneComm, SceneTalkOffersInTurn)
{
    Clear();
    setGameState("WEZZET_KNOW_AMBUSH", 1);
    setGameState("LYSSANE_HOME_VISITS", 1);
    Talk({77, 102});
    EXPECT_EQ(Offered(), (std::vector<int>{111, 105, 107, 109}));
    Choose(111);
    // Each question is replaced in the first place by the next, 111 by 113 and 113 by 115, while
    // 105, 107 and 109 keep their order behind it.
    EXPECT_EQ(Offered(), (std::vector<int>{113, 105, 107, 109}));
    ASSERT_NE(FindCustomSubtitleLocation(3), nullptr);
    Choose(113);
    EXPECT_EQ(Offered(), (std::vector<int>{115, 105, 107, 109}));
    Choose(105);
    // 105 moves the scene on although 115 was never asked: the old list is dropped whole and 117,
    // 119 and 121 take its place.
    EXPECT_EQ(Offered(), (std::vector<int>{117, 119, 121}));
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{72, 78, 103, 104, 112, 114, 106}));
    End();
}

TEST_F(LyssaneComm, FarewellAtTheEndOfTheGame)
{
    // The activity passed below decides the talk, not the states: WEZZET_AMBUSH would otherwise
    // open its own stage. The visit is not counted, 2 stays 2, but the homeworld bit is still set.
    const std::vector<ScriptCase> cases = {
        {"the credits' farewell", {{"WEZZET_AMBUSH", 1}, {"LYSSANE_HOME_VISITS", 2}}, {}, {127}, {}, SEGUE_PEACE,
         {{"LYSSANE_HOME_VISITS", 2}, {"KNOW_HOMEWORLD", 0x10000}}},
    };
    RunCases(CONV_LYSSANE, kPhrases, kProps, cases, ACTIVITY_GAME_END);
}

}  // namespace

}  // namespace lyssane_comm_test
