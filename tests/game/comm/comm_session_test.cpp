// Responses offered to the player, and the Lua comm module that scripts and
// phrase texts call.
#include <cctype>
#include <string>

#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/comm/conversation_harness.h"
#include "game/comm/lua_comm_module.h"
#include "game/comm/comm_layout.h"
#include "game/comm/comm_scripts.h"
#include "core/options/option_globals.h"
#include "core/runtime/memory.h"
#include "game/state/star_data.h"
#include "core/runtime/sync.h"
#include "media/sound/stream_decoder_task.h"

namespace comm_session_test {

namespace {

using commtest::g_speech;

std::vector<uint16_t> g_chosen;
void Remember(uint16_t phrase) { g_chosen.push_back(phrase); }

class CommSessionTest : public commtest::ConversationTest {
protected:
    void SetUp() override
    {
        commtest::ConversationTest::SetUp();
        table_ = commtest::MakePhraseTable(20);
        CurrentConversation = ConversationData{};
        CurrentConversation.phraseTable = StringTable_firstEntry(table_);
        CommSession_begin(&session_);
        g_chosen.clear();
        ASSERT_EQ(OpenCommLuaState(nullptr, nullptr), 1);
    }
    void TearDown() override
    {
        CommSession_end();
        luaVrn_comm_uninit();
        CommLuaState = GameLuaState;
        CurrentConversation = ConversationData{};
        StringTable_destroy(table_);
        table_ = nullptr;
        commtest::ConversationTest::TearDown();
    }
    bool Lua(const char* code)
    {
        lua_State* L = GameLuaState;
        return luaVrn_loadScriptText(L, code, std::strlen(code), "=test") && luaVrn_callStackFunction(L);
    }
};

// The responses' table holds eight: a ninth used to overwrite what follows
// it; it is refused with a log line.
TEST_F(CommSessionTest, NinthResponseIsRefused)
{
    LogCapture log;
    for (uint16_t n = 1; n <= 9; ++n)
        AddPlayerResponse(n, Remember, nullptr);
    EXPECT_EQ(session_.responseCount, MAX_RESPONSES);
    EXPECT_TRUE(log.contains("response 9 refused"));
    EXPECT_STREQ(session_.responses[7].run.text, "p8");
    EXPECT_EQ(session_.chosenText[0], '\0');
}

TEST_F(CommSessionTest, ResponsesAreRefusedWhileAborting)
{
    SetActivityFlags(CHECK_ABORT);
    AddPlayerResponse(1, Remember, nullptr);
    ClearActivityFlags(CHECK_ABORT);
    EXPECT_EQ(session_.responseCount, 0);
}

TEST_F(CommSessionTest, ResponseTextsAreInterpolatedOnce)
{
    StringEntry* e = PhraseEntry(3);
    HFree(e->data);
    const char* text = "Take <% 6 * 7 %> units";
    e->data = static_cast<char*>(HMalloc(std::strlen(text) + 1));
    std::strcpy(e->data, text);
    AddPlayerResponse(3, Remember, nullptr);
    AddPlayerResponse(4, Remember, "given text");
    EXPECT_STREQ(session_.responses[0].run.text, "Take 42 units");
    EXPECT_NE(session_.responses[0].ownedText, nullptr);
    EXPECT_STREQ(session_.responses[1].run.text, "given text");
    EXPECT_EQ(session_.responses[1].ownedText, nullptr);
}

// Phrase texts come from the content: their Lua runs in the game's sandbox,
// with no files to reach and a limit on how long it may run.
TEST_F(CommSessionTest, InterpolatedTextsRunInTheSandbox)
{
    LogCapture log;
    for (const char* text : {"<% io.open('/etc/passwd') %>", "<% os.execute('true') %>",
                             "<% dofile('/etc/passwd') %>", "<% (function() while true do end end)() %>"}) {
        char* out = luaVrn_stringInterpolate(text);
        ASSERT_NE(out, nullptr) << text;
        EXPECT_STREQ(out, "") << text;
        std::free(out);
    }
    EXPECT_TRUE(log.contains("instructions"));
}

TEST_F(CommSessionTest, LuaModuleOffersResponsesAndPhrases)
{
    ASSERT_TRUE(Lua("comm.addResponse('phrase002', function(id) comm.doNpcPhrase('phrase005') end)"));
    ASSERT_EQ(session_.responseCount, 1);
    EXPECT_EQ(session_.responses[0].phrase, 2);
    session_.responses[0].handler(2);
    EXPECT_EQ(g_speech.phrases, std::vector<int>{5});

    ASSERT_TRUE(Lua("assert(comm.isPhraseEnabled('phrase006'))"));
    ASSERT_TRUE(Lua("comm.disablePhrase('phrase006')"));
    ASSERT_TRUE(Lua("assert(not comm.isPhraseEnabled('phrase006'))"));
    ASSERT_TRUE(Lua("assert(comm.getPhrase('phrase007') == 'p7')"));

    LogCapture log;
    ASSERT_TRUE(Lua("assert(comm.getPhrase('nothing') == nil)"));
    EXPECT_TRUE(log.contains("No phrase exists with id 'nothing'"));
    ASSERT_TRUE(Lua("assert(not comm.isPhraseEnabled('nothing'))"));
    ASSERT_TRUE(Lua("comm.addResponse('nothing', function() end)"));
    EXPECT_EQ(session_.responseCount, 1);
}

// The dialogue calls back into its script when the player answers or a
// phrase has been spoken: each callback runs under a budget of its own, so
// one that never ends is stopped, and a script stopped before (the talk's
// own or a callback) does not stop the callbacks after it.
TEST_F(CommSessionTest, EachScriptCallbackRunsUnderABudgetOfItsOwn)
{
    ASSERT_TRUE(Lua("comm.addResponse('phrase002', function(id) comm.doNpcPhrase('phrase005') end)"));
    ASSERT_TRUE(Lua("comm.addResponse('phrase003', function(id) while true do end end)"));
    {
        LogCapture log;
        EXPECT_FALSE(Lua("while true do end"));
        EXPECT_TRUE(log.contains("instructions"));
    }
    session_.responses[0].handler(2);
    EXPECT_EQ(g_speech.phrases, std::vector<int>{5});
    {
        LogCapture log;
        session_.responses[1].handler(3);
        EXPECT_TRUE(log.contains("addResponse() callback"));
        EXPECT_TRUE(log.contains("instructions"));
    }
    session_.responses[0].handler(2);
    EXPECT_EQ(g_speech.phrases, (std::vector<int>{5, 5}));
}

TEST_F(CommSessionTest, LuaModuleSegue)
{
    ASSERT_TRUE(Lua("comm.setSegue(comm.segue.hostile)"));
    EXPECT_EQ(GetConversationSegue(), SEGUE_HOSTILE);
    LogCapture log;
    ASSERT_TRUE(Lua("comm.setSegue(7)"));
    EXPECT_TRUE(log.contains("Invalid parameter value (7)"));
    EXPECT_EQ(GetConversationSegue(), SEGUE_HOSTILE);
    ASSERT_TRUE(Lua("comm.setSegue(comm.segue.peace)"));
    ASSERT_TRUE(Lua("assert(comm.getSegue() == 0)"));
}

TEST_F(CommSessionTest, SeededFunctionsOutsideTheSeededMode)
{
    g_optSeedType = 0;
    ClearRobotTracks();
    ASSERT_TRUE(Lua("assert(comm.getPoint('here', 'SOL_DEFINED') == 'here')"));
    ASSERT_TRUE(Lua("assert(comm.getStarName('Star', 'SOL_DEFINED') == 'Star')"));
    ASSERT_TRUE(Lua("assert(comm.getConstellation('c', 'SOL_DEFINED') == 'c')"));
    ASSERT_TRUE(Lua("assert(comm.getColor('red', 'SOL_DEFINED') == 'red')"));
    ASSERT_TRUE(Lua("assert(comm.swapIfSeeded('a', 'b') == 'a')"));
    ASSERT_TRUE(Lua("assert(comm.removeIfSeeded('gone') == 'gone')"));
    ASSERT_TRUE(Lua("assert(comm.setCustomBaseline(1, 10, 20, 'ALIGN_CENTER') == '')"));
    EXPECT_EQ(g_robotTracks[0], 0);
    FreeCustomSubtitleLocations();
}

// In the seeded star map a point is spoken by the robot voice: the digits
// of x in tenths, the point, the last digit, the separator, then y the same
// way; the text shows both with one decimal.
TEST_F(CommSessionTest, SeededPointFillsTheRobotSlots)
{
    g_optSeedType = 2;
    ClearRobotTracks();
    const uint8_t plot = PlotIdByName("sol");
    ASSERT_LT(plot, NUM_PLOTS);
    const StarRecord* sol = g_plotMap[plot].star;
    ASSERT_NE(sol, nullptr);
    ASSERT_TRUE(Lua("point = comm.getPoint('here', 'sol')"));
    lua_getglobal(GameLuaState, "point");
    char text[32];
    std::snprintf(text, sizeof text, "%05.1f : %05.1f", sol->x / 10.0, sol->y / 10.0);
    EXPECT_STREQ(lua_tostring(GameLuaState, -1), text);
    lua_pop(GameLuaState, 1);
    std::vector<int> slots;
    for (int v : {int(sol->x), int(sol->y)}) {
        for (int d : {v / 1000, (v / 100) % 10, (v / 10) % 10})
            slots.push_back(d + 1);
        slots.push_back(11);
        slots.push_back(v % 10 + 1);
        if (slots.size() == 5)
            slots.push_back(12);
    }
    EXPECT_EQ(std::vector<int>(g_robotTracks, g_robotTracks + ROBOT_TRACK_SLOTS), slots);
    // Outside the seeded map the text stays and nothing is spoken.
    g_optSeedType = 0;
    ClearRobotTracks();
    ASSERT_TRUE(Lua("assert(comm.getPoint('here', 'SOL_DEFINED') == 'here')"));
    ASSERT_TRUE(Lua("assert(comm.swapIfSeeded('a', 'b') == 'a')"));
    g_optSeedType = 2;
    ASSERT_TRUE(Lua("assert(comm.swapIfSeeded('a', 'b') == 'b')"));
    EXPECT_EQ(g_robotTracks[0], -1) << "the second part is the phrase's own voice";
    g_optSeedType = 0;
    ClearRobotTracks();
}

// The colour of a plot's star in the seeded map: its word in the text's
// case, and the robot voice's slot for it; the star of plot 52 is spoken
// with the second set of colour clips.
TEST_F(CommSessionTest, TheStarColourSpeaksItsOwnClipAndPlot52TheOther)
{
    static const char* const words[] = {"blue", "green", "orange", "red", "white", "yellow"};
    static const int slots[] = {17, 16, 14, 13, 18, 15};
    static const int plot52Slots[] = {23, 22, 20, 19, 24, 21};
    g_optSeedType = 2;
    for (const uint8_t plot : {PlotIdByName("sol"), uint8_t(52)}) {
        const char* name = PlotName(plot);
        ASSERT_NE(name, nullptr);
        SCOPED_TRACE(name);
        const StarRecord* star = g_plotMap[plot].star;
        ASSERT_NE(star, nullptr);
        const int colour = star->type >> 5;
        ASSERT_LT(colour, 6) << "a star of a known colour";
        ClearRobotTracks();
        const std::string code = std::string("colour = comm.getColor('White', '") + name + "')";
        ASSERT_TRUE(Lua(code.c_str()));
        lua_getglobal(GameLuaState, "colour");
        std::string word = words[colour];
        word[0] = static_cast<char>(std::toupper(word[0]));
        EXPECT_EQ(std::string(lua_tostring(GameLuaState, -1)), word);
        lua_pop(GameLuaState, 1);
        EXPECT_EQ(g_robotTracks[0], plot == 52 ? plot52Slots[colour] : slots[colour]);
    }
    g_optSeedType = 0;
    ClearRobotTracks();
}

// Only the portrait's animation closes the alien's mouth after a talk: a
// talk with no portrait on the screen used to wait for it for ever.
TEST_F(CommSessionTest, TalkWithoutAPortraitDoesNotWaitForTheMouth)
{
    ASSERT_EQ(g_commPortraitContext, nullptr);
    CurrentConversation.talking = PortraitAnimation{1, 3, 0, 14, 0, 14, 0, 0};
    RunTalkSegue(0xFFFF);
    EXPECT_EQ(CurrentConversation.talking.flags & (TALK_ACTIVE | TALK_STOP), 0);
    CurrentConversation.talking.flags = TALK_ACTIVE;
    RunTalkSegue(0xFFFF);
    EXPECT_EQ(CurrentConversation.talking.flags & (TALK_ACTIVE | TALK_STOP), 0);
}

// Which keys seek the speech: with speech on, smooth scrolling 2 turns pages
// with the repeated keys and 1 nudges with the held keys; with speech off
// (smooth scrolling 1, or the outtakes) the repeated keys turn pages, as a
// held key would race through them; page mode (speech off, no smooth
// scrolling) turns pages through its own keys.
TEST_F(CommSessionTest, SeekKeysFollowSpeechAndSmoothScrolling)
{
    struct Case {
        const char* name;
        int speech;
        int smooth;
        bool outtakes;
        bool held;  // the key held (not yet repeated) or repeated
        bool seeks;
    };
    const Case cases[] = {
        {"speech, smooth 2, repeated", 1, 2, false, false, true},
        {"speech, smooth 2, held only", 1, 2, false, true, false},
        {"speech, smooth 1, held", 1, 1, false, true, true},
        {"speech, smooth 0", 1, 0, false, false, false},
        {"no speech, smooth 1, held only", 0, 1, false, true, false},
        {"no speech, smooth 1, repeated", 0, 1, false, false, true},
        {"outtakes, no speech, repeated", 0, 0, true, false, true},
    };
    const int32_t savedSpeech = g_optSpeech;
    const int32_t savedSmooth = g_optSmoothScroll;
    const uint16_t savedActivity = GameActivity.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_optSpeech = c.speech;
        g_optSmoothScroll = c.smooth;
        GameActivity = c.outtakes ? ACTIVITY_GAME_END : ACTIVITY_HYPERSPACE;
        HeldInputState.cells[MenuCell(KEY_MENU_RIGHT)] = 1;
        RepeatedInputState.cells[MenuCell(KEY_MENU_RIGHT)] = c.held ? 0 : 1;
        TalkSegueState t{};
        t.inputFunc = TalkSegueInput;
        t.waitTrack = 0xFFFF;
        TalkSegueInput(&t);
        EXPECT_EQ(t.seeking, c.seeks);
        HeldInputState.cells[MenuCell(KEY_MENU_RIGHT)] = 0;
        RepeatedInputState.cells[MenuCell(KEY_MENU_RIGHT)] = 0;
    }
    g_optSpeech = savedSpeech;
    g_optSmoothScroll = savedSmooth;
    GameActivity = savedActivity;
}

// A talk whose handler offers nothing ends with the music's fade of 2520
// ticks; left in that time plays the speech again and the fade starts over.
TEST_F(CommSessionTest, TheFarewellWaitEndsWithTheMusicFadeUnlessLeftReplays)
{
    // The music's fade is timed as with a sound driver started.
    const bool madeFade = g_musicFadeMutex == nullptr;
    if (madeFade)
        g_musicFadeMutex = Mutex_create("Stream fade mutex", 2);
    for (const bool left : {false, true}) {
        SCOPED_TRACE(left ? "left pressed" : "no key");
        fakes::ManualClock clock;
        fakes::ScriptedInput input;
        const uint32_t pressAt = clock.nowMs() + 1000;
        if (left)
            input.add({{pressAt, MenuCell(KEY_MENU_LEFT), true}, {pressAt + 50, MenuCell(KEY_MENU_LEFT), false}});
        const TimeCount start = TimeCount_now();
        RunFarewellWait();
        const TimeCount waited = TimeCount_now() - start;
        const TimeCount plain = 2520 + 14;  // the fade, and the wait's own 14 ticks
        if (!left) {
            EXPECT_GE(waited, plain);
            EXPECT_LT(waited, plain + 42);
        } else {
            const TimeCount atKey = TimeCount(uint64_t(1000) * ONE_SECOND / 1000);
            EXPECT_GE(waited, atKey + 1680 + 14);
            EXPECT_LT(waited, atKey + 1680 + 14 + 84);
        }
    }
    if (madeFade) {
        Mutex_destroy(g_musicFadeMutex);
        g_musicFadeMutex = nullptr;
    }
}

// The summary of the PLIM's talk shows its texts without their "$" marks;
// other talks keep them.
TEST_F(CommSessionTest, ThePlimSummaryDropsDollarMarks)
{
    CurrentConversation.id = CONV_PLIM;
    EXPECT_EQ(SummaryText("a$b $$c$"), "ab c");
    EXPECT_EQ(SummaryText(nullptr), "");
    CurrentConversation.id = CONV_WEZZET;
    EXPECT_EQ(SummaryText("a$b"), "a$b");
}

}  // namespace

}  // namespace comm_session_test
