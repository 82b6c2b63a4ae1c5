// The FENLIMBOP script: the two speakers taking the word in turn, the first
// meeting and quest, the rescue of their homeworld, the allies' information,
// news and history, and the hostile meetings.
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/comm/conversation_data.h"
#include "game/comm/comm_scripts.h"
#include "game/comm/scripts/script_case_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/link_queue.h"

namespace fenlimbop_comm_test {

namespace {

using commtest::g_speech;
using commtest::ScriptCase;

// Plays the FENLIMBOP conversation and compares phrases, offered answers, ending and game state.
// Talk prepares the globals and opens the conversation itself, Check runs a table of cases through
// Talk and closes each with End, and tests that need other results call Talk directly. Talk resets
// the listed properties but not the alliance with race 19, which lasts from one case to the next;
// some tests rely on this and others set it back by hand. Clock, difficulty, the de-cleansing
// option and the escort are global too and are put back in TearDown.
constexpr int kPhrases = 334;
// This bit of GLOBAL_FLAGS_AND_DATA makes the talk one at home: the first meeting then goes on
// with phrases 13 to 16 instead of 9 to 12.
constexpr int kHome = 0x80;

// Talk zeroes these before a case applies its own state. A property used by a case but missing
// here would leak into later cases.
const std::vector<const char*> kProps = {
    "MET_FENLIM", "FENLIM_HOSTILE", "FENLIM_HOME_VISITS", "FENLIM_DISTRESS", "FENLIM_INFO", "FENLIM_KNOW_MASK",
    "HOLLEK_NUVARI_MISSION", "TEMU_RAK_FRENZY", "GLOBAL_FLAGS_AND_DATA", "KNOW_HOMEWORLD"};

// The phrases of the speeches first..last, in order.
std::vector<int> Speeches(std::initializer_list<std::pair<int, int>> ranges)
{
    std::vector<int> out;
    // Both ends count: {1, 3} and {7, 8} give 1, 2, 3, 7, 8, and {269, 269} gives the single
    // phrase 269.
    for (const auto& [first, last] : ranges)
        for (int n = first; n <= last; ++n)
            out.push_back(n);
    return out;
}

class FenlimbopComm : public commtest::ScriptTableTest {
protected:
    void SetUp() override
    {
        commtest::ScriptTableTest::SetUp();
        // Kept because the news test moves the year and month.
        savedClock_ = GlobData.clock;
    }
    // Puts back the globals that Talk and the tests change, before the base class takes down its
    // own part. The alliance with race 19 is not among them, so tests that depend on it set it
    // first.
    void TearDown() override
    {
        g_commTalkDone = false;
        GlobData.clock = savedClock_;
        GlobData.sis.difficulty = 0;
        g_optDeCleansing = 0;
        ReinitQueue(&GlobData.escortQueue);
        commtest::ScriptTableTest::TearDown();
    }
    // Every speech plays its queue at once: the talk starts with the
    // speech taken as played, so that the cases run without the screen.
    void Talk(const std::map<std::string, int>& state, const std::vector<int>& choices)
    {
        // Zeroing comes before the case's state, which it would otherwise erase.
        for (const char* p : kProps)
            setGameState(p, 0);
        for (const auto& [k, v] : state)
            setGameState(k.c_str(), v);
        g_speech = commtest::SpeechLog{};
        ConversationData* data = GetConversationData(CONV_FENLIMBOP);
        // Stops before the null pointer is read below. ASSERT returns from the function it stands
        // in, which is why Talk returns void.
        ASSERT_NE(data, nullptr);
        // Works on a copy, so replacing the phrase table below leaves the data from
        // GetConversationData as it was.
        CurrentConversation = *data;
        // Held in a member, so the table outlives this method and is still there for choices made
        // after it returns.
        table_ = commtest::MakePhraseTable(kPhrases);
        CurrentConversation.phraseTable = StringTable_firstEntry(table_);
        CommSession_begin(&session_);
        running_ = true;
        g_commTalkDone = true;
        // The greeting is already spoken here: a first meeting without choices logs phrases 1 to
        // 12.
        CurrentConversation.intro();
        for (int c : choices)
            Choose(c);
    }
    // Cases run in the order given, and an alliance made in one still holds in the next.
    void Check(const std::vector<ScriptCase>& cases)
    {
        for (const ScriptCase& c : cases) {
            SCOPED_TRACE(c.name);
            Talk(c.state, c.choices);
            EXPECT_EQ(g_speech.phrases, c.phrases);
            EXPECT_EQ(Offered(), c.offered);
            EXPECT_EQ(GetConversationSegue(), c.segue);
            // Read while the talk is still open, and only for the properties that the case names.
            for (const auto& [k, v] : c.after)
                EXPECT_EQ(getGameState(k.c_str()), static_cast<uint32_t>(v)) << k;
            End();
        }
    }
    GameClock savedClock_{};
};

TEST_F(FenlimbopComm, FirstMeetingAndQuest)
{
    SetRaceAllied(19, false);
    const std::map<std::string, int> home = {{"GLOBAL_FLAGS_AND_DATA", kHome}};
    // Choice 26 opens the quest and narrows the answers to its own: after 26 and 57 just 42 and 64
    // are left. Once 42, 57 and 64 have been chosen, 77, 84, 94, 99 and 89 are offered. Choice 99
    // ends the talk with 109 to 116 here, while at home it leads on to the plea.
    Check({
        {"first meeting", {}, {}, Speeches({{1, 8}, {9, 12}}), {17, 26, 33, 94, 89}, SEGUE_HOSTILE,
         {{"MET_FENLIM", 1}, {"KNOW_HOMEWORLD", 0x8000}}},
        {"first meeting at home", home, {}, Speeches({{1, 8}, {13, 16}}), {17, 26, 33, 94, 89}, SEGUE_HOSTILE, {}},
        {"a question is asked once", {}, {17}, Speeches({{1, 12}, {18, 25}}), {26, 33, 94, 89}, SEGUE_HOSTILE, {}},
        {"the quest holds the player", {}, {26, 57}, Speeches({{1, 12}, {27, 32}, {58, 63}}), {42, 64},
         SEGUE_HOSTILE, {}},
        {"the quest told, elsewhere", {}, {26, 42, 57, 64},
         Speeches({{1, 12}, {27, 32}, {43, 56}, {58, 63}, {65, 76}}), {77, 84, 94, 99, 89}, SEGUE_HOSTILE, {}},
        {"99 away from home says goodbye", {}, {26, 42, 57, 64, 99},
         Speeches({{1, 12}, {27, 32}, {43, 56}, {58, 63}, {65, 76}, {109, 116}}), {}, SEGUE_PEACE, {}},
        {"goodbye", {}, {89}, Speeches({{1, 12}, {90, 93}}), {}, SEGUE_PEACE, {}},
        {"the insult", {}, {94}, Speeches({{1, 12}, {95, 98}}), {}, SEGUE_HOSTILE,
         {{"FENLIM_HOSTILE", 1}, {"FENLIM_HOME_VISITS", 0}}},
    });
}

TEST_F(FenlimbopComm, TheirHomeworldInDistress)
{
    SetRaceAllied(19, false);
    const std::map<std::string, int> home = {{"GLOBAL_FLAGS_AND_DATA", kHome}};
    // The choices that lead from the first meeting at home to the plea; told holds the phrases
    // heard on the way.
    const std::vector<int> quest = {26, 42, 57, 64, 99};
    const std::vector<int> told = Speeches({{1, 8}, {13, 16}, {27, 32}, {43, 56}, {58, 63}, {65, 76}, {100, 105}});
    // Adds one more choice and its speech to copies of quest and told, so both can be used again.
    // For example, then(124, {125, 126}) gives the choices 26, 42, 57, 64, 99, 124 and the told
    // phrases followed by 125 and 126.
    auto then = [&](int r, std::pair<int, int> speech) {
        std::vector<int> c = quest;
        c.push_back(r);
        std::vector<int> p = told;
        for (int n = speech.first; n <= speech.second; ++n)
            p.push_back(n);
        return std::make_pair(c, p);
    };
    Check({{"the plea", home, quest, told, {117, 124, 106}, SEGUE_HOSTILE, {}}});
    auto [help, helpPhrases] = then(117, {118, 123});
    Check({{"they are helped", home, help, helpPhrases, {}, SEGUE_PEACE, {{"FENLIM_HOME_VISITS", 0}}}});
    EXPECT_EQ(RaceAllianceState(19), 1);
    // Helping them has just made the alliance, which outlives the talk, so it is undone before the
    // next branch starts.
    SetRaceAllied(19, false);
    auto [refuse, refusePhrases] = then(124, {125, 126});
    Check({{"they are insulted", home, refuse, refusePhrases, {}, SEGUE_HOSTILE, {{"FENLIM_HOSTILE", 1}}}});
    auto [leave, leavePhrases] = then(106, {107, 108});
    Check({{"the player leaves", home, leave, leavePhrases, {}, SEGUE_PEACE, {}}});
}

TEST_F(FenlimbopComm, HostileMeetings)
{
    const std::map<std::string, int> h = {{"FENLIM_HOSTILE", 1}, {"MET_FENLIM", 1}};
    // Works on a copy of h, with the visit count set.
    auto with = [&](int visits) {
        std::map<std::string, int> m = h;
        m["FENLIM_HOME_VISITS"] = visits;
        return m;
    };
    // FENLIM_HOME_VISITS counts these meetings although the home bit is not set. It picks the
    // speech: 0 gives 127 to 128, 1 gives 129 to 134, and 3 gives 137 to 138 and stays at 3. A
    // count of 4 gives no speech and goes on to 5.
    Check({
        {"first", with(0), {}, Speeches({{127, 128}}), {}, SEGUE_HOSTILE, {{"FENLIM_HOME_VISITS", 1}}},
        {"second", with(1), {}, Speeches({{129, 134}}), {}, SEGUE_HOSTILE, {{"FENLIM_HOME_VISITS", 2}}},
        {"fourth stays", with(3), {}, Speeches({{137, 138}}), {}, SEGUE_HOSTILE, {{"FENLIM_HOME_VISITS", 3}}},
        {"after the fourth, straight to battle", with(4), {}, {}, {}, SEGUE_HOSTILE, {{"FENLIM_HOME_VISITS", 5}}},
    });
}

TEST_F(FenlimbopComm, MetAgain)
{
    SetRaceAllied(19, false);
    const std::map<std::string, int> met = {{"MET_FENLIM", 1}};
    // The order of the rows matters: choice 254 in the third makes the alliance that the later
    // rows need. Allies with a visit count of 4 say no greeting, so those rows log just the speech
    // of the chosen topic.
    Check({
        {"not allied", met, {}, Speeches({{139, 142}}), {178, 209, 254, 175}, SEGUE_HOSTILE,
         {{"FENLIM_HOME_VISITS", 1}}},
        {"not allied, again", {{"MET_FENLIM", 1}, {"FENLIM_HOME_VISITS", 1}}, {}, Speeches({{143, 146}}),
         {178, 209, 254, 175}, SEGUE_HOSTILE, {{"FENLIM_HOME_VISITS", 1}}},
        {"the alliance", met, {254}, Speeches({{139, 142}, {255, 264}}), {178, 209, 265, 175}, SEGUE_HOSTILE, {}},
        // Allied from here on.
        {"information at its last", {{"MET_FENLIM", 1}, {"FENLIM_HOME_VISITS", 4}, {"FENLIM_INFO", 3}}, {178},
         Speeches({{197, 208}}), {209, 265, 175}, SEGUE_PEACE, {{"FENLIM_INFO", 3}}},
        {"goodbye", {{"MET_FENLIM", 1}, {"FENLIM_HOME_VISITS", 4}}, {175}, Speeches({{176, 177}}), {}, SEGUE_PEACE,
         {}},
    });
    EXPECT_EQ(RaceAllianceState(19), 1);
    // Relies on the alliance left by the table above. With the same visit count of 1, allies say
    // 151 to 158 and the count goes to 2, where strangers said 143 to 146 and it stayed at 1.
    Check({
        {"allied, second talk", {{"MET_FENLIM", 1}, {"FENLIM_HOME_VISITS", 1}}, {}, Speeches({{151, 158}}),
         {178, 209, 265, 175}, SEGUE_PEACE, {{"FENLIM_HOME_VISITS", 2}}},
    });
}

TEST_F(FenlimbopComm, TheRescueGivesShips)
{
    SetRaceAllied(19, true);
    for (const auto& [difficulty, ships] : {std::pair<uint8_t, int>{0, 4}, {1, 4}, {2, 2}}) {
        // The cast makes the trace print a number, as a uint8_t would be printed as a character.
        SCOPED_TRACE(int(difficulty));
        // Without this the four ships of one round would be counted in the next.
        ReinitQueue(&GlobData.escortQueue);
        GlobData.sis.difficulty = difficulty;
        // The distress property goes from 1 back to 0 as the thanks are given.
        Check({{"the rescue", {{"MET_FENLIM", 1}, {"FENLIM_DISTRESS", 1}}, {}, Speeches({{163, 174}}),
                {178, 209, 265, 175}, SEGUE_PEACE, {{"FENLIM_DISTRESS", 0}}}});
        EXPECT_EQ(CountEscortsOfRace(19), ships);
    }
}

TEST_F(FenlimbopComm, TheNews)
{
    SetRaceAllied(19, true);
    struct Case {
        const char* name;
        std::map<std::string, int> state;
        uint16_t year;
        uint8_t month, difficulty;
        bool deCleansing;
        std::vector<int> phrases;
        // The value expected in FENLIM_KNOW_MASK afterwards. The mission news sets 1 and the first
        // warning 2, while the late warning leaves 6, so it marks the first as given too.
        int mask;
    };
    // A visit count of 4 brings no greeting, so the log holds the news alone.
    const std::map<std::string, int> m = {{"MET_FENLIM", 1}, {"FENLIM_HOME_VISITS", 4}};
    // insert skips keys that are already there, so an entry in more wins over the same key in m.
    auto with = [&](std::map<std::string, int> more) {
        more.insert(m.begin(), m.end());
        return more;
    };
    // Difficulty 0: D = 4; without the mission l = 4 + 2156 - year - 1.
    const Case cases[] = {
        {"the frenzy first", with({{"TEMU_RAK_FRENZY", 1}, {"HOLLEK_NUVARI_MISSION", 2}}), 2156, 3, 0, false,
         Speeches({{240, 251}}), 15},
        {"the mission", with({{"HOLLEK_NUVARI_MISSION", 2}}), 2156, 3, 0, false, Speeches({{210, 223}}), 1},
        {"years left: nothing new", m, 2156, 3, 0, false, Speeches({{252, 253}}), 0},
        {"the last year, early: the first warning", m, 2158, 2, 0, false, Speeches({{224, 233}}), 2},
        {"the first warning once", with({{"FENLIM_KNOW_MASK", 2}}), 2158, 1, 0, false, Speeches({{252, 253}}), 2},
        {"the last year, late: the late warning", m, 2158, 5, 0, false, Speeches({{234, 239}}), 6},
        {"past the time: the late warning", m, 2161, 5, 0, false, Speeches({{234, 239}}), 6},
        {"the late warning once", with({{"FENLIM_KNOW_MASK", 6}}), 2161, 5, 0, false, Speeches({{252, 253}}), 6},
        {"hard: three years", m, 2157, 4, 2, false, Speeches({{234, 239}}), 6},
        {"easy: six years", m, 2157, 4, 1, false, Speeches({{252, 253}}), 0},
        {"de-cleansing: 96 years later", m, 2158, 5, 0, true, Speeches({{252, 253}}), 0},
        {"de-cleansing, its last year", m, 2254, 1, 0, true, Speeches({{224, 233}}), 2},
    };
    // By the formula above, 2156 gives l = 3 and no warning, and 2158 gives l = 1, where month 2
    // brings the first warning and month 5 the late one. In 2161 l is -2, and the late warning
    // still comes. With de-cleansing the 96 added years move l = 1 from 2158 to 2254.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The talk reads the clock, difficulty and option as it runs, so they are set before Talk.
        GlobData.clock.year = c.year;
        GlobData.clock.month = c.month;
        GlobData.sis.difficulty = c.difficulty;
        g_optDeCleansing = c.deCleansing ? 1 : 0;
        Talk(c.state, {209});
        EXPECT_EQ(g_speech.phrases, c.phrases);
        EXPECT_EQ(getGameState("FENLIM_KNOW_MASK"), static_cast<uint32_t>(c.mask));
        End();
    }
}

TEST_F(FenlimbopComm, TheirHistory)
{
    SetRaceAllied(19, true);
    const std::map<std::string, int> m = {{"MET_FENLIM", 1}, {"FENLIM_HOME_VISITS", 4}};
    Talk(m, {265});
    EXPECT_EQ(Offered(), (std::vector<int>{270, 285, 307, 314, 294, 268}));
    // A topic leaves the list once it is told, so these four leave 294 and the way back, 268.
    for (int r : {270, 285, 307, 314})
        Choose(r);
    EXPECT_EQ(Offered(), (std::vector<int>{294, 268}));
    Choose(294);
    // All told: back to the allies' talk, and the history is not offered again.
    EXPECT_EQ(Offered(), (std::vector<int>{268}));
    Choose(268);
    EXPECT_EQ(Offered(), (std::vector<int>{178, 209, 175}));
    // The log runs through the whole talk, so this checks the order in which the topics were
    // chosen: 265 gives 266 to 267, 270 gives 271 to 284, and so on to 268, which gives 269.
    EXPECT_EQ(g_speech.phrases,
              Speeches({{266, 267}, {271, 284}, {286, 293}, {308, 313}, {315, 316}, {295, 306}, {269, 269}}));
    End();
}

// Each speech opens with the first speaker after a reset (the forward
// transition alone); the next phrase hands the word over with the mouth
// frames, the transition and the subtitle position of the other speaker.
TEST_F(FenlimbopComm, TheSpeakersTakeTheWordInTurn)
{
    // TearDown does not restore these three, so the test does it at its end.
    const int savedWidth = ScreenWidth, savedFactor = ResolutionFactor, savedType = WindowType;
    // The screen is fixed before Talk, because the text positions and width expected below belong
    // to this size.
    ScreenWidth = 320;
    ResolutionFactor = 0;
    WindowType = 0;
    SetRaceAllied(19, false);
    Talk({}, {});
    // A reference, so the checks see what the voice calls below change.
    ConversationData& c = CurrentConversation;
    EXPECT_EQ(FenlimbopSpeaker(), 0);
    EXPECT_EQ(c.textWidth, 119);
    EXPECT_EQ(c.talking.firstFrame, 18);
    EXPECT_EQ(c.transition.firstFrame, 23);
    EXPECT_NE(c.transition.flags & TRANSITION_FORWARD, 0);
    EXPECT_EQ(c.transition.flags & TRANSITION_BACKWARD, 0);
    EXPECT_EQ(c.textBaseline.x, 61);
    EXPECT_EQ(c.textBaseline.y, 24);
    EXPECT_EQ(c.textColor.r, 255);
    // Cleared, so that the flags checked next can only come from the call that follows.
    c.transition.flags = 0;
    FenlimbopVoiceB(0);
    // The speakers are numbered 0 and 2, not 0 and 1.
    EXPECT_EQ(FenlimbopSpeaker(), 2);
    EXPECT_EQ(c.talking.firstFrame, 29);
    EXPECT_EQ(c.talking.frameCount, 2);
    EXPECT_EQ(c.transition.firstFrame, 26);
    EXPECT_NE(c.transition.flags & TRANSITION_BACKWARD, 0);
    // While the second speaker has the word, this animation carries the wait flag; the first
    // speaker's turn takes it off again.
    EXPECT_NE(c.ambient[1].flags & ANIM_WAIT_TALKING, 0);
    EXPECT_EQ(c.textBaseline.x, 182);
    // The same speaker again changes nothing.
    c.transition.flags = 0;
    FenlimbopVoiceB(0);
    EXPECT_EQ(c.transition.flags, 0);
    FenlimbopVoiceA(0);
    EXPECT_EQ(c.talking.firstFrame, 18);
    EXPECT_EQ(c.talking.frameCount, 5);
    EXPECT_EQ(c.ambient[1].flags & ANIM_WAIT_TALKING, 0);
    EXPECT_EQ(c.textBaseline.x, 61);
    End();
    // The EXPECT checks above do not leave the test when they fail, so these lines are still
    // reached.
    ScreenWidth = savedWidth;
    ResolutionFactor = savedFactor;
    WindowType = savedType;
}

TEST_F(FenlimbopComm, FarewellAtTheEndOfTheGame)
{
    // Talk does not set the activity, so it is chosen here. The farewell is peaceful even with
    // FENLIM_HOSTILE set.
    GameActivity = ACTIVITY_GAME_END;
    Check({{"the credits' farewell", {{"FENLIM_HOSTILE", 1}}, {}, Speeches({{321, 334}}), {}, SEGUE_PEACE, {}}});
}

}  // namespace

}  // namespace fenlimbop_comm_test
