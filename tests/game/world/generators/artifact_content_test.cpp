// The default content holds every report and picture the artifacts'
// systems ask for, with the pages their sets turn to, and no two artifact
// pictures look alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"

namespace artifact_content_test {

namespace {

class ArtifactContentTest : public testing::Test {
protected:
    // The assertion stops the test body from running, so content that fails to open is reported
    // once and not as a null table or picture for each key.
    void SetUp() override { ASSERT_TRUE(battletest::OpenBattleContent()); }
};

TEST_F(ArtifactContentTest, EveryReportHasThePagesItsSetTurnsTo)
{
    const struct {
        const char* key;
        int pages;
    } kReports[] = {
        {"text.stele", 1},     {"text.precursorbase", 1}, {"text.hollekbomb", 1},  {"text.aquahelix", 1},
        {"text.sundevice", 1}, {"text.eggcase", 1},       {"text.mevvikdevice", 1}, {"text.lyssanevault", 3},
        {"text.xandrelwreck", 2}, {"text.ruins", 1},
    };
    for (const auto& r : kReports) {
        SCOPED_TRACE(r.key);
        StringTable* table = LoadStringTableResource(r.key);
        ASSERT_NE(table, nullptr);
        StringEntry* first = StringTable_firstEntry(table);
        ASSERT_NE(first, nullptr);
        // This is a minimum: a table may hold further pages, but it must hold those the loop below
        // reads. For text.lyssanevault these are indexes 0 to 2.
        EXPECT_GE(int(StrEntry_tableCount(first)), r.pages);
        // Asking for more than 20 characters turns away an empty page as well as a one-word
        // filler.
        for (int p = 0; p < r.pages; ++p)
            EXPECT_GT(std::string(StrEntry_text(StrEntry_atIndex(first, p))).size(), 20u) << p;
        StringTable_destroy(table);
    }
}

// The pixels of a picture's first frame, row by row.
std::vector<uint32_t> Pixels(const char* key)
{
    std::vector<uint32_t> out;
    Drawable* d = static_cast<Drawable*>(LoadGfxResource(key));
    if (!d)
        return out;
    Frame* f = GetFirstFrame(d);
    // The size goes in first, so two pictures with the same pixels in another shape still differ.
    // A frame of 10 by 20 gives 0x000A0014 and then 200 pixels.
    out.push_back(uint32_t(f->extent.width) << 16 | uint32_t(f->extent.height));
    for (int y = 0; y < f->extent.height; ++y)
        for (int x = 0; x < f->extent.width; ++x) {
            const Color c = ReadFramePixel(f, Point{int16_t(x), int16_t(y)});
            out.push_back(uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a);
        }
    DeleteDrawable(d);
    return out;
}

TEST_F(ArtifactContentTest, EachArtifactHasAPictureOfItsOwn)
{
    const char* const kPictures[] = {"graphics.stele",       "graphics.hollekbomb",   "graphics.aquahelix",
                                     "graphics.sundevice",   "graphics.eggcase",      "graphics.mevvikdevice",
                                     "graphics.lyssanevault", "graphics.xandrelwreck", "graphics.ruins"};
    std::vector<std::vector<uint32_t>> seen;
    for (const char* key : kPictures) {
        SCOPED_TRACE(key);
        const std::vector<uint32_t> p = Pixels(key);
        // An empty result means the picture did not load and a single entry is the size alone, so
        // more than one proves that a pixel was read.
        ASSERT_GT(p.size(), 1u);
        // Each picture is held against those before it, 36 pairs for the nine keys.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_NE(p, seen[i]) << "looks like " << kPictures[i];
        seen.push_back(p);
    }
}

}  // namespace

}  // namespace artifact_content_test
