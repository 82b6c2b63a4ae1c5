// The default content a player reads and sees at the home starbase: the
// commander's and the starbase's lines are words, not numbered stand-ins;
// the shipyard's ship names are the species and the ship's class; the
// outfit and shipyard menus have pictures of their own lines in the status
// panel's menu box, and the flagship's menus pictures of their items.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/drawable.h"

namespace starbase_content_test {

namespace {

// The generated content in a repository of its own, closed again at the
// end so that the next test finds none.
class StarbaseContent : public testing::Test {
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

bool HasDigit(const std::string& s)
{
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c)))
            return true;
    return false;
}

TEST_F(StarbaseContent, TheCommanderSpeaksInWords)
{
    struct Table {
        const char* key;
        int entries;
    } tables[] = {{"comm.commander.dialogue", 93}, {"comm.starbase.dialogue", 267}};
    for (const Table& t : tables) {
        StringTable* table = LoadStringTableResource(t.key);
        ASSERT_NE(table, nullptr) << t.key;
        const StringEntry* first = StringTable_firstEntry(table);
        ASSERT_GE(static_cast<int>(StrEntry_tableCount(first)), t.entries) << t.key;
        for (int i = 0; i < t.entries; ++i) {
            const std::string text = StrEntry_text(StrEntry_atIndex(first, i));
            EXPECT_FALSE(text.empty()) << t.key << " phrase " << i + 1;
            // The moon base's stores are the only number spoken.
            if (text.find("2500") == std::string::npos) {
                EXPECT_FALSE(HasDigit(text)) << t.key << " phrase " << i + 1 << ": " << text;
            }
        }
        StringTable_destroy(table);
    }
}

TEST_F(StarbaseContent, ShipyardNamesAShipBySpeciesAndClass)
{
    StringTable* table = LoadStringTableResource("ship.earthling.text");
    ASSERT_NE(table, nullptr);
    const StringEntry* first = StringTable_firstEntry(table);
    const int count = static_cast<int>(StrEntry_tableCount(first));
    ASSERT_GE(count, 6);
    const std::string species = StrEntry_text(StrEntry_atIndex(first, 2));
    const std::string shipClass = StrEntry_text(StrEntry_atIndex(first, 4));
    EXPECT_EQ(StrEntry_text(StrEntry_atIndex(first, count - 3)), species);
    EXPECT_EQ(StrEntry_text(StrEntry_atIndex(first, count - 2)), shipClass);
    for (const std::string& s : {species, shipClass}) {
        EXPECT_FALSE(s.empty());
        EXPECT_FALSE(HasDigit(s)) << s;
        EXPECT_EQ(s.find("text"), std::string::npos) << s;
    }
    EXPECT_NE(species, shipClass);
    StringTable_destroy(table);
}

TEST_F(StarbaseContent, OutfitAndShipyardMenusHavePicturesInTheMenuBox)
{
    Drawable* menu = static_cast<Drawable*>(LoadGfxResource("graphics.playmenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->maxIndex, 27);
    for (int item = 21; item <= 27; ++item) {
        const Frame& f = menu->frames[item];
        SCOPED_TRACE(item);
        // As wide as the box's inside, placed below its help line.
        EXPECT_EQ(f.extent.width, 60);
        EXPECT_GE(f.extent.height, 30);
        EXPECT_EQ(f.hotSpot.x, -2);
        EXPECT_LT(f.hotSpot.y, -150);
    }
    DeleteDrawable(menu);
}

// Every line of the outfit and shipyard menus is lettered whole inside its
// box: the box's grey edge runs unbroken down both sides of each picture,
// where a line too long for the box would have been cut at both ends.
TEST_F(StarbaseContent, OutfitAndShipyardMenuLinesFitInsideTheirBox)
{
    Drawable* menu = static_cast<Drawable*>(LoadGfxResource("graphics.playmenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->maxIndex, 27);
    for (int item = 21; item <= 27; ++item) {
        Frame* f = &menu->frames[item];
        SCOPED_TRACE(item);
        const int w = f->extent.width, h = f->extent.height;
        std::vector<uint8_t> px(size_t(w) * h * 4);
        GetFrameColorBlock(f, px.data(), w, h);
        int broken = 0;
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1}) {
                const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                broken += !(p[0] == 123 && p[1] == 123 && p[2] == 123);
            }
        EXPECT_EQ(broken, 0) << "edge pixels covered by lettering";
    }
    DeleteDrawable(menu);
}

// The flagship's menus in the picture look: every item of the orbit and
// flight, scan, game, red alert and settings menus has a picture in the menu
// box (not a stand-in at the panel's corner), and no two items of one menu
// look alike.
TEST_F(StarbaseContent, FlightMenuItemsHavePicturesOfTheirOwnInTheMenuBox)
{
    Drawable* menu = static_cast<Drawable*>(LoadGfxResource("graphics.playmenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->maxIndex, 43);
    struct Menu {
        int first, last;
    };
    for (const Menu m : {Menu{0, 6}, Menu{7, 12}, Menu{13, 17}, Menu{18, 20}, Menu{28, 43}}) {
        std::vector<std::vector<uint8_t>> pictures;
        for (int item = m.first; item <= m.last; ++item) {
            Frame* f = &menu->frames[item];
            SCOPED_TRACE(item);
            EXPECT_EQ(f->extent.width, 60);
            EXPECT_GE(f->extent.height, 30);
            EXPECT_EQ(f->hotSpot.x, -2);
            EXPECT_LT(f->hotSpot.y, -150);
            std::vector<uint8_t> px(size_t(f->extent.width) * f->extent.height * 4);
            GetFrameColorBlock(f, px.data(), f->extent.width, f->extent.height);
            // The name is lettered whole inside the box's grey edge.
            for (int y = 0; y < f->extent.height; ++y)
                for (int x : {0, f->extent.width - 1}) {
                    const uint8_t* p = &px[(size_t(y) * f->extent.width + x) * 4];
                    EXPECT_TRUE(p[0] == 123 && p[1] == 123 && p[2] == 123) << "edge covered at " << x << "," << y;
                }
            for (size_t k = 0; k < pictures.size(); ++k)
                EXPECT_NE(px, pictures[k]) << "looks like item " << m.first + int(k);
            pictures.push_back(px);
        }
    }
    DeleteDrawable(menu);
}

}  // namespace

}  // namespace starbase_content_test
