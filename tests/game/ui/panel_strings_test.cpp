// The default content writes every game string the flagship panel, the
// flight menu and the key legend show: none of them is a numbered
// placeholder.
#include <gtest/gtest.h>

#include <string>

#include "core/resources/string_table_resources.h"
#include "core/text/string_table.h"
#include "game/battle/battle_harness.h"

namespace {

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

}  // namespace
