// The default content of the SORVANE, NUVARI, BROGMASH and CORVATH
// conversations holds what their scripts ask for: a portrait frame for
// every talking and ambient frame, a colour map for every map the script
// fades to, a voiced phrase for every phrase number, and the music.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/frames/drawable.h"

namespace neighbour_comm_content_test {

namespace {

// What one conversation must provide. phraseTables and phraseCounts run in parallel: entry t of
// one belongs to entry t of the other, so they must have the same length.
struct CommContent {
    const char* portrait;
    int frames;  // the highest frame a script names, plus one
    const char* colourTable;
    int colourMaps;
    std::vector<const char*> phraseTables;
    std::vector<int> phraseCounts;
    std::vector<const char*> music;
};

// A change to a conversation's scripts or content has to be matched here, as the frame, map and
// phrase counts are compared for equality. CORVATH has two dialogues, of 68 and 34 phrases, and
// two pieces of music.
const CommContent kContent[] = {
    {"comm.sorvane.graphics", 25, "comm.sorvane.colortable", 3, {"comm.sorvane.dialogue"}, {281},
     {"comm.sorvane.music"}},
    {"comm.nuvari.graphics", 42, "comm.nuvari.colortable", 1, {"comm.nuvari.dialogue"}, {93}, {"comm.nuvari.music"}},
    {"comm.brogmash.graphics", 56, "comm.brogmash.colortable", 1, {"comm.brogmash.dialogue"}, {152},
     {"comm.brogmash.music"}},
    {"comm.corvath.graphics", 52, "comm.corvath.colortable", 1,
     {"comm.corvath.dialogue", "comm.corvath.rebel.dialogue"}, {68, 34},
     {"comm.corvath.music", "comm.corvath.rebel.music"}},
};

// Works on the generated content, not on files written by the test. The state is global, so it is
// set up for each test and undone in the opposite order.
class NeighbourCommContentTest : public testing::Test {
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

    LogCapture log;
};

TEST_F(NeighbourCommContentTest, EveryFramePhraseAndColourMapTheScriptsNameIsThere)
{
    InitColorMaps();
    for (const CommContent& c : kContent) {
        SCOPED_TRACE(c.portrait);
        Drawable* d = static_cast<Drawable*>(LoadGfxResource(c.portrait));
        ASSERT_NE(d, nullptr);
        // An equality, so a surplus frame fails as well as a missing one.
        EXPECT_EQ(CountFrames(d->frames), c.frames);
        DeleteDrawable(d);

        // A table from LoadStringTableResource belongs to the test, which frees it with
        // StringTable_destroy.
        StringTable* colours = LoadStringTableResource(c.colourTable);
        ASSERT_NE(colours, nullptr);
        StringEntry* first = StringTable_firstEntry(colours);
        EXPECT_EQ(StrEntry_tableCount(first), c.colourMaps);
        for (int m = 0; m < c.colourMaps; ++m) {
            StringEntry* e = StrEntry_atIndex(first, m);
            // The entry holds binary colour data behind a text pointer; the cast gives
            // GetColorMapData the byte pointer it takes, and the length comes from the entry.
            auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(e)));
            ColorMapData data = GetColorMapData(bytes, StrEntry_length(e));
            EXPECT_FALSE(data.empty()) << m;
            EXPECT_EQ(SetColorMap(data), 1) << m;
        }
        StringTable_destroy(colours);

        for (size_t t = 0; t < c.phraseTables.size(); ++t) {
            SCOPED_TRACE(c.phraseTables[t]);
            StringTable* phrases = LoadStringTableResource(c.phraseTables[t]);
            ASSERT_NE(phrases, nullptr);
            StringEntry* p = StringTable_firstEntry(phrases);
            // Fatal, because the loop below indexes the entries up to this count.
            ASSERT_EQ(StrEntry_tableCount(p), c.phraseCounts[t]);
            for (int n = 1; n <= c.phraseCounts[t]; ++n) {
                // Phrase numbers start at 1 and entries at 0: phrase001 is entry 0, and phrase281
                // is entry 280. Checking the name at each position shows that the order is right,
                // not just the number.
                StringEntry* e = StrEntry_atIndex(p, n - 1);
                char name[24];
                std::snprintf(name, sizeof name, "phrase%03d", n);
                EXPECT_STREQ(StrEntry_name(e), name);
                EXPECT_GT(StrEntry_length(e), 1u) << n;
                EXPECT_NE(StrEntry_soundClip(e), nullptr) << n;
                EXPECT_NE(StrEntry_timestamp(e), nullptr) << n;
            }
            StringTable_destroy(phrases);
        }
        // Music is only looked up in the index; it is not loaded here.
        for (const char* key : c.music)
            EXPECT_TRUE(Res_hasKey(key)) << key;
    }
    UninitColorMaps();
    EXPECT_FALSE(log.contains("Couldn't")) << log.text();
}

// The SORVANE's face is drawn through the colour maps its script fades to:
// the skin turns from the traders' blue to the purple of trade and the red
// of anger, and the background stays.
TEST_F(NeighbourCommContentTest, TheSorvaneMoodsShowInTheSkin)
{
    InitColorMaps();
    Drawable* portrait = static_cast<Drawable*>(LoadGfxResource("comm.sorvane.graphics"));
    ASSERT_NE(portrait, nullptr);
    StringTable* colours = LoadStringTableResource("comm.sorvane.colortable");
    ASSERT_NE(colours, nullptr);
    Drawable* target = NewDrawable(0, 243, 107, 1);
    ASSERT_NE(target, nullptr);
    // In the order of the colour table's entries: blue is map 0, purple map 1 and red map 2.
    // Reordering the table breaks the comparison.
    const Color skins[3] = {BuildColor(60, 90, 220, 255), BuildColor(160, 70, 210, 255), BuildColor(220, 50, 40, 255)};
    Color background{};
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        StringEntry* e = StrEntry_atIndex(StringTable_firstEntry(colours), m);
        auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(StrEntry_text(e)));
        const ColorMapData data = GetColorMapData(bytes, StrEntry_length(e));
        ASSERT_EQ(SetColorMap(data), 1);
        // The data itself says which map index it fills, so the map is looked up after SetColorMap
        // has stored it.
        ColorMap* map = get_colormap(GetColorMapFirstIndex(data));
        ASSERT_NE(map, nullptr);
        // The same frame is drawn over the same target on each pass; only the map differs, so a
        // changed pixel comes from the map.
        KMX_DrawImage_Image(portrait->frames[0].image, 0, 0, 256, 1, map, DRAWMODE_DEFAULT, target->frames[0].image);
        const Color skin = ReadFramePixel(&target->frames[0], Point{121, 70});
        EXPECT_EQ(ColorToWord(skin), ColorToWord(skins[m]));
        const Color back = ReadFramePixel(&target->frames[0], Point{4, 60});
        // The first pass records the background, which makes its own comparison below trivially
        // true; passes 1 and 2 are the ones that test it.
        if (m == 0)
            background = back;
        EXPECT_EQ(ColorToWord(back), ColorToWord(background));
    }
    DeleteDrawable(target);
    StringTable_destroy(colours);
    DeleteDrawable(portrait);
    UninitColorMaps();
}

}  // namespace

}  // namespace neighbour_comm_content_test
