// Phrases, numbers, composed responses, the segue and the robot voice's
// pieces.
#include <cstring>

#include "fakes/log_capture.h"
#include "game/comm/conversation_harness.h"
#include "game/battle/battle_loop.h"
#include "game/state/game_globals.h"
#include "game/state/lua_glue.h"
#include "core/options/option_globals.h"
#include "game/comm/lua_comm_module.h"
#include "game/comm/comm_scripts.h"

namespace npc_phrases_test {

namespace {

using commtest::g_speech;

// The speaking tests call the game's own functions and then read g_speech, where the harness
// collects texts, phrase numbers and clips. The conversation starts at its defaults with a table
// of 90 phrases, so a test sets just the field it is about. Phrase n of that table has clip
// "cn.ogg", which lets an expected clip list be read back as phrase numbers.
class NpcPhrases : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        commtest::ConversationTest::SetUp();
        table_ = commtest::MakePhraseTable(90);
        CurrentConversation = ConversationData{};
        // The conversation borrows a pointer to the first entry, while table_ remains the handle
        // that has to be destroyed.
        CurrentConversation.phraseTable = StringTable_firstEntry(table_);
    }
    void TearDown() override
    {
        // The borrowed entry pointer has to go before the table it points into is destroyed.
        CurrentConversation = ConversationData{};
        StringTable_destroy(table_);
        table_ = nullptr;
        // The segue test writes these globals through SetConversationSegue; left set, they would
        // carry a victory or a defeat into later tests.
        g_instantVictory = 0;
        GlobData.sis.crewEnlisted = 0;
        ClearActivityFlags(CHECK_RESTART);
        commtest::ConversationTest::TearDown();
    }
};

const uint16_t kOnes[10] = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68};
const uint16_t kTeens[10] = {69, 70, 71, 72, 73, 74, 75, 76, 77, 78};
// Indexed by the tens digit. The first two entries are 0, the phrase that says nothing, because 10
// to 19 are spoken from kTeens and lower numbers from kOnes.
const uint16_t kTens[10] = {0, 0, 79, 80, 81, 82, 83, 84, 85, 86};
// Rows run from the largest divider down. The second value is subtracted before the lookup, so 15
// in the teens row becomes entry 5, phrase 74. The last value is a phrase spoken after the digit:
// 300 gives 62 and then 57. The thousands row has no digit list, so its count is spoken as a
// number itself: 21000 gives 79, 60, 58.
const NumberDivider kDividers[5] = {{1000, 0, nullptr, nullptr, 58}, {100, 0, kOnes, nullptr, 57},
                                    {10, 0, kTens, nullptr, 0},      {1, 10, kTeens, nullptr, 0},
                                    {1, 0, kOnes, nullptr, 0}};
// The count has to match the rows of kDividers.
const NumberSpeechTable kNumbers = {5, kDividers};

TEST_F(NpcPhrases, NumbersAreSpokenByTheNumberTable)
{
    CurrentConversation.numberSpeech = &kNumbers;
    struct Case {
        int number;
        std::vector<std::string> clips;
    };
    // Zero digits are silent inside a number (40 is one clip, 300 has no tens or ones), yet 0
    // alone is still spoken as clip 59.
    const std::vector<Case> cases = {
        {1234, {"c60.ogg", "c58.ogg", "c61.ogg", "c57.ogg", "c80.ogg", "c63.ogg"}},
        {15, {"c74.ogg"}},
        {10, {"c69.ogg"}},
        {19, {"c78.ogg"}},
        {0, {"c59.ogg"}},
        {7, {"c66.ogg"}},
        {40, {"c81.ogg"}},
        {300, {"c62.ogg", "c57.ogg"}},
        {21000, {"c79.ogg", "c60.ogg", "c58.ogg"}},
    };
    for (const Case& c : cases) {
        // A fresh log for each number makes index 0 below belong to this case.
        g_speech = commtest::SpeechLog{};
        NpcNumber(c.number, nullptr);
        ASSERT_EQ(g_speech.multiClips.size(), 1u) << c.number;
        EXPECT_EQ(g_speech.multiClips[0], c.clips) << c.number;
        EXPECT_EQ(g_speech.texts[0], std::to_string(c.number));
    }
}

TEST_F(NpcPhrases, WithoutANumberTableNumbersAreSubtitlesOnly)
{
    // SetUp left numberSpeech unset, so just the formatted text comes out, here padded to three
    // digits.
    NpcNumber(42, "%03d");
    ASSERT_EQ(g_speech.texts.size(), 1u);
    EXPECT_EQ(g_speech.texts[0], "042");
    EXPECT_TRUE(g_speech.multiClips.empty());
    EXPECT_EQ(SpeakNumber(42, nullptr, nullptr), 0);
}

TEST_F(NpcPhrases, PhraseZeroAndMissingPhrasesSayNothing)
{
    NpcPhrase(0, nullptr);
    // Phrases count from 1, so 91 is the first number past the table and 90, spoken below, is the
    // last valid one.
    NpcPhrase(91, nullptr);
    EXPECT_TRUE(g_speech.texts.empty());
    NpcPhrase(90, nullptr);
    EXPECT_EQ(g_speech.phrases, std::vector<int>{90});
}

// A composed text longer than its buffer is cut and logged; the program
// goes on (it used to end).
TEST_F(NpcPhrases, ComposedResponseIsBoundedByItsBuffer)
{
    std::string longText(3000, 'x');
    LogCapture log;
    EXPECT_FALSE(ComposeResponse(shared_phrase_buf, sizeof shared_phrase_buf, 1, longText.c_str(), 2, nullptr));
    // The cut text fills the buffer up to its last byte, which holds the terminator.
    EXPECT_EQ(std::strlen(shared_phrase_buf), SHARED_PHRASE_BUF_SIZE - 1);
    EXPECT_EQ(std::string(shared_phrase_buf, 2), "p1");
    EXPECT_TRUE(log.contains("composed response"));

    char small[32];
    // Arguments alternate between phrase number and literal text. The phrase number 0xFFFF ends
    // the list, and so does a null text: in the next call phrase 6 and "never" are not reached.
    EXPECT_TRUE(ComposeResponse(small, sizeof small, 3, " and ", 4, "!", 0xFFFF));
    EXPECT_STREQ(small, "p3 and p4!");
    EXPECT_TRUE(ComposeResponse(small, sizeof small, 5, nullptr, 6, "never"));
    EXPECT_STREQ(small, "p5");
}

TEST_F(NpcPhrases, SegueReadsBackAsSet)
{
    struct Case {
        int set;
        int read;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        // Resetting all three for each case keeps the result of one segue from being read back as
        // the next.
        g_instantVictory = 0;
        GlobData.sis.crewEnlisted = 10;
        ClearActivityFlags(CHECK_RESTART);
        SetConversationSegue(c.set);
        EXPECT_EQ(GetConversationSegue(), c.read) << c.set;
    }
    // After a defeat the game is over.
    EXPECT_EQ(GlobData.sis.crewEnlisted, CREW_GAME_LOST);
    EXPECT_TRUE(ActivityFlagsSet(CHECK_RESTART));
    SetConversationSegue(1);
    // A value outside 0 to 3 changes nothing, so the segue of 1 set just before is still there.
    SetConversationSegue(7);
    EXPECT_EQ(getGameState("BATTLE_SEGUE"), 1u);
}

TEST_F(NpcPhrases, PhraseNamesAndDisabling)
{
    EXPECT_EQ(PhraseIdByName("phrase012"), 12);
    EXPECT_EQ(PhraseIdByName("nothing"), -1);
    EXPECT_STREQ(PhraseNameById(12), "phrase012");
    EXPECT_TRUE(IsPhraseEnabled(12));
    DisablePhrase(12);
    EXPECT_FALSE(IsPhraseEnabled(12));
    EXPECT_STREQ(PhraseText(12), "");
}

// With the seeded map a phrase is spliced in chunks: the plain text before
// a seeded interpolation under the phrase's first sub-clip, the seeded piece
// as a multi-track of the robot voice's clips (a swapped piece under the
// phrase's next sub-clip), the rest under the following one; a phrase
// without interpolation stays one track with its own clip and timestamps.
TEST_F(NpcPhrases, TheRobotVoiceSplicesSeededPiecesApart)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> texts;
        std::vector<std::string> clips;  // "" for the multi-track
        std::vector<std::vector<std::string>> multi;
    };
    // Sub-clip letters advance with each spoken piece, whether plain or swapped. In the second
    // case the pieces take a, b and c; in the third the swapped piece comes first and takes a,
    // leaving b for the rest.
    const Case cases[] = {
        {"plain", "Plain words.", {"Plain words."}, {"c1.ogg"}, {}},
        {"a swapped piece after plain text",
         "Go to <% comm.swapIfSeeded('the old place', 'the new place') %> at once.",
         {"Go to ", "the new place", " at once."},
         {"c1a.ogg", "", "c1c.ogg"},
         {{"c1b.ogg"}}},
        {"a swapped piece first", "<% comm.swapIfSeeded('a', 'b') %> then more.", {"b", " then more."},
         {"", "c1b.ogg"}, {{"c1a.ogg"}}},
    };
    const int32_t savedSeed = g_optSeedType;
    // With this seed type swapIfSeeded yields its second argument, as the expected texts show.
    g_optSeedType = 2;
    ASSERT_EQ(OpenCommLuaState(nullptr, nullptr), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> texts = {c.text};
        StringTable* table = commtest::MakePhraseTable(1, &texts);
        CurrentConversation.phraseTable = StringTable_firstEntry(table);
        g_speech = commtest::SpeechLog{};
        // Only one stderr capture may be open at a time, so it is closed right after the call,
        // before the next case begins.
        testing::internal::CaptureStderr();
        NpcPhrase(1, nullptr);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_speech.texts, c.texts);
        EXPECT_EQ(g_speech.clips, c.clips);
        EXPECT_EQ(g_speech.multiClips, c.multi);
        if (c.multi.empty()) {
            EXPECT_EQ(g_speech.timestamped, std::vector<bool>{true});
        }
        StringTable_destroy(table);
    }
    // The Lua state opened here is closed before CommLuaState is pointed at the game's state
    // again. The phrase table must also return to table_, since the last case's table is already
    // destroyed.
    luaVrn_comm_uninit();
    CommLuaState = GameLuaState;
    CurrentConversation.phraseTable = StringTable_firstEntry(table_);
    g_optSeedType = savedSeed;
}

TEST(RobotVoice, PiecesOfTheSplitter)
{
    char out[64];
    // The index picks the letter, 0 for a and 1 for b, placed before ".ogg"; a name with another
    // extension is copied unchanged.
    MakeSubclipName(out, sizeof out, "voice/x12.ogg", 0);
    EXPECT_STREQ(out, "voice/x12a.ogg");
    MakeSubclipName(out, sizeof out, "voice/x12.ogg", 1);
    EXPECT_STREQ(out, "voice/x12b.ogg");
    MakeSubclipName(out, sizeof out, "voice/x12.wav", 1);
    EXPECT_STREQ(out, "voice/x12.wav");

    // Nested markers are counted, so the skip ends after the outer closing marker; stopping at the
    // first one would leave " c %>rest".
    const char* text = "<% a <% b %> c %>rest";
    EXPECT_STREQ(SkipInterpolation(text), "rest");
    EXPECT_STREQ(SkipInterpolation("plain"), "plain");
    const char* seeded = "<% comm.getStarName('x', 'y') %>";
    EXPECT_TRUE(CallsSeededFunction(seeded, seeded + std::strlen(seeded)));
    // Ten characters end at "<% comm.ge", before the function's name is complete, so the search
    // must respect the end pointer.
    EXPECT_FALSE(CallsSeededFunction(seeded, seeded + 10));
}

}  // namespace

}  // namespace npc_phrases_test
