// The default content holds what the fleet battle screen reads.
#include <gtest/gtest.h>

#include <string>

#include "game/battle/battle_harness.h"
#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"

namespace fleet_content_test {

namespace {

class FleetContentTest : public testing::Test {
protected:
    // The default content stays open for the whole test program.
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
};

// ASSERT_NE stops the test before a missing picture is read through a null pointer, while the
// EXPECT lines let one run report each wrong size. The key is printed with a failure because both
// pictures share the same loop.
TEST_F(FleetContentTest, MenuAndPickerPicturesHaveTheirFrames)
{
    struct Want {
        const char* key;
        int frames;
        int width, height;  // of frame 1
    } wants[] = {{"graphics.meleemenu", 44, 60, 21}, {"graphics.meleepickship", 2, 149, 55}};
    for (const Want& w : wants) {
        Drawable* d = static_cast<Drawable*>(LoadGfxResource(w.key));
        ASSERT_NE(d, nullptr) << w.key;
        // maxIndex is the index of the last frame, so the 44 frames of the menu picture mean a
        // maxIndex of 43.
        EXPECT_EQ(d->maxIndex + 1, w.frames) << w.key;
        Rect r;
        ASSERT_TRUE(GetFrameBounds(GetFrameAt(GetFirstFrame(d), 1), &r));
        EXPECT_EQ(r.extent.width, w.width) << w.key;
        EXPECT_EQ(r.extent.height, w.height) << w.key;
        DeleteDrawable(d);
    }
}

TEST_F(FleetContentTest, BrowserLegendHasItsSpecialGlyph)
{
    Drawable* d = static_cast<Drawable*>(LoadGfxResource("graphics.specialatlas"));
    ASSERT_NE(d, nullptr);
    // A maxIndex of 0 already means one frame, which is all this test asks for.
    EXPECT_GE(d->maxIndex, 0);
    DeleteDrawable(d);
}

TEST_F(FleetContentTest, FleetStringsAreWritten)
{
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    ASSERT_NE(first, nullptr);
    // These are fixed positions in the table, so a string inserted ahead of them shifts the later
    // ones and this list must follow.
    for (int n : {535, 544, 555, 556, 557, 558, 559, 713, 746}) {
        const std::string text = StrEntry_text(StrEntry_atIndex(first, n));
        EXPECT_FALSE(text.empty()) << n;
        // A text that holds the table's own name fails, which catches an entry that repeats its
        // key where words should stand.
        EXPECT_EQ(text.find("kelvast"), std::string::npos) << n << ": " << text;
    }
    StringTable_destroy(table);
}

}  // namespace

}  // namespace fleet_content_test
