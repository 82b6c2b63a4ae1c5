// The default content of the ZIBBIT, LYSSANE, talking pet, XANDREL, GANZ and
// FENLIMBOP conversations holds every frame, phrase, colour map and music
// their scripts name, and every phrase in words.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "captain_lines.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"

namespace species_c_content_test {

namespace {

struct Want {
    const char* species;
    int frames;   // the highest frame a script names, plus one
    int phrases;  // the highest phrase number
    int colourMaps;
};

const Want kWants[] = {
    {"zibbit", 50, 86, 1},
    {"lyssane", 51, 127, 2},
    {"talkingpet", 54, 112, 21},
    {"xandrel", 50, 76, 1},
    {"ganz", 127, 102, 2},
    {"fenlimbop", 31, 334, 1},
};

int FrameCount(const std::string& key)
{
    Drawable* d = static_cast<Drawable*>(LoadGfxResource(key.c_str()));
    if (!d)
        return -1;
    const int n = d->maxIndex + 1;
    DeleteDrawable(d);
    return n;
}

int EntryCount(const std::string& key)
{
    StringTable* t = LoadStringTableResource(key.c_str());
    if (!t)
        return -1;
    const int n = static_cast<int>(StrEntry_tableCount(StringTable_firstEntry(t)));
    StringTable_destroy(t);
    return n;
}

// The generated content in a repository of its own, closed again at the
// end so that the next test finds none.
class SpeciesCContent : public testing::Test {
protected:
    void SetUp() override
    {
        qio_init();
        ASSERT_EQ(OpenContentRepository(), 0);
        Res_uninit();
        Res_initTypes();
        RegisterGfxResourceTypes();
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        ASSERT_GT(LoadResourceIndexes(g_contentDir), 0);
    }
    void TearDown() override
    {
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
        qio_uninit();
    }
};

TEST_F(SpeciesCContent, EveryConversationHasItsSet)
{
    for (const Want& w : kWants) {
        SCOPED_TRACE(w.species);
        const std::string prefix = std::string("comm.") + w.species + ".";
        EXPECT_GE(FrameCount(prefix + "graphics"), w.frames);
        EXPECT_GE(EntryCount(prefix + "dialogue"), w.phrases);
        EXPECT_NE(Res_typeName((prefix + "music").c_str()), nullptr);
        EXPECT_NE(Res_typeName((prefix + "colortable").c_str()), nullptr);
        StringTable* colours = LoadStringTableResource((prefix + "colortable").c_str());
        ASSERT_NE(colours, nullptr);
        EXPECT_GE(static_cast<int>(StrEntry_tableCount(StringTable_firstEntry(colours))), w.colourMaps);
        StringTable_destroy(colours);
    }
    // The alternates the scripts switch to.
    for (const char* key : {"comm.xandrel.alt.colortable", "comm.xandrel.probe.music", "comm.ganz.nork.music"})
        EXPECT_NE(Res_typeName(key), nullptr) << key;
    EXPECT_GE(FrameCount("comm.ganz.nork.graphics"), 127);
}

// Each phrase says something: none is empty (an empty phrase is a disabled
// one to the scripts) or a numbered stand-in such as "GANZ phrase 12." or
// "XANDREL question 4.", and each of the captain's lines, without the
// topic tags the generator adds, is short enough for the response menu.
TEST_F(SpeciesCContent, EveryPhraseIsWrittenInWords)
{
    const std::regex numbered(R"(\b(phrase|question|line|answer|response) ?#?\d+\b)", std::regex::icase);
    const std::regex tags(R"( \((topic|answer to) [0-9, ]+\))");
    for (const Want& w : kWants) {
        SCOPED_TRACE(w.species);
        StringTable* t = LoadStringTableResource((std::string("comm.") + w.species + ".dialogue").c_str());
        ASSERT_NE(t, nullptr);
        StringEntry* first = StringTable_firstEntry(t);
        const int count = static_cast<int>(StrEntry_tableCount(first));
        for (int i = 0; i < count; ++i) {
            const char* raw = StrEntry_text(StrEntry_atIndex(first, i));
            const std::string text = std::regex_replace(raw ? raw : "", tags, "");
            EXPECT_FALSE(text.empty()) << "phrase " << i + 1;
            EXPECT_FALSE(std::regex_search(text, numbered)) << "phrase " << i + 1 << ": " << text;
            if (captainlines::IsCaptainLine(w.species, i + 1)) {
                EXPECT_LE(text.size(), 70u) << "phrase " << i + 1 << ": " << text;
            }
        }
        StringTable_destroy(t);
    }
}

}  // namespace

}  // namespace species_c_content_test
