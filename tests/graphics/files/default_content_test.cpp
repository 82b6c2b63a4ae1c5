// The generated default content: every font and picture key of its index
// loads (the zipped ones through their own mounts), the fonts draw text,
// and the main colour table fills colour maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "graphics/files/png_file.h"
#include "graphics/frames/context.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queued_commands.h"
#include "graphics/test_support.h"

namespace default_content_test {

namespace {

// SetUp builds the global content state from the generated directory under VRN_BINARY_DIR, and
// TearDown takes it down in the opposite order, so each test starts from a fresh mount and index.
// A failed ASSERT in SetUp skips the test body, but gtest still runs TearDown.
class DefaultGraphicsContentTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OpenContentRepository(), 0);
        Res_uninit();
        Res_initTypes();
        RegisterGfxResourceTypes();
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        ASSERT_NE(g_contentMount, nullptr);
        ASSERT_GT(LoadResourceIndexes(g_contentDir), 0);
    }
    void TearDown() override
    {
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
    }

    // Walks the sorted key list and copies the matching keys into strings, because the list is
    // freed before the return. A key without a type name is skipped, not compared.
    std::vector<std::string> keysOfType(const char* type)
    {
        std::vector<std::string> keys;
        ResKeyList list = Res_sortedKeys(nullptr);
        for (uint32_t i = 0; i < list.count; ++i) {
            const char* t = Res_typeName(list.keys[i]);
            if (t && std::string(t) == type)
                keys.push_back(list.keys[i]);
        }
        Res_freeKeyList(&list);
        return keys;
    }

    LogCapture log;
};

TEST_F(DefaultGraphicsContentTest, EveryFontLoadsWithAsciiAndAKerningFile)
{
    const std::vector<std::string> keys = keysOfType("FONTRES");
    // The index may hold more fonts than these. The list also keeps the loop below from passing
    // with nothing loaded when the index has no fonts.
    for (const char* needed : {"font.kelvast", "font.tiny", "font.tiny.bold", "font.tiny.condensed", "font.player",
                               "font.playmenu", "font.micro", "font.label", "font.square", "font.slab"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), needed), keys.end()) << needed;
    for (const std::string& key : keys) {
        Font* f = static_cast<Font*>(LoadGfxResource(key.c_str()));
        ASSERT_NE(f, nullptr) << key;
        EXPECT_EQ(f->hasKernFile, 1u) << key;
        // The 94 printable ASCII codes from '!' to '~'; the space, 0x20, is left out.
        for (uint32_t c = 0x21; c <= 0x7E; ++c)
            EXPECT_NE(FindGlyph(f, c), nullptr) << key << " code " << c;
        // Every glyph stands on the same baseline: its hot spot is the ascent.
        EXPECT_EQ(FindGlyph(f, 'x')->hotY, FindGlyph(f, 'A')->hotY) << key;
        // The equality above would also hold for a font whose hot spots are all 0.
        EXPECT_GT(FindGlyph(f, 'A')->hotY, 0) << key;
        // Lines set one leading apart must not run into each other.
        EXPECT_GE(f->leading, f->maxHeight) << key;
        DeleteFont(f);
    }
    EXPECT_FALSE(log.contains("Couldn't")) << log.text();
}

TEST_F(DefaultGraphicsContentTest, PicturesLoadWithTheirFrames)
{
    struct Want {
        const char* key;
        int frames;
    };
    for (const Want& w : {Want{"graphics.border", 13}, Want{"graphics.cust.bevel", 17}, Want{"graphics.activity", 16},
                          Want{"graphics.status", 6}, Want{"graphics.fontgradient", 12}}) {
        Drawable* d = static_cast<Drawable*>(LoadGfxResource(w.key));
        ASSERT_NE(d, nullptr) << w.key;
        // maxIndex is the index of the last frame, so 13 frames means a maxIndex of 12.
        EXPECT_EQ(d->maxIndex + 1, w.frames) << w.key;
        for (int i = 0; i < w.frames; ++i)
            EXPECT_NE(d->frames[i].image, nullptr) << w.key << " frame " << i;
        DeleteDrawable(d);
    }
    // Loads the whole set of GFXRES keys, with an EXPECT so that one run names each key that
    // fails.
    for (const std::string& key : keysOfType("GFXRES")) {
        Drawable* d = static_cast<Drawable*>(LoadGfxResource(key.c_str()));
        EXPECT_NE(d, nullptr) << key;
        DeleteDrawable(d);
    }
    EXPECT_FALSE(log.contains("Couldn't")) << log.text();
}

TEST_F(DefaultGraphicsContentTest, MainColourTableFillsTheColourMaps)
{
    InitColorMaps();
    // Res_get is paired with Res_release below; the test does not destroy this table itself.
    StringTable* table = static_cast<StringTable*>(Res_get("colortable.main"));
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    ASSERT_NE(first, nullptr);
    // The entry's text is used as binary colour data, so its size comes from StrEntry_length and
    // not from a search for a terminating zero.
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(first)));
    ColorMapData data = GetColorMapData(bytes, StrEntry_length(first));
    EXPECT_EQ(SetColorMap(data), 1);
    const Color white = GetColorMapColor(0, 15);
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.b, 255);
    // Map n scales the colour by (256 - 24n) / 256. Map 0 leaves white at 255; for map 7 it is 255
    // * 88 / 256, which integer division brings to 87.
    EXPECT_EQ(GetColorMapColor(7, 15).r, 255 * (256 - 7 * 24) / 256);
    Res_release("colortable.main");
    UninitColorMaps();
}

}  // namespace

namespace {

// Sets one line per font down a single 320 x 200 frame. Just the measured width is checked; the
// drawing has to run through, and its look is left to the optional dump.
TEST_F(DefaultGraphicsContentTest, FontsDrawText)
{
    gfxtest::QueuedCommands queue;
    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(context);
    Drawable* d = NewDrawable(0, 320, 200, 1);
    SetForegroundFrame(GetFirstFrame(d));
    const Rect all{{0, 0}, {320, 200}};
    KMX_DrawImage_Rect(&all, Color{0, 0, 60, 255}, DRAWMODE_DEFAULT, d->frames[0].image);
    std::vector<Font*> fonts;
    int y = 16;
    for (const char* key : {"font.kelvast", "font.tiny", "font.tiny.bold", "font.player", "font.slab", "font.lander",
                            "credits.font.pt17", "credits.font.pt45"}) {
        Font* f = static_cast<Font*>(LoadGfxResource(key));
        ASSERT_NE(f, nullptr);
        // The fonts are kept until the end, since the one selected last is still in use after its
        // turn in the loop.
        fonts.push_back(f);
        SelectFont(f);
        SetForegroundColor(Color{255, 255, 160, 255});
        const TextRun run{{4, int16_t(y)}, "AVAST! Typewriter, kerning: To Wo 0123", ALIGN_LEFT, 0xFFFF};
        const Rect r = MeasureTextRun(&run);
        // The sample has 38 characters, so this asks for little more than one pixel each; it
        // catches fonts whose glyphs measure as nothing.
        EXPECT_GT(r.extent.width, 40) << key;
        DrawTextRun(&run);
        y += f->leading + 2;
    }
    // VRN_DUMP_TEXT=<file> writes the sample out for a look.
    if (const char* dump = std::getenv("VRN_DUMP_TEXT"))
        KMX_sdl_to_png(d->frames[0].image->normal, SDL_RWFromFile(dump, "wb"), 1);
    // The globals let go of the font, the frame and the context before each of these is destroyed,
    // so none is left pointing at freed memory.
    SelectFont(nullptr);
    for (Font* f : fonts)
        DeleteFont(f);
    SetForegroundFrame(nullptr);
    SetGraphicsContext(old);
    DestroyGraphicsContext(context);
    DeleteDrawable(d);
}

// The lander's report font: its full stop is a square dot on the baseline
// (bottom row level with the letters'), not the cross of its bitmap face
// that reads as a plus.
TEST_F(DefaultGraphicsContentTest, TheLanderFontsFullStopIsADotOnTheBaseline)
{
    gfxtest::QueuedCommands queue;
    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* old = SetGraphicsContext(context);
    Drawable* d = NewDrawable(0, 16, 16, 1);
    SetForegroundFrame(GetFirstFrame(d));
    Font* f = static_cast<Font*>(LoadGfxResource("font.lander"));
    ASSERT_NE(f, nullptr);
    SelectFont(f);
    SetForegroundColor(Color{255, 255, 255, 255});
    // The inked pixels of one character drawn with its baseline at y 10.
    auto ink = [&](const char* text) {
        const Rect all{{0, 0}, {16, 16}};
        // Clears the frame first, so ink from the character drawn before is not counted again.
        KMX_DrawImage_Rect(&all, Color{0, 0, 0, 255}, DRAWMODE_DEFAULT, d->frames[0].image);
        const TextRun run{{4, 10}, text, ALIGN_LEFT, 0xFFFF};
        DrawTextRun(&run);
        // Pixels are gathered row by row from the top, left to right within a row. The checks
        // below rely on this order: the first entry of a square dot is its top left corner.
        std::vector<std::pair<int, int>> px;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (gfxtest::At(d->frames[0].image->normal, x, y).r > 128)
                    px.emplace_back(x, y);
        return px;
    };
    const auto letter = ink("A");
    const auto stop = ink(".");
    // With no ink, max_element below would return end(), which must not be dereferenced.
    ASSERT_FALSE(letter.empty());
    ASSERT_EQ(stop.size(), 4u) << "not a dot of two by two";
    const int bottom = std::max_element(letter.begin(), letter.end(), [](auto a, auto b) { return a.second < b.second; })->second;
    const int x0 = stop[0].first, y0 = stop[0].second;
    // The expected list is in scan order too. A dot starting at (5, 8) must give (5, 8), (6, 8),
    // (5, 9), (6, 9); four pixels in a line or a diagonal fail.
    EXPECT_EQ(stop, (std::vector<std::pair<int, int>>{{x0, y0}, {x0 + 1, y0}, {x0, y0 + 1}, {x0 + 1, y0 + 1}}));
    EXPECT_EQ(y0 + 1, bottom) << "the dot does not rest on the baseline";
    SelectFont(nullptr);
    DeleteFont(f);
    SetForegroundFrame(nullptr);
    SetGraphicsContext(old);
    DestroyGraphicsContext(context);
    DeleteDrawable(d);
}

}  // namespace

}  // namespace default_content_test
