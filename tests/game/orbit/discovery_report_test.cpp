// The discovery report's layout and pacing: rows of cells, words carried
// to the next row, the continuation line on a full page, the centred lines
// of the 3DO lander style, the pauses after punctuation; and report texts
// whose expressions run only inside the game's script sandbox.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/runtime/alarms.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/orbit/discovery_report.h"
#include "game/state/game_activity.h"
#include "game/state/game_hooks.h"
#include "game/state/lua_state_fixture.h"
#include "game/ui/input_loop.h"

namespace discovery_report_test {

namespace {

ReportLayout Pc(void) { return MakeReportLayout(false, 0, "(MORE)\n"); }

// The rows of a page as text, each cell at its column ('.' empty, and the
// separators, which take a cell but show nothing).
std::vector<std::string> Rows(const char* text, const ReportPage& page, const ReportLayout& l)
{
    std::vector<std::string> rows(REPORT_ROWS, std::string(size_t(l.cellsPerRow), '.'));
    for (const ReportCell& c : page.cells) {
        const char ch = c.continuation ? l.continuation[c.offset] : text[c.offset];
        rows[c.row][c.col] = ch;
    }
    while (!rows.empty() && rows.back().find_first_not_of('.') == std::string::npos)
        rows.pop_back();
    return rows;
}

TEST(DiscoveryReport, RowWidthAndContinuationCellFollowTheLanderStyle)
{
    const struct {
        bool lander3do;
        int windowType;
        int cells, continuationCell;
        bool centred;
    } kCases[] = {
        {false, 0, 34, 17 - 3, false},
        {true, 0, 40, 20 - 3, true},
        {true, 1, 34, 17 - 3, true},
    };
    for (const auto& c : kCases) {
        const ReportLayout l = MakeReportLayout(c.lander3do, c.windowType, "(MORE)\n");
        EXPECT_EQ(l.cellsPerRow, c.cells);
        EXPECT_EQ(l.continuationCell, c.continuationCell);
        EXPECT_EQ(l.centreLines, c.centred);
        EXPECT_EQ(l.continuation, "(MORE)");
    }
}

TEST(DiscoveryReport, PausesFollowThePunctuation)
{
    const struct {
        uint32_t prev, ch;
        uint16_t normal, fast;
    } kCases[] = {
        {'a', '.', 420, 105}, {'.', '.', 420, 105},  // "..." pauses after each dot
        {'a', '!', 420, 105}, {'!', '!', 42, 10},    // "!!" only after the first
        {' ', '!', 42, 10},   {'a', '?', 420, 105},
        {'?', '?', 42, 10},   {' ', '?', 42, 10},
        {'a', ',', 210, 52},  {'a', 'b', 42, 10},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(1, char(c.prev)) + char(c.ch));
        EXPECT_EQ(ReportCharDelay(c.prev, c.ch, false), c.normal);
        EXPECT_EQ(ReportCharDelay(c.prev, c.ch, true), c.fast);
    }
}

TEST(DiscoveryReport, AWordsLastCharacterAddsOneMorePause)
{
    const char* text = "Hi, you!";
    const ReportPage page = LayoutReportPage(text, std::strlen(text), 0, Pc());
    ASSERT_EQ(page.cells.size(), 7u);  // the blank takes a cell but is not typed
    EXPECT_EQ(page.cells[0].delay, 42);
    EXPECT_EQ(page.cells[2].delay, 210 + 42);  // "," ends "Hi,"
    EXPECT_EQ(page.cells[2].fastDelay, 52 + 10);
    EXPECT_EQ(page.cells[6].delay, 420 + 42);
    EXPECT_EQ(page.cells[3].col, 4);  // "you" after the separator's cell
    EXPECT_EQ(page.next, std::strlen(text));
}

TEST(DiscoveryReport, AWordThatPassesTheRowStartsTheNextRowAndLineBreaksEndRows)
{
    ReportLayout l = Pc();
    l.cellsPerRow = 10;
    const char* text = "abcde fghij k\nl";
    const ReportPage page = LayoutReportPage(text, std::strlen(text), 0, l);
    const std::vector<std::string> expected = {"abcde.....", "fghij.k...", "l........."};
    EXPECT_EQ(Rows(text, page, l), expected);
}

TEST(DiscoveryReport, AWordLongerThanARowIsBrokenAtTheRowsEnd)
{
    ReportLayout l = Pc();
    l.cellsPerRow = 4;
    const char* text = "abcdefghij";
    const ReportPage page = LayoutReportPage(text, std::strlen(text), 0, l);
    const std::vector<std::string> expected = {"abcd", "efgh", "ij.."};
    EXPECT_EQ(Rows(text, page, l), expected);
}

TEST(DiscoveryReport, ALongReportShowsTheContinuationOnRowElevenAndGoesOnOnANewPage)
{
    const ReportLayout l = Pc();
    std::string text;
    for (int i = 0; i < 14; ++i)
        text += "line " + std::to_string(i) + "\n";
    const ReportPage first = LayoutReportPage(text.c_str(), text.size(), 0, l);
    const std::vector<std::string> rows = Rows(text.c_str(), first, l);
    ASSERT_EQ(rows.size(), size_t(REPORT_ROWS));
    EXPECT_EQ(rows[9].substr(0, 6), "line.9");
    EXPECT_EQ(rows[10].substr(size_t(l.continuationCell), 6), "(MORE)");
    EXPECT_EQ(text.compare(first.next, 7, "line 10"), 0);

    const ReportPage second = LayoutReportPage(text.c_str(), text.size(), first.next, l);
    const std::vector<std::string> more = Rows(text.c_str(), second, l);
    ASSERT_EQ(more.size(), 4u);
    EXPECT_EQ(more[0].substr(0, 7), "line.10");
    EXPECT_EQ(more[3].substr(0, 7), "line.13");
    EXPECT_EQ(second.next, text.size());
}

TEST(DiscoveryReport, ExactlyElevenRowsFitOnOnePageWithoutContinuation)
{
    const ReportLayout l = Pc();
    std::string text;
    for (int i = 0; i < 11; ++i)
        text += "row " + std::to_string(i) + (i < 10 ? "\n" : "");
    const ReportPage page = LayoutReportPage(text.c_str(), text.size(), 0, l);
    const std::vector<std::string> rows = Rows(text.c_str(), page, l);
    ASSERT_EQ(rows.size(), size_t(REPORT_ROWS));
    EXPECT_EQ(rows[10].substr(0, 6), "row.10");
    EXPECT_EQ(page.next, text.size());
}

TEST(DiscoveryReport, TheThreeDoStyleCentresTheFirstAndLastLines)
{
    const ReportLayout l = MakeReportLayout(true, 0, "(MORE)");
    const char* text = "TITLE\nbody text\nEND";
    const ReportPage page = LayoutReportPage(text, std::strlen(text), 0, l);
    ASSERT_FALSE(page.cells.empty());
    EXPECT_EQ(page.cells.front().col, (40 - 5) / 2);  // "TITLE"
    const ReportCell* body = nullptr;
    for (const ReportCell& c : page.cells)
        if (c.row == 1 && !body)
            body = &c;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->col, 0);
    EXPECT_EQ(page.cells.back().row, 2);
    EXPECT_EQ(page.cells.back().col, (40 - (3 - 2)) / 2 - 2 + 2);  // "END": its last letter
}

class ReportInterpolation : public gametest::LuaStateTest {};

TEST_F(ReportInterpolation, ExpressionsRunInTheScriptSandboxOnly)
{
    const struct {
        const char* text;
        const char* expected;
    } kCases[] = {
        {"plain text", "plain text"},
        {"<% 6 * 7 %> found", "42 found"},
        {"<% tostring(io) %>,<% tostring(os) %>,<% tostring(dofile) %>", "nil,nil,nil"},
        {"<% require and 'require' or 'none' %>", "none"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        char* out = ResolveReportText(c.text);
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, c.expected);
        std::free(out);
    }
}

TEST_F(ReportInterpolation, AnEndlessExpressionIsStoppedAndTheRestIsTyped)
{
    char* out = ResolveReportText("before <% (function() while true do end end)() %> after");
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "before  after");
    std::free(out);
}

// Typing on the manual clock with scripted keys: the typist waits for a key
// at each page's end, types four times faster while "right" is held, and
// stops at once on an abort. No screen: the drawing calls draw nothing.
namespace typing {

using fakes::InputStep;
constexpr int kSelect = MenuCell(KEY_MENU_SELECT);
constexpr int kRight = MenuCell(KEY_MENU_RIGHT);

class ReportTyping : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = GameActivity.load();
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        ResetMenuRepeatDelay();
        ResetInputSnapshots();
    }
    void TearDown() override { GameActivity = saved_; }
    // Types the text with the keys; gives the clock's time when it ends.
    uint32_t Type(const std::string& text, const std::vector<InputStep>& steps, uint32_t abortAtMs = 0)
    {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add(steps);
        if (abortAtMs)
            Alarm_addAt(abortAtMs, [](void*) { SetActivityFlags(CHECK_ABORT); }, nullptr);
        TypeReportText(nullptr, text.c_str(), text.size());
        return clock.nowMs();
    }
    uint16_t saved_ = 0;
};

std::string TwoPages(void)
{
    std::string text;
    for (int i = 0; i < 13; ++i)
        text += "row\n";
    return text;
}

TEST_F(ReportTyping, EachPageWaitsForAKeyAndAbortEndsAtOnce)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<InputStep> steps;
        uint32_t abortAt;
        uint32_t endsFrom, endsBefore;
    } kCases[] = {
        {"one page waits for its key", "Hi.", {{5000, kSelect, true}}, 0, 5000, 5200},
        {"two pages need two keys", TwoPages(),
         {{5000, kSelect, true}, {5100, kSelect, false}, {9000, kSelect, true}}, 0, 9000, 9200},
        {"held right types four times faster", "Hi there.",
         {{1000, kRight, true}, {1300, kRight, false}, {1450, kSelect, true}, {1500, kSelect, false},
          {9000, kSelect, true}},
         0, 1450,
         1650},
        {"without it the same key only ends the typing", "Hi there.",
         {{1450, kSelect, true}, {1500, kSelect, false}, {9000, kSelect, true}}, 0, 9000, 9200},
        {"abort while typing", TwoPages(), {{9000, kSelect, true}}, 1200, 1200, 1400},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        const uint32_t end = Type(c.text, c.steps, c.abortAt);
        EXPECT_GE(end, c.endsFrom);
        EXPECT_LT(end, c.endsBefore);
    }
}

// The quick-load key as the game answers it when a quick save is there:
// the load is marked in the activity word for the game loop.
void MarkQuickLoad(void) { SetActivityFlags(CHECK_LOAD | START_INTERPLANETARY); }

// A report shown on arriving at a world (no lander down, so the key is let
// through) ends as soon as the quick-load key marks the load, whether it
// waits for its page's key or is still typing: the load does not wait for
// an action key that the quick-load key is not.
TEST_F(ReportTyping, TheQuickLoadKeyEndsTheReportAtOnce)
{
    void (*savedHook)(void) = g_gameHooks.requestQuickLoad;
    g_gameHooks.requestQuickLoad = MarkQuickLoad;
    constexpr int kQuickLoad = MenuCell(KEY_MENU_QUICKLOAD);
    const struct {
        const char* name;
        std::string text;
        uint32_t keyAt;
    } kCases[] = {
        {"the page waits for its key", "Hi.", 5000},
        {"typing the first page of two", TwoPages(), 1200},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        GameActivity = ACTIVITY_SOLAR_SYSTEM;
        // Without the load, the select key turns each page at 20 s and 30 s.
        const uint32_t end = Type(c.text, {{c.keyAt, kQuickLoad, true},
                                           {c.keyAt + 40, kQuickLoad, false},
                                           {20000, kSelect, true},
                                           {20100, kSelect, false},
                                           {30000, kSelect, true}});
        EXPECT_TRUE(ActivityFlagsSet(CHECK_LOAD));
        EXPECT_GE(end, c.keyAt);
        EXPECT_LT(end, c.keyAt + 200) << "the report went on after the load was marked";
    }
    g_gameHooks.requestQuickLoad = savedHook;
}

}  // namespace typing

}  // namespace

}  // namespace discovery_report_test
