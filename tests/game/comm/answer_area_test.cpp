// The answer area right after a choice, as the dialogue screen's own input
// draws it through the draw-command queue, for two talks of the default
// content: the OMBERLUX probe's (five answers, each ending the talk in a
// fight) and the starbase commander's first (three answers, more to come).
// With speech switched on (whether or not a voice pack is there) or smooth
// scrolling, the chosen line moves to the top under "You said:"; with
// speech off and the page-by-page scrolling, the other lines are erased
// and the chosen one stays lit in its own place.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/options/option_globals.h"
#include "core/resources/string_table_resources.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "fakes/manual_clock.h"
#include "fakes/queued_screens_fixture.h"
#include "game/comm/comm_layout.h"
#include "game/comm/comm_session.h"
#include "game/comm/conversation_data.h"
#include "game/comm/conversation_start.h"
#include "game/comm/npc_phrases.h"
#include "game/hyperspace/hyperspace_harness.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/text/font.h"

namespace answer_area_test {

namespace {

void NoSplice(const char*, const char*, const char*, void (*)(int)) {}
void NoMultiSplice(const char* const*, const char*) {}

// The colours of the answer area (normal mode).
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb kLit{214, 214, 214};       // the selected answer
constexpr Rgb kUnlit{0, 165, 165};       // the other answers
constexpr Rgb kSaidLabel{82, 99, 255};   // "You said:"
constexpr Rgb kSaidText{148, 165, 123};  // the chosen line under it

// Where the ink of one colour lies in the answer area (screen rows and
// columns), and how much of it there is.
struct Ink {
    int count = 0;
    int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
};

class AnswerArea : public fakes::QueuedScreensTest {
public:
    AnswerArea() : QueuedScreensTest(320, 240) {}

protected:
    void SetUp() override
    {
        const bool content = battletest::OpenBattleContent();
        fakes::QueuedScreensTest::SetUp();
        ASSERT_TRUE(content);
        ASSERT_TRUE(hypertest::StartGame());
        started_ = true;
        savedSpeech_ = g_optSpeech;
        savedScroll_ = g_optSmoothScroll;
        savedVoice_ = g_voicePackOn;
        savedWindow_ = WindowType;
        savedSpace_ = SpaceContext;
        savedStrings_ = GameStrings;
        savedOps_ = g_commSpeech;
        WindowType = 0;
        g_voicePackOn = false;  // the default content has no voice pack
        g_commSpeech = CommSpeechOps{NoSplice, NoMultiSplice, nullptr};
        strings_ = LoadStringTableResource("text.kelvast");
        ASSERT_NE(strings_, nullptr);
        GameStrings = StringTable_firstEntry(strings_);
        ASSERT_NE(GameString(460), nullptr);
        g_commPlayerFont = static_cast<Font*>(LoadGfxResource("font.tiny.bold"));
        ASSERT_NE(g_commPlayerFont, nullptr);
        // The space window: the dialogue window's place on the screen.
        const CommGeometry g = GetCommGeometry();
        const Rect window{{int16_t(g.x0), int16_t(g.y0)}, {int16_t(g.A), int16_t(g.windowHeight)}};
        DrawOnScreen(&window);
        SpaceContext = context_;
        SelectFont(g_commPlayerFont);
    }
    void TearDown() override
    {
        KMX_DiscardDrawQueue();
        if (started_) {
            SpaceContext = savedSpace_;
            if (context_)
                StopDrawingOnScreen();
            if (g_commPlayerFont)
                DeleteFont(g_commPlayerFont);
            g_commPlayerFont = nullptr;
            GameStrings = savedStrings_;
            if (strings_)
                StringTable_destroy(strings_);
            g_commSpeech = savedOps_;
            g_optSpeech = savedSpeech_;
            g_optSmoothScroll = savedScroll_;
            g_voicePackOn = savedVoice_;
            WindowType = savedWindow_;
            for (auto& c : RepeatedInputState.cells)
                c = 0;
            CurrentConversation = ConversationData{};
            g_commTalkDone = false;
            hypertest::EndGame();
        }
        fakes::QueuedScreensTest::TearDown();
    }

    // One pass of the dialogue screen's input with `key` pressed (or none).
    void Pass(CommSession& s, int key)
    {
        for (auto& c : RepeatedInputState.cells)
            c = 0;
        if (key >= 0)
            RepeatedInputState.cells[MenuCell(key)] = 1;
        s.inputFunc(&s);
        for (auto& c : RepeatedInputState.cells)
            c = 0;
    }

    Ink InkOf(Rgb colour)
    {
        KMX_ProcessDrawQueue();
        const CommGeometry g = GetCommGeometry();
        const int top = g.y0 + g.portraitHeight + g.hs, bottom = g.y0 + g.windowHeight;
        Ink ink;
        for (int y = top; y < bottom; ++y)
            for (int x = g.x0; x < g.x0 + g.A; ++x) {
                uint8_t r = 0, gr = 0, b = 0;
                SDL_GetRGB(Pixel(0, x, y), screen(0)->format, &r, &gr, &b);
                if (r == colour.r && gr == colour.g && b == colour.b) {
                    ++ink.count;
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                }
            }
        return ink;
    }

    // The talk `id` as its script opens it, over the default content's
    // phrases; its answers drawn, `downs` lines down, then chosen. The
    // chosen line's place in the list (screen rows), the first line's
    // baseline and the chosen text.
    void ChooseIn(int id, int downs, int* slotTop, int* slotBottom, int* firstBaseline, std::string* chosen)
    {
        fakes::ManualClock clock;
        g_commResourceFlags = 0;
        ConversationData* data = GetConversationData(id);
        ASSERT_NE(data, nullptr);
        CurrentConversation = *data;
        StringTable* phrases = LoadStringTableResource(CurrentConversation.phraseTableKey);
        ASSERT_NE(phrases, nullptr);
        CurrentConversation.phraseTable = StringTable_firstEntry(phrases);
        CommSession s;
        CommSession_begin(&s);
        g_commTalkDone = true;  // the alien has spoken: the answers are up
        CurrentConversation.intro();
        ASSERT_GT(s.responseCount, downs);
        Pass(s, -1);
        for (int i = 0; i < downs; ++i)
            Pass(s, KEY_MENU_DOWN);
        ASSERT_EQ(s.selected, downs);
        const CommGeometry g = GetCommGeometry();
        uint16_t leading = 0;
        GetFontLeading(&leading);
        const ResponseEntry& r = s.responses[s.selected];
        *slotTop = g.y0 + r.run.baseline.y - leading;
        *slotBottom = g.y0 + r.bottom;
        *chosen = r.run.text;
        *firstBaseline = g.y0 + s.responses[0].run.baseline.y;
        g_commTalkDone = true;
        Pass(s, KEY_MENU_SELECT);
        KMX_ProcessDrawQueue();
        if (CurrentConversation.uninit)
            CurrentConversation.uninit();
        CommSession_end();
        g_commTalkDone = false;
        CurrentConversation.phraseTable = nullptr;
        StringTable_destroy(phrases);
    }

    bool started_ = false;
    int32_t savedSpeech_ = 0, savedScroll_ = 0;
    bool savedVoice_ = false;
    int savedWindow_ = 0;
    GraphicsContext* savedSpace_ = nullptr;
    StringEntry* savedStrings_ = nullptr;
    StringTable* strings_ = nullptr;
    CommSpeechOps savedOps_{};
};

TEST_F(AnswerArea, TheChosenLineMovesToTheTopUnlessSpeechIsOffPageByPage)
{
    struct Talk {
        const char* name;
        int id;
        int downs;
    };
    const Talk talks[] = {
        {"the OMBERLUX probe, third answer", CONV_OMBERLUX_PROBE, 2},
        {"the OMBERLUX probe, fifth answer", CONV_OMBERLUX_PROBE, 4},
        {"the commander, third answer", CONV_STARBASE, 2},
    };
    struct Options {
        const char* name;
        int32_t speech, scroll;
        bool top;
    };
    const Options options[] = {
        // The defaults: speech on, no voice pack, page by page.
        {"speech on, page by page", 1, 2, true},
        {"speech on, smooth", 1, 1, true},
        {"speech off, smooth", 0, 1, true},
        {"speech off, page by page", 0, 2, false},
    };
    const CommGeometry g = GetCommGeometry();
    const int areaTop = g.y0 + g.portraitHeight + g.hs;
    for (const Options& o : options)
        for (const Talk& t : talks) {
            SCOPED_TRACE(std::string(t.name) + "; " + o.name);
            g_optSpeech = o.speech;
            g_optSmoothScroll = o.scroll;
            // A game that has not met either yet.
            for (const char* key : {"OMBERLUX_PROBE_VISITS", "OMBERLUX_PROBE_ID", "OMBERLUX_PROBE_EXIT",
                                    "STARBASE_VISITED", "RADIOACTIVES_PROVIDED", "PROBE_GOSTRANE_ENCOUNTER"})
                setGameState(key, 0);
            int slotTop = 0, slotBottom = 0, firstBaseline = 0;
            std::string chosen;
            ChooseIn(t.id, t.downs, &slotTop, &slotBottom, &firstBaseline, &chosen);
            if (HasFatalFailure())
                return;
            ASSERT_FALSE(chosen.empty());
            const Ink lit = InkOf(kLit), unlit = InkOf(kUnlit);
            const Ink label = InkOf(kSaidLabel), said = InkOf(kSaidText);
            EXPECT_EQ(unlit.count, 0) << "the other answers are still shown";
            if (o.top) {
                EXPECT_EQ(lit.count, 0) << "the chosen answer is still lit in its place, rows " << lit.top << ".."
                                        << lit.bottom;
                EXPECT_GT(label.count, 0) << "no \"" << GameString(460) << "\"";
                EXPECT_GT(said.count, 0) << "the chosen line \"" << chosen << "\" is not shown";
                if (label.count == 0 || said.count == 0)
                    continue;
                // At the top of the area, the chosen line under the label,
                // both centred in the window.
                EXPECT_LT(label.top - areaTop, 16);
                EXPECT_GT(said.top, label.bottom);
                EXPECT_LT(said.top - areaTop, 32);
                const int middle = g.x0 + g.A / 2;
                EXPECT_LE(std::abs((said.left + said.right) / 2 - middle), 4);
                EXPECT_LE(std::abs((label.left + label.right) / 2 - middle), 4);
            } else {
                EXPECT_EQ(label.count + said.count, 0) << "the chosen line went to the top";
                EXPECT_GT(lit.count, 0) << "the chosen answer is not shown";
                EXPECT_GE(lit.top, slotTop) << "the chosen answer left its place";
                EXPECT_LE(lit.bottom, slotBottom) << "the chosen answer left its place";
                EXPECT_GT(lit.top, firstBaseline) << "the chosen answer is not below the first";
            }
        }
}

}  // namespace

}  // namespace answer_area_test
