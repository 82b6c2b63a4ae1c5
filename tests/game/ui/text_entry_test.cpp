// The line editor with scripted input cells and typed text on the manual
// clock: full buffers, the character grid, rejected changes and registers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/content/content_fixture.h"
#include "core/resources/resource_index.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "fakes/scripted_input.h"
#include "game/state/game_activity.h"
#include "game/state/game_hooks.h"
#include "core/runtime/memory.h"
#include "game/ui/text_entry.h"
#include "media/input/text_input.h"

namespace text_entry_test {

namespace {

using fakes::InputStep;

constexpr int kSelect = MenuCell(KEY_MENU_SELECT);

class TextEntry : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        saved_ = GameActivity.load();
        GameActivity = 0;
        Alphabet("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    }
    void TearDown() override
    {
        GameActivity = saved_;
        ContentTest::TearDown();
    }
    void Alphabet(const std::string& lower, const std::string& upper)
    {
        dir.write("joy.txt", "#(A)\n" + lower + "\n#(L)\n" + lower + "\n#(U)\n" + upper + "\n");
        Res_define("text.joyalpha", "STRTAB:joy.txt");
    }
    // Edits `text` in a buffer of `size` bytes; the steps end with select.
    std::string Edit(const char* text, int size, const std::vector<InputStep>& steps, const char* typed = nullptr,
                     int (*change)(TextEntryState*) = nullptr)
    {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add(steps);
        if (typed)
            Alarm_addAt(1100, [](void* t) { PutTextInput(static_cast<const char*>(t), std::strlen(static_cast<const char*>(t))); },
                        const_cast<char*>(typed));
        char buffer[64] = {};
        std::snprintf(buffer, sizeof buffer, "%s", text);
        TextEntryState state{};
        state.text = buffer;
        state.bufferSize = size;
        state.charCount = static_cast<int>(std::strlen(text));
        state.changeCallback = change;
        EXPECT_EQ(DoTextEntry(&state), 1);
        cursor_ = state.cursorIndex;
        return buffer;
    }
    uint16_t saved_ = 0;
    int cursor_ = 0;
};

std::vector<InputStep> Then(int cell, uint32_t at)
{
    return {{at, cell, true}, {at + 40, cell, false}, {at + 300, kSelect, true}};
}

TEST_F(TextEntry, TypingInsertsAtTheCursorWhileItFits)
{
    EXPECT_EQ(Edit("ab", 8, {{1300, kSelect, true}}, "xy"), "abxy");
    EXPECT_EQ(cursor_, 4);
    EXPECT_EQ(Edit("abc", 4, {{1300, kSelect, true}}, "d"), "abc");  // full: nothing changes
    EXPECT_EQ(Edit("abc", 5, {{1300, kSelect, true}}, "de"), "abcd");
    // Letters beyond ASCII come as UTF-8 and go in whole, or not at all.
    EXPECT_EQ(Edit("Alpha ", 16, {{1300, kSelect, true}}, "\xC3\x85ngbr\xC3\xA5"), "Alpha \xC3\x85ngbr\xC3\xA5");
    EXPECT_EQ(cursor_, 12);
    EXPECT_EQ(Edit("abc", 5, {{1300, kSelect, true}}, "\xC3\xA5"), "abc");
    EXPECT_EQ(Edit("abc", 6, {{1300, kSelect, true}}, "\xC5\x81\xC3\xB8"), "abc\xC5\x81");
}

TEST_F(TextEntry, EditingKeys)
{
    struct Case {
        int key;
        const char* result;
    };
    // The cursor starts at the end of "abc".
    const Case cases[] = {
        {KEY_MENU_BACKSPACE, "ab"},
        {KEY_MENU_DELETE, "abc"},  // nothing after the cursor
    };
    for (const Case& c : cases)
        EXPECT_EQ(Edit("abc", 16, Then(MenuCell(c.key), 1100)), c.result) << c.key;
    // Home then delete removes the first character.
    EXPECT_EQ(Edit("abc", 16,
                   {{1100, MenuCell(KEY_MENU_HOME), true}, {1140, MenuCell(KEY_MENU_HOME), false},
                    {1200, MenuCell(KEY_MENU_DELETE), true}, {1240, MenuCell(KEY_MENU_DELETE), false},
                    {1400, kSelect, true}}),
              "bc");
}

TEST_F(TextEntry, GridWrapsAroundTheAlphabet)
{
    // At the end of the text the grid starts from the alphabet's first
    // character: up gives the last one, down the second.
    EXPECT_EQ(Edit("", 16, Then(MenuCell(KEY_MENU_UP), 1100)), "z");
    EXPECT_EQ(Edit("", 16, Then(MenuCell(KEY_MENU_DOWN), 1100)), "b");
    // Over a character: down on the last wraps to the first.
    EXPECT_EQ(Edit("az", 16,
                   {{1100, MenuCell(KEY_MENU_LEFT), true}, {1140, MenuCell(KEY_MENU_LEFT), false},
                    {1200, MenuCell(KEY_MENU_DOWN), true}, {1240, MenuCell(KEY_MENU_DOWN), false},
                    {1400, kSelect, true}}),
              "aa");
    // Page down switches to the upper register.
    EXPECT_EQ(Edit("", 16, Then(MenuCell(KEY_MENU_PAGE_DOWN), 1100)), "A");
}

int Reject(TextEntryState*) { return 0; }

TEST_F(TextEntry, RejectedChangeRestoresTextAndCursor)
{
    EXPECT_EQ(Edit("abc", 16, Then(MenuCell(KEY_MENU_BACKSPACE), 1100), nullptr, Reject), "abc");
    EXPECT_EQ(cursor_, 3);
}

// The quick-load key as the game answers it when a quick save is there:
// the load is marked in the activity word for the game loop.
void MarkQuickLoad(void) { SetActivityFlags(CHECK_LOAD | START_INTERPLANETARY); }

// In a game (a captain's name, a star searched on the map), the quick-load
// key ends the edit at once: the load is not held back until the player
// accepts or cancels the line, and the line is not taken.
TEST_F(TextEntry, AMarkedLoadEndsTheEditAtOnceWithoutTakingTheText)
{
    void (*savedHook)(void) = g_gameHooks.requestQuickLoad;
    g_gameHooks.requestQuickLoad = MarkQuickLoad;
    GameActivity = ACTIVITY_HYPERSPACE;
    const int quickLoad = MenuCell(KEY_MENU_QUICKLOAD);
    {
        fakes::ManualClock clock(1000);
        fakes::ScriptedInput input;
        input.add({{1300, quickLoad, true}, {1340, quickLoad, false}, {6000, kSelect, true}});
        Alarm_addAt(1100, [](void*) { PutTextInput("xy", 2); }, nullptr);
        char buffer[16] = "ab";
        TextEntryState state{};
        state.text = buffer;
        state.bufferSize = int(sizeof buffer);
        state.charCount = 2;
        EXPECT_EQ(DoTextEntry(&state), 0) << "the line was taken";
        EXPECT_LT(clock.nowMs(), 1500u) << "the edit went on after the load was marked";
        EXPECT_TRUE(ActivityFlagsSet(CHECK_LOAD));
    }
    g_gameHooks.requestQuickLoad = savedHook;
}

TEST_F(TextEntry, MismatchedRegistersUseTheShorter)
{
    Alphabet("abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXY");
    LogCapture log;
    fakes::ManualClock clock(1000);
    fakes::ScriptedInput input;
    input.add({{1100, kSelect, true}});
    char buffer[8] = "z";
    TextEntryState state{};
    state.text = buffer;
    state.bufferSize = 8;
    state.charCount = 1;
    DoTextEntry(&state);
    EXPECT_TRUE(log.contains("Warning: Joystick upper-lower registers size mismatch; using the smallest subset (25)"));
    // The 26th character has no partner.
    TextEntryState s{};
    int n = 0, m = 0;
    s.lowerRegister = SplitIntoCharacters("abcdefghijklmnopqrstuvwxyz", &n);
    s.upperRegister = SplitIntoCharacters("ABCDEFGHIJKLMNOPQRSTUVWXY", &m);
    s.registerCount = 25;
    CharSlot z{1, "z"};
    EXPECT_STREQ(ToUpperRegister(z, &s).bytes, "z");
    CharSlot y{1, "y"};
    EXPECT_STREQ(ToUpperRegister(y, &s).bytes, "Y");
    HFree(s.lowerRegister);
    HFree(s.upperRegister);
}

}  // namespace

}  // namespace text_entry_test
