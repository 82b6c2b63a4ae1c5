// The check that the fonts drawing each string table of the content hold its
// characters: a conversation is checked by the font its talk script names
// for the speaker and the fonts every talk draws in, a phrase table of no
// known talk fails the check, and every other table is checked by the fonts
// that draw it, not by all fonts together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_tree.h"
#include "glyph_check.h"

namespace glyph_check_test {

namespace {

// A font directory of the package holding the glyphs of the given codes.
void AddFont(ContentTree* tree, const std::string& key, const std::vector<uint32_t>& codes)
{
    const std::string dir = "fonts/" + key;
    tree->definitions[key] = "FONTRES:" + dir;
    for (uint32_t code : codes) {
        char name[32];
        std::snprintf(name, sizeof name, "%05x.png", unsigned(code));
        tree->package[dir + "/" + name] = {0};
    }
}

void AddTable(ContentTree* tree, const std::string& key, const std::string& type, const std::string& path,
              const std::string& text)
{
    tree->definitions[key] = type + ":" + path + (type == "CONVERSATION" ? ":comm/" : "");
    tree->package[path] = std::vector<uint8_t>(text.begin(), text.end());
}

// The codes of "A", "b" and the blank, and those with "å" (U+00E5).
const std::vector<uint32_t> kPlain = {'A', 'b', ' '};
const std::vector<uint32_t> kWithRing = {'A', 'b', ' ', 0xE5};

// Every font a talk draws in, "å" held by all but `lacking`.
ContentTree TalkFonts(const std::string& lacking)
{
    ContentTree tree;
    for (const char* font : {"comm.kessik.font", "comm.hushward.font", "comm.corvath.font", "comm.commander.font",
                             "font.player", "font.tiny.bold", "font.tiny", "comm.plim.font", "comm.computer.font"})
        AddFont(&tree, font, font == lacking ? kPlain : kWithRing);
    return tree;
}

std::string Fonts(const std::vector<MissingGlyph>& missing)
{
    std::string out;
    for (const MissingGlyph& m : missing)
        out += m.table + " lacks U+" + std::to_string(m.code) + " in " + m.fonts + "\n";
    return out;
}

// A talk whose phrase table is not named after its speaker's font is checked
// by the font its script draws it in: the KESSIK font for the HUSHWARD's
// words, the CORVATH font for the rebels', the commander's for the
// starbase's.
TEST(GlyphCheck, AConversationIsCheckedByTheFontItsTalkScriptDrawsItIn)
{
    const struct {
        const char* dialogue;
        const char* font;
    } cases[] = {
        {"comm.hushward.dialogue", "comm.kessik.font"},
        {"comm.corvath.rebel.dialogue", "comm.corvath.font"},
        {"comm.starbase.dialogue", "comm.commander.font"},
        {"comm.kessik.dialogue", "comm.kessik.font"},
        {"comm.hushward.dialogue", "font.player"},
        {"comm.hushward.dialogue", "font.tiny.bold"},
        {"comm.hushward.dialogue", "font.tiny"},
        {"comm.plim.dialogue", "comm.computer.font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.dialogue) + " without the letter in " + c.font);
        ContentTree tree = TalkFonts(c.font);
        AddTable(&tree, c.dialogue, "CONVERSATION", "comm/talk.txt", "#(hello)\nAb\xc3\xa5\n");
        const std::vector<MissingGlyph> missing = FindMissingGlyphs(tree);
        ASSERT_EQ(missing.size(), 1u) << Fonts(missing);
        EXPECT_EQ(missing[0].code, 0xE5u);
        EXPECT_EQ(missing[0].fonts, c.font);
        EXPECT_TRUE(TablesOfNoKnownFont(tree).empty());
    }
    // A font of another speaker lacking it is no fault.
    ContentTree tree = TalkFonts("comm.hushward.font");
    AddTable(&tree, "comm.hushward.dialogue", "CONVERSATION", "comm/talk.txt", "Ab\xc3\xa5\n");
    EXPECT_TRUE(FindMissingGlyphs(tree).empty()) << Fonts(FindMissingGlyphs(tree));
}

// A phrase table no talk is known to draw fails the check; the robot voice's
// table, whose texts are never drawn, is checked by no font.
TEST(GlyphCheck, APhraseTableOfNoKnownTalkFailsTheCheck)
{
    ContentTree tree = TalkFonts("");
    AddTable(&tree, "comm.stranger.dialogue", "CONVERSATION", "comm/stranger.txt", "Ab\n");
    AddTable(&tree, "comm.robot.dialogue", "CONVERSATION", "comm/robot.txt", "\xe2\x98\x83\n");
    EXPECT_EQ(TablesOfNoKnownFont(tree), std::vector<std::string>{"comm.stranger.dialogue"});
    EXPECT_TRUE(FindMissingGlyphs(tree).empty()) << Fonts(FindMissingGlyphs(tree));
}

// The fonts of the screens.
const char* const kEveryOtherFont[] = {"font.lander",    "font.tiny",         "font.tiny.bold",   "font.tiny.condensed",
                                       "font.kelvast",   "font.module",       "font.micro",       "font.micro.thin",
                                       "font.label",     "font.player",       "font.playmenu",    "font.button",
                                       "font.melee.title", "font.slab",       "credits.font.pt13", "credits.font.pt17",
                                       "credits.font.pt45"};

// The other tables, each by the fonts of the screens that draw it: a report
// by the lander's font, the setup menu's texts by the tiny font, a ship's
// texts by the fonts of its panels and lists; a letter another font lacks
// is no fault. A table nothing is known to draw fails the check.
TEST(GlyphCheck, EveryOtherTableIsCheckedByTheFontsThatDrawIt)
{
    const struct {
        const char* key;
        const char* path;
        const char* font;  // a font that draws it
        const char* other;  // a font that does not
    } cases[] = {
        {"text.ruins", "planets/reports/ruins.txt", "font.lander", "font.tiny"},
        {"text.setupmenu", "setupmenu/setupmenu.txt", "font.tiny", "font.lander"},
        {"ship.kessik.text", "ships/kessik/kessik.txt", "font.module", "font.lander"},
        {"text.kelvast", "text/kelvast.txt", "font.slab", "credits.font.pt13"},
        {"credits.credits", "credits/credits.txt", "credits.font.pt45", "font.tiny"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        for (bool lackedByItsFont : {true, false}) {
            ContentTree tree;
            for (const char* font : kEveryOtherFont)
                AddFont(&tree, font, std::string(font) == (lackedByItsFont ? c.font : c.other) ? kPlain : kWithRing);
            AddTable(&tree, c.key, "STRTAB", c.path, "#(L000)\nAb \xc3\xa5\n");
            const std::vector<MissingGlyph> missing = FindMissingGlyphs(tree);
            if (lackedByItsFont) {
                ASSERT_FALSE(missing.empty()) << "the font that draws it lacks the letter";
                EXPECT_NE(missing[0].fonts.find(c.font), std::string::npos) << Fonts(missing);
            } else {
                EXPECT_TRUE(missing.empty()) << Fonts(missing);
            }
            EXPECT_TRUE(TablesOfNoKnownFont(tree).empty());
        }
    }
    ContentTree tree;
    AddTable(&tree, "text.unheard", "STRTAB", "text/unheard.txt", "Ab\n");
    EXPECT_EQ(TablesOfNoKnownFont(tree), std::vector<std::string>{"text.unheard"});
}

}  // namespace

}  // namespace glyph_check_test
