#include "game/ui/panel_draw.h"

#include <gtest/gtest.h>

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
