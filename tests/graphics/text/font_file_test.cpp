/*
 * Checks how a directory or zip archive of glyph images becomes a Font, and how fonts are
 * selected, queried and released. The fixture's cases write images named by hex code, and
 * sometimes a kerndat.fnt, into a content directory, load them and inspect the result through
 * FindGlyph and the Font's fields. ResolutionFactor takes effect during loading, so a case that
 * depends on it sets it first and the fixture puts it back. The last case needs no files: it
 * builds a Font by hand and drives the current-font and game-font globals.
 */
#include "graphics/text/font_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/content/content_fixture.h"
#include "core/resources/resource_index.h"
#include "core/runtime/memory.h"
#include "core/startup/startup_globals.h"
#include "graphics/files/gfx_fixtures.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/text/text_hooks.h"

namespace font_file_test {

namespace {

using contenttest::ContentTest;

class FontFileTest : public ContentTest {
protected:
    gfxtest::QueuedCommands queue_;
    void SetUp() override
    {
        ContentTest::SetUp();
        RegisterGfxResourceTypes();
        oldFactor_ = ResolutionFactor;
    }
    void TearDown() override
    {
        ResolutionFactor = oldFactor_;
        // Releasing a font leaves deletions in the draw queue; they are emptied here so that none
        // reaches the next case.
        queue_.clear();
        ContentTest::TearDown();
    }
    void glyph(const std::string& path, int w, int h) { dir.write(path, gfxfiles::RgbaPng(w, h, 255, 255, 255)); }

private:
    int oldFactor_ = 0;
};

int PageCount(const Font* f)
{
    int n = 0;
    for (const GlyphPage* p = f->pages; p; p = p->next)
        ++n;
    return n;
}

// The base name is the hex character code, in either case and with or without 0x. 0x7FF and 0x800
// lie on the two sides of a page boundary, so the usable images must split into two pages.
TEST_F(FontFileTest, GlyphPagesFromHexNames)
{
    glyph("fonts/f/41.png", 3, 8);
    glyph("fonts/f/0x42.png", 4, 8);
    glyph("fonts/f/ff.png", 2, 8);
    glyph("fonts/f/7FF.png", 2, 8);
    glyph("fonts/f/800.png", 5, 8);
    glyph("fonts/f/10000.png", 5, 8);   // above 0xFFFF: ignored
    glyph("fonts/f/zz.png", 5, 8);      // no code: ignored
    // A valid code with undecodable content: 0x3B1 lies inside the first page's range, so its slot
    // exists but must stay without a glyph, and the rest of the font still loads.
    dir.write("fonts/f/3b1.png", "not a png");
    dir.write("fonts/f/readme", "no dot: never listed");
    Font* f = ReadFontFile("fonts/f");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(PageCount(f), 2);
    EXPECT_EQ(f->pages->pageBase, 0u);
    EXPECT_EQ(f->pages->firstCode, 0x41u);
    // The array spans the whole code range, holes included: 2047 - 65 + 1 = 1983 slots for four
    // images.
    EXPECT_EQ(f->pages->glyphCount, 0x7FFu - 0x41u + 1);
    EXPECT_EQ(f->pages->next->pageBase, 0x800u);
    EXPECT_EQ(f->pages->next->glyphCount, 1u);
    struct Case {
        uint32_t code;
        int width;  // 0: no glyph
    };
    // Among the lookups that must fail, 0x40 lies just before the first page's firstCode, 0x43 is
    // a hole and 0x801 is one past the second page's single glyph.
    const Case cases[] = {{0x41, 3}, {0x42, 4}, {0xFF, 2}, {0x7FF, 2}, {0x800, 5}, {0x40, 0},
                          {0x43, 0}, {0x3B1, 0}, {0x801, 0}, {0x10000, 0}, {0xFFFFFFFF, 0}};
    for (const Case& c : cases) {
        const Glyph* g = FindGlyph(f, c.code);
        EXPECT_EQ(g ? g->width : 0, c.width) << std::hex << c.code;
    }
    EXPECT_EQ(f->maxWidth, 5);
    EXPECT_EQ(f->maxHeight, 8);
    EXPECT_EQ(f->hasKernFile, 0u);
    FreeFont(f);
}

// A font freed while font-character commands still wait in the draw queue:
// the glyphs those commands point at stay readable until the renderer has
// passed them, and the glyph arrays are released after them.
TEST_F(FontFileTest, FreedFontKeepsQueuedGlyphsUntilTheQueuePassesThem)
{
    glyph("fonts/q/41.png", 3, 8);
    glyph("fonts/q/800.png", 5, 8);
    Font* f = ReadFontFile("fonts/q");
    ASSERT_NE(f, nullptr);
    queue_.clear();
    const Glyph* a = FindGlyph(f, 0x41);
    const Glyph* b = FindGlyph(f, 0x800);
    ASSERT_TRUE(a && b);
    KMX_QueueFontChar(a, nullptr, 1, 2, MakeDrawMode(DRAWMODE_REPLACE, 255), 0);
    KMX_QueueFontChar(b, nullptr, 3, 4, MakeDrawMode(DRAWMODE_REPLACE, 255), 0);
    FreeFont(f);

    const std::vector<DrawCommand>& queued = queue_.commands();
    size_t firstDelete = queued.size();
    std::vector<const void*> deleted;
    for (size_t i = 0; i < queued.size(); ++i) {
        const DrawCommand& c = queued[i];
        if (c.kind == DCQ_FONTCHAR) {
            EXPECT_LT(i, firstDelete) << "a deletion comes before a command that needs it";
            // The renderer reads the glyph when it reaches the command.
            EXPECT_GT(c.fontChar.glyph->width, 0);
            EXPECT_NE(c.fontChar.glyph->pixels, nullptr);
        } else if (c.kind == DCQ_DELETEDATA) {
            firstDelete = std::min(firstDelete, i);
            deleted.push_back(c.deleteData);
        }
    }
    // 0x41 is its page's firstCode, so its glyph is element 0 and has the address of the whole
    // array; the same holds for 0x800 below. The pointers are compared, not followed, because the
    // font is already freed.
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), static_cast<const void*>(a)), deleted.end())
        << "the first page's glyph array is released through the queue";
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), static_cast<const void*>(b)), deleted.end())
        << "the second page's glyph array is released through the queue";
}

TEST_F(FontFileTest, CoverageBaselineAndDefaults)
{
    // RGBA: coverage from alpha; RGB: (2r + 4g + b) / 7.
    dir.write("fonts/c/41.png", gfxfiles::RgbaPng(2, 16, 255, 255, 255, 200));
    dir.write("fonts/c/42.png", gfxfiles::RgbPng(2, 9, 70, 35, 7));
    ResolutionFactor = 1;
    Font* f = ReadFontFile("fonts/c");
    ASSERT_NE(f, nullptr);
    const Glyph* a = FindGlyph(f, 'A');
    const Glyph* b = FindGlyph(f, 'B');
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->pixels[0], 0);
    EXPECT_EQ(a->pixels[1], 200);
    EXPECT_EQ(b->pixels[0], (2 * 70 + 4 * 35 + 7) / 7);
    EXPECT_EQ(a->pitch, 2);
    EXPECT_EQ(a->advance, 2);
    // Factor 1: height 16 <= 8 << 1 gives baseline 2; 9 also <= 16 gives 2.
    EXPECT_EQ(a->hotY, 16 - 2);
    EXPECT_EQ(b->hotY, 9 - 2);
    EXPECT_EQ(f->leading, 18);
    EXPECT_EQ(f->charSpacing, 2);
    EXPECT_EQ(f->kernAmount, 0);
    FreeFont(f);

    struct Case {
        int height, factor, baseline;
    };
    // At factor 0 the heights 8, 9 and 10 give baselines 1, 2 and 3. At factor 1 the heights 18
    // and 19 give 4 and 6, twice the values for 9 and 10, while 17 gives 0.
    const Case cases[] = {{8, 0, 1}, {9, 0, 2}, {10, 0, 3}, {17, 1, 0}, {18, 1, 4}, {19, 1, 6}};
    for (const Case& c : cases) {
        const std::string path = "fonts/h" + std::to_string(c.height) + "_" + std::to_string(c.factor);
        glyph(path + "/41.png", 1, c.height);
        // Set before the load, since the baseline is chosen there and goes into hotY: height 18
        // with baseline 4 gives 14.
        ResolutionFactor = c.factor;
        Font* h = ReadFontFile(path.c_str());
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->baseline, c.baseline) << c.height << " at " << c.factor;
        EXPECT_EQ(FindGlyph(h, 'A')->hotY, c.height - c.baseline);
        FreeFont(h);
    }
}

// Both names mean code 0x41, the 65 in the message. The different widths tell which image was
// kept: 3 belongs to 41.PNG.
TEST_F(FontFileTest, DuplicateImagesKeepTheFirst)
{
    glyph("fonts/d/41.PNG", 3, 5);
    glyph("fonts/d/41.png", 7, 5);
    // Opened before the load, because the message is written while the images are read.
    gfxtest::LogCapture log;
    Font* f = ReadFontFile("fonts/d");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FindGlyph(f, 'A')->width, 3);
    EXPECT_EQ(log.count("Duplicate image for character 65 for font fonts/d."), 1u);
    FreeFont(f);
}

TEST_F(FontFileTest, KerningFile)
{
    glyph("fonts/k/41.png", 3, 10);
    // The header holds name, leading, character spacing, kern amount and baseline; each following
    // entry is a hex code, a left class and a right class. Unusable lines must not stop the
    // reading: 44 and 45 come after them and still count.
    dir.write("fonts/k/kerndat.fnt",
              "Slab 12 3 1 -2\n"
              "41 1 2\n"
              "42 7 7\n"
              "bad line\n"
              "FFFF 1 1\n"
              "43 0\n"
              "44 2 0\n"
              "45 0 0\n");
    Font* f = ReadFontFile("fonts/k");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "Slab");
    EXPECT_EQ(f->hasKernFile, 1u);
    EXPECT_EQ(f->leading, 12);
    EXPECT_EQ(f->charSpacing, 3);
    EXPECT_EQ(f->kernAmount, 1);
    EXPECT_EQ(f->baseline, -2);
    // A negative baseline puts the hot spot below the image: 10 - (-2) = 12.
    EXPECT_EQ(FindGlyph(f, 'A')->hotY, 12);
    // The left class is stored above the two bits of the right class: 1 * 4 + 2 = 6. In the next
    // entry 7 does not fit in two bits and ends as 3.
    EXPECT_EQ(f->kernClasses[0x41], (1 << 2) | 2);
    EXPECT_EQ(f->kernClasses[0x42], (3 << 2) | 3);
    EXPECT_EQ(f->kernClasses[0x43], 0xFF);
    EXPECT_EQ(f->kernClasses[0x44], 2 << 2);
    EXPECT_EQ(f->kernClasses[0xFFFE], 0xFF);
    // 'A' (right class 2) then 'D' (left class 2) share a bit: no kerning;
    // 'A' then 'B' (left 3) too; 'D' (right 0) kerns before 'A' (left 1).
    EXPECT_FALSE(KernsPair(f, 'A', 'D'));
    EXPECT_FALSE(KernsPair(f, 'A', 'B'));
    EXPECT_TRUE(KernsPair(f, 'D', 'A'));
    EXPECT_TRUE(KernsPair(f, 'E', 'C'));   // no classes after a byte of 0
    // 'D' has right class 0 like 'E', but its byte is 2 << 2 = 8. Before a character without
    // classes the whole byte must be 0, not just the right class.
    EXPECT_FALSE(KernsPair(f, 'D', 'C'));
    EXPECT_FALSE(KernsPair(f, 'A', 'C'));  // no classes after a non-zero byte
    EXPECT_FALSE(KernsPair(f, 'C', 'A'));  // no classes: never kerns
    // A code above 0xFFFF must give no kerning rather than an index past the class table.
    EXPECT_FALSE(KernsPair(f, 0x10000, 'A'));
    FreeFont(f);

    glyph("fonts/k4/41.png", 3, 10);
    // This header lacks its fifth field, the baseline. The whole file is then set aside: the entry
    // for 41 has no effect and the spacing values are the defaults.
    dir.write("fonts/k4/kerndat.fnt", "Slab 12 3 1\n41 1 2\n");
    Font* g = ReadFontFile("fonts/k4");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->hasKernFile, 0u);
    EXPECT_EQ(g->kernClasses[0x41], 0xFF);
    EXPECT_EQ(g->leading, 1 + 10);
    EXPECT_EQ(g->charSpacing, 1);
    EXPECT_EQ(g->kernAmount, 0);
    FreeFont(g);
}

TEST_F(FontFileTest, ZippedFontThroughTheResourceIndex)
{
    qiotest::ZipWriter zip;
    zip.add("41.png", gfxfiles::RgbaPng(4, 6, 255, 255, 255));
    zip.add("42.png", gfxfiles::RgbaPng(5, 6, 255, 255, 255));
    zip.add("kerndat.fnt", "Zipped 8 1 0 1\n");
    const std::string archive = zip.build();
    dir.write("fonts/zipped.zip", archive);
    Res_define("font.zipped", "FONTRES:fonts/zipped.zip");
    Res_define("font.missing", "FONTRES:fonts/nothing");
    auto* f = static_cast<Font*>(LoadGfxResource("font.zipped"));
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "Zipped");
    EXPECT_EQ(FindGlyph(f, 'B')->width, 5);
    EXPECT_EQ(FindGlyph(f, 'B')->hotY, 5);
    // Loading must leave the archive as it was, so its bytes are read back and compared.
    std::string bytes;
    ASSERT_TRUE(qiotest::ReadQio(g_contentDir, "fonts/zipped.zip", &bytes));
    EXPECT_EQ(bytes, archive);
    DeleteFont(f);
    EXPECT_EQ(LoadGfxResource("font.missing"), nullptr);
}

TEST_F(FontFileTest, EmptyOrMissingDirectories)
{
    dir.write("fonts/empty/readme.txt", "no glyphs here");
    Font* f = ReadFontFile("fonts/empty");
    ASSERT_NE(f, nullptr);  // a font without pages
    EXPECT_EQ(f->pages, nullptr);
    FreeFont(f);
    EXPECT_EQ(ReadFontFile("fonts/none"), nullptr);
    // The lone name has no dot and is not listed, so the result is the same as for a directory
    // that does not exist.
    dir.write("fonts/nodots/readme", "x");
    EXPECT_EQ(ReadFontFile("fonts/nodots"), nullptr);
}

TEST(FontSelection, QueriesDeleteAndGameFont)
{
    auto* font = static_cast<Font*>(HCalloc(sizeof(Font)));
    font->leading = 11;
    font->maxWidth = 7;
    font->maxHeight = 9;
    font->baseline = -1;
    // Non-zero start values show that the query writes its result: with no font selected it
    // returns 0 and stores 0.
    uint16_t leading = 1;
    int16_t w = 1, h = 1;
    int8_t base = 1;
    Font* old = SelectFont(nullptr);
    EXPECT_EQ(GetFontLeading(&leading), 0);
    EXPECT_EQ(leading, 0);
    SelectFont(font);
    EXPECT_EQ(GetFontLeading(&leading), 1);
    EXPECT_EQ(GetFontMaxWidth(&w), 1);
    EXPECT_EQ(GetFontMaxHeight(&h), 1);
    EXPECT_EQ(GetFontBaseline(&base), 1);
    EXPECT_EQ(leading, 11);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(base, -1);

    // The game font, with the game's abort flag.
    auto* page = static_cast<GlyphPage*>(HCalloc(sizeof(GlyphPage)));
    page->firstCode = '0';
    page->glyphCount = 1;
    page->glyphs = static_cast<Glyph*>(HCalloc(sizeof(Glyph)));
    page->glyphs[0].pixels = static_cast<uint8_t*>(HCalloc(1));
    page->glyphs[0].width = 1;
    font->pages = page;
    // Static, so that the hook's lambda can read it without a capture.
    static bool aborting = false;
    TextGameHooks_install(TextGameHooks{[] { return aborting; }, nullptr, nullptr, nullptr});
    EXPECT_FALSE(IsGameFontReady());
    KelvastFont = font;
    // The game font is ready when it is set, the game is not aborting and no graphics reload is
    // pending; the steps below break the last two conditions in turn.
    EXPECT_TRUE(IsGameFontReady());
    EXPECT_NE(GetGameFontGlyph('0'), nullptr);
    EXPECT_EQ(GetGameFontGlyph('1'), nullptr);
    GetGameFontMaxExtent(&w, &h);
    EXPECT_EQ(w, 7);
    aborting = true;
    EXPECT_FALSE(IsGameFontReady());
    EXPECT_EQ(GetGameFontGlyph('0'), nullptr);
    aborting = false;
    GraphicsReloadPending = 1;
    EXPECT_FALSE(IsGameFontReady());
    GraphicsReloadPending = 0;
    // Cleared before the font is deleted, so that the global does not point at released memory.
    KelvastFont = nullptr;
    TextGameHooks_install(TextGameHooks{});

    EXPECT_EQ(DeleteFont(nullptr), 0);
    EXPECT_EQ(DeleteFont(font), 1);
    // The deleted font was the selected one, so the selection must be cleared with it.
    EXPECT_EQ(CurrentFont, nullptr);
    SelectFont(old);
    EXPECT_EQ(FreeFont(nullptr), 0);
}

}  // namespace

}  // namespace font_file_test
