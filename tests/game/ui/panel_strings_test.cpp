// The default content writes every game string the flagship panel, the
// flight menu and the key legend show: none of them is a numbered
// placeholder; nor is any item text or help line of the panel's menus, in
// either layout, nor a text of the title box, the statistics band or the
// orbit's caption.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <string>
#include <tuple>
#include <utility>

#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_title_box.h"
#include "game/ui/panel_draw.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/text/font.h"
#include "game/battle/battle_harness.h"

namespace panel_strings_test {

namespace {

bool IsPlaceholder(const std::string& text) { return text.empty() || text.rfind("kelvast ", 0) == 0; }

TEST(PanelStrings, TheFlightPanelAndItsMenuShowWordsNotNumbers)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    ASSERT_NE(first, nullptr);
    struct Range {
        int from, to;
        const char* what;
    } ranges[] = {
        {448, 459, "month names of the date"},
        {510, 519, "alert, aftermath and location lines"},
        {528, 528, "prefix of the ship's name"},
        {585, 590, "units, panel labels and heading"},
        {592, 604, "key legend, cargo lines, rounded labels"},
        {640, 645, "flight menu items"},
        {774, 779, "help lines of the flight menu"},
    };
    for (const Range& r : ranges)
        for (int n = r.from; n <= r.to; ++n) {
            const std::string text = StrEntry_text(StrEntry_atIndex(first, n));
            EXPECT_FALSE(text.empty()) << n << " (" << r.what << ")";
            EXPECT_EQ(text.find("kelvast"), std::string::npos) << n << " (" << r.what << "): " << text;
        }
    // The flight menu's items, in the order of the menu.
    const char* const items[] = {"Starmap", "Devices", "Cargo", "Roster", "Game Menu", "Navigate"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(first, 640 + i)), items[i]) << "item " << i + 1;
    StringTable_destroy(table);
}

// Every text the menus of the status panel ask for, through the menus' own
// look-ups: the item texts of the text layout (items 0-58; 21 and 25 carry
// their prices) and the help lines (items 0-43).
TEST(PanelStrings, EveryMenuItemAndHelpLineIsWritten)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* const saved = GameStrings;
    GameStrings = StringTable_firstEntry(table);
    for (int item = 0; item <= 58; ++item) {
        char text[256] = "";
        MenuItemText(text, sizeof text, item);
        // Items 35 and 37 are settings lines, which have no text layout:
        // their numbers hold the setup menu's notice and page line.
        if (item != 35 && item != 37) {
            EXPECT_FALSE(IsPlaceholder(text)) << "item " << item << ": " << text;
            EXPECT_EQ(std::string(text).find('\n'), std::string::npos) << "item " << item;
        }
    }
    for (int item = 0; item <= 43; ++item) {
        const char* help = MenuHelpText(item);
        ASSERT_NE(help, nullptr) << "item " << item;
        EXPECT_FALSE(IsPlaceholder(help)) << "item " << item << ": " << help;
    }
    const auto prices = std::make_pair(GlobData.fuelCost, GlobData.crewCost);
    GlobData.fuelCost = 20;
    GlobData.crewCost = 3;
    char fuel[256], crew[256];
    MenuItemText(fuel, sizeof fuel, 21);
    MenuItemText(crew, sizeof crew, 25);
    EXPECT_STREQ(fuel, "Fuel(20)");
    EXPECT_STREQ(crew, "Crew(3)");
    std::tie(GlobData.fuelCost, GlobData.crewCost) = prices;
    GameStrings = saved;
    StringTable_destroy(table);
}

// The other screens' texts by number: the title box's autopilot label and
// seed line, the statistics band, the orbit's caption, the quendel world's
// title, and every other single number a screen names.
TEST(PanelStrings, TheTitleBoxTheBandAndTheOrbitShowWordsNotNumbers)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    struct Range {
        int from, to;
        const char* what;
    } const ranges[] = {
        {132, 132, "unknown portal"},
        {148, 148, "the quendel world's title"},
        {437, 447, "location words"},
        {460, 461, "dialogue lines"},
        {468, 479, "starbase"},
        {510, 530, "alert, aftermath, autopilot label, orbit caption, names"},
        {533, 533, "the new game's names"},
        {564, 567, "seed types"},
        {580, 582, "quit box"},
        {584, 590, "pause, units"},
        {592, 604, "key legend, cargo lines"},
        {607, 619, "statistics band"},
        {694, 712, "setting line, difficulties, main menu"},
    };
    for (const Range& r : ranges)
        for (int n = r.from; n <= r.to; ++n) {
            const std::string text = StrEntry_text(StrEntry_atIndex(first, n));
            EXPECT_FALSE(IsPlaceholder(text)) << n << " (" << r.what << "): " << text;
        }
    // The autopilot's label reads "Autopilot to Sol - 12.3".
    EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(first, 521)), "Autopilot");
    EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(first, 524)), "to");
    StringTable_destroy(table);
}

// The save and load screens name a game's difficulty in the title box with
// the words the new-game chooser showed for it.
TEST(PanelStrings, TheSummaryNamesTheDifficultyTheGameWasStartedWith)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* const saved = GameStrings;
    GameStrings = StringTable_firstEntry(table);
    struct Case {
        uint8_t difficulty, extended, nomad;
        const char* title;
    } const cases[] = {
        {0, 0, 0, "Game: NORMAL"},
        {1, 0, 0, "Game: EASY"},
        {2, 0, 0, "Game: HARD"},
        {0, 1, 2, "Game: NORMAL Extended Nomad+"},
        {2, 0, 1, "Game: HARD Nomad-"},
    };
    for (const Case& c : cases) {
        DurUruru summary{};
        summary.difficulty = c.difficulty;
        summary.extended = c.extended;
        summary.nomad = c.nomad;
        char title[100] = "";
        FormatSummarySetting(title, sizeof title, &summary);
        EXPECT_STREQ(title, c.title) << "difficulty " << int(c.difficulty);
    }
    GameStrings = saved;
    StringTable_destroy(table);
}

// Every game string the code asks for by a plain number (GameString(605),
// Str(694), GameString(p == 0 ? 718 : 719)) is written in the generated
// table: no screen shows a numbered placeholder.
TEST(PanelStrings, EveryNumberedGameStringTheCodeReadsIsWritten)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* first = StringTable_firstEntry(table);
    const int count = static_cast<int>(StrEntry_tableCount(first));
    namespace fs = std::filesystem;
    const fs::path src = fs::path(VRN_TEST_DATA_DIR) / ".." / ".." / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    // The call and its argument, up to the first closing parenthesis.
    const std::regex call(R"(\b(GameString|Str)\(([^()]*)\))");
    const std::regex number(R"(\b(\d{2,4})\b(\s*\+)?)");
    std::map<int, std::string> wanted;  // number -> where it is read
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpp")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = text.str();
        // Files whose Str() is not the game-string look-up do not count.
        const bool gameStr = code.find("GameString(n)") != std::string::npos;
        for (std::sregex_iterator m(code.begin(), code.end(), call), end; m != end; ++m) {
            if ((*m)[1] == "Str" && !gameStr)
                continue;
            const std::string arg = (*m)[2];
            for (std::sregex_iterator n(arg.begin(), arg.end(), number); n != end; ++n) {
                if ((*n)[2].matched)
                    continue;  // a base with an offset added
                wanted.emplace(std::stoi((*n)[1]), entry.path().filename().string());
            }
        }
    }
    ASSERT_GT(wanted.size(), 50u);
    EXPECT_TRUE(wanted.count(605) && wanted.count(606)) << "the lander panel's labels";
    for (const auto& [n, where] : wanted) {
        ASSERT_LT(n, count) << where;
        const std::string text = StrEntry_text(StrEntry_atIndex(first, n));
        EXPECT_FALSE(IsPlaceholder(text)) << "game string " << n << " read in " << where << ": " << text;
    }
    StringTable_destroy(table);
}

// The fixed labels the panel lays out fit their boxes at 1x: the lines of
// the menus in the text layout (the list box is 58 units wide; its text
// starts 3 units in and must end a unit before the far edge, 54 units), the
// settings menu's lines in every state, and the status strip's prompt while
// a name is typed (60 units, centred).
TEST(PanelStrings, MenuLinesAndTheNamePromptFitTheirBoxes)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* const saved = GameStrings;
    GameStrings = StringTable_firstEntry(table);
    Font* kelvast = static_cast<Font*>(LoadGfxResource("font.kelvast"));
    Font* tiny = static_cast<Font*>(LoadGfxResource("font.tiny"));
    Font* tinyBold = static_cast<Font*>(LoadGfxResource("font.tiny.bold"));
    ASSERT_NE(kelvast, nullptr);
    ASSERT_NE(tiny, nullptr);
    ASSERT_NE(tinyBold, nullptr);
    const int line = 54;
    for (int item = 0; item <= 58; ++item) {
        if (item >= 28 && item <= 43)
            continue;  // the settings menu has lines of its own
        if (item == 21 || item == 25)
            continue;  // the outfit and shipyard menus keep their pictures
        char text[256];
        MenuItemText(text, sizeof text, item);
        EXPECT_LE(TextWidth(kelvast, text), line) << "item " << item << ": " << text;
    }
    for (int flags : {0x00, 0x18, 0x20 | 0x40, 0x20 | 0xC0, 0x01, 0x02, 0x03, 0x04}) {
        for (int l = 0; l <= 6; ++l) {
            char text[256];
            SettingsLineText(text, sizeof text, l, uint8_t(flags));
            EXPECT_FALSE(IsPlaceholder(text)) << "settings line " << l;
            EXPECT_LE(TextWidth(kelvast, text), line) << "settings line " << l << ": " << text;
        }
    }
    // The naming lines say whose name is asked.
    char captain[64], ship[64];
    SettingsLineText(captain, sizeof captain, 4, 0);
    SettingsLineText(ship, sizeof ship, 5, 0);
    EXPECT_STRNE(captain, ship);
    for (int n : {527, 534}) {
        const char* prompt = GameString(n);
        ASSERT_NE(prompt, nullptr);
        EXPECT_LE(TextWidth(tiny, prompt), 58) << n << ": " << prompt;
        // The bold strip draws blanks as tabs (narrow spaces).
        std::string tabbed = prompt;
        for (char& c : tabbed)
            c = c == ' ' ? '\t' : c;
        EXPECT_LE(TextWidth(tinyBold, tabbed.c_str()), 58) << n << ": " << prompt;
    }
    // A new game names the ship and its captain differently.
    EXPECT_STRNE(GameString(530), GameString(533));
    // The panel's names are drawn in boxes 7 units high on a baseline 6
    // units down: the font may not rise above the box.
    EXPECT_LE(kelvast->maxHeight, 8);
    // The FUEL and CREW labels stand on black strips 26 units wide and 5
    // high, under the bar marker: capitals of 5 pixels (a face 6 high with
    // its descent), no wider than the strip.
    EXPECT_LE(tiny->maxHeight, 6);
    EXPECT_LE(tinyBold->maxHeight, 6);
    for (int n : {588, 589, 602, 603}) {
        EXPECT_LE(TextWidth(tiny, GameString(n)), 26) << n << ": " << GameString(n);
        EXPECT_LE(TextWidth(tinyBold, GameString(n)), 26) << n << ": " << GameString(n);
    }
    // The lander picture's labels: over the lander from 9 units in, and
    // under its cargo gauge up to 7 units before the right edge, of 56.
    EXPECT_LE(TextWidth(tiny, GameString(605)), 56 - 9 - 7) << GameString(605);
    EXPECT_LE(TextWidth(tiny, GameString(606)), 56 - 9 - 7) << GameString(606);
    DeleteFont(kelvast);
    DeleteFont(tiny);
    DeleteFont(tinyBold);
    GameStrings = saved;
    StringTable_destroy(table);
}

// In the picture layout the current item's help line is drawn centred under
// its picture on a strip 60 units wide: every help line fits on it, or the
// panel's edges cut its words off.
TEST(PanelStrings, HelpLinesFitUnderTheMenuPicture)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    StringTable* table = LoadStringTableResource("text.kelvast");
    ASSERT_NE(table, nullptr);
    StringEntry* const saved = GameStrings;
    GameStrings = StringTable_firstEntry(table);
    Font* font = static_cast<Font*>(LoadGfxResource("font.playmenu"));
    ASSERT_NE(font, nullptr);
    for (int item = 0; item <= 43; ++item) {
        const char* help = MenuHelpText(item);
        ASSERT_NE(help, nullptr) << "item " << item;
        EXPECT_LE(TextWidth(font, help), 60) << "item " << item << ": " << help;
    }
    DeleteFont(font);
    GameStrings = saved;
    StringTable_destroy(table);
}

// The bold panel lettering writes the blanks between words as tabs (the
// status strip's name prompt, the captains' names in the picture layout):
// a tab leaves a gap, or "Type a name" reads "Typeaname".
TEST(PanelStrings, TabsLeaveAGapBetweenWordsInTheBoldLettering)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    for (const char* key : {"font.tiny.bold", "font.tiny", "font.kelvast"}) {
        Font* font = static_cast<Font*>(LoadGfxResource(key));
        ASSERT_NE(font, nullptr) << key;
        EXPECT_GT(TextWidth(font, "Type\ta\tname"), TextWidth(font, "Typeaname")) << key;
        EXPECT_LE(TextWidth(font, "Type\ta\tname"), TextWidth(font, "Type a name")) << key;
        DeleteFont(font);
    }
}

}  // namespace

}  // namespace panel_strings_test
