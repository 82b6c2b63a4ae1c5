#include "game/ui/panel_draw.h"

#include <gtest/gtest.h>

#include <string>

#include "core/startup/startup_globals.h"
#include "game/battle/battle_harness.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/text/font.h"

namespace panel_draw_test {

namespace {

TEST(CopyBlanksToTabs, CopiesAndNeverSplitsACharacter)
{
    struct Case {
        const char* text;
        size_t size;
        const char* out;
    } cases[] = {
        {"two words", 30, "two\twords"},
        {"", 30, ""},
        {nullptr, 30, ""},
        {"abcdef", 4, "abc"},
        {"ab\xC3\xA4z", 4, "ab"},            // ä would be cut in half
        {"ab\xC3\xA4z", 5, "ab\xC3\xA4"},
        {"a \xE2\x88\x9E", 5, "a\t"},        // ∞ needs three bytes
    };
    for (const Case& c : cases) {
        char buf[64];
        EXPECT_STREQ(CopyBlanksToTabs(buf, c.size, c.text), c.out) << (c.text ? c.text : "(null)") << " " << c.size;
    }
}

}  // namespace

namespace {

// The line editor's cursor over the default content's small font: a bar one
// unit wide behind the last character, a box the width of the character
// under it elsewhere (a character of several bytes taken whole).
TEST(TextCursorAt, BarAtTheEndBoxOverTheCharacterElsewhere)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    Font* tiny = static_cast<Font*>(LoadGfxResource("font.tiny"));
    ASSERT_NE(tiny, nullptr);
    const int saved = ResolutionFactor;
    ResolutionFactor = 0;
    struct Case {
        const char* text;
        int cursor;
        const char* before;
        const char* under;
    } cases[] = {
        {"Ardent", 6, "Ardent", ""},        {"Ardent", 0, "", "A"},          {"Ardent", 3, "Ard", "e"},
        {"", 0, "", ""},                    {"Ab\xC3\xA9z", 2, "Ab", "\xC3\xA9"}, {"Ab\xC3\xA9z", 3, "Ab\xC3\xA9", "z"},
        {"Ardent", 40, "Ardent", ""},
    };
    for (const Case& c : cases) {
        const TextCursorSpan span = TextCursorAt(tiny, c.text, c.cursor);
        EXPECT_EQ(span.x, TextWidth(tiny, c.before)) << c.text << " at " << c.cursor;
        EXPECT_STREQ(span.under, c.under) << c.text << " at " << c.cursor;
        const int expected = *c.under ? TextWidth(tiny, (std::string(c.before) + c.under).c_str()) - span.x : 1;
        EXPECT_EQ(span.width, expected) << c.text << " at " << c.cursor;
        EXPECT_GE(span.width, 1);
    }
    ResolutionFactor = saved;
    DeleteFont(tiny);
}

}  // namespace

}  // namespace panel_draw_test
