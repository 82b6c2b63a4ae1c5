/*
 * Checks that selecting a settings item returns the item to show next, and that the two
 * multi-level settings share one flag byte without disturbing each other's bits.
 */
#include "game/menus/game_options_menu.h"

#include <gtest/gtest.h>

namespace game_options_menu_test {

namespace {

TEST(SettingsMenuTest, FourLevelSettingRisesThenSwitchesOffAfterFourSelects)
{
    uint8_t flags = 0x03;  // the five-level setting at 3 stays as it is
    const int items[] = {5, 6, 7, 4};
    int item = 4;
    for (int expected : items) {
        item = ApplySettingsSelect(item, &flags);
        EXPECT_EQ(item, expected);
    }
    // Back at item 4, the setting's upper three bits must be clear again.
    EXPECT_EQ(flags & 0xE0, 0);
    EXPECT_EQ(flags & 0x07, 3);
}

TEST(SettingsMenuTest, FiveLevelSettingWrapsFromFourToZero)
{
    struct Case {
        uint8_t before;
        int item;
        uint8_t after;
    } cases[] = {{0x00, 9, 0x01}, {0x03, 12, 0x04}, {0x04, 8, 0x00}, {0xE4, 8, 0xE0}};
    for (const Case& c : cases) {
        uint8_t flags = c.before;
        // The item is 8 plus the level in the low three bits: 0xE4 starts at item 12, wraps to 8
        // and keeps its upper bits.
        EXPECT_EQ(ApplySettingsSelect(8 + (c.before & 7), &flags), c.item) << int(c.before);
        EXPECT_EQ(flags, c.after) << int(c.before);
    }
}

TEST(SettingsMenuTest, TogglesSwapTheirItemPairAndOtherItemsStay)
{
    uint8_t flags = 0;
    EXPECT_EQ(ApplySettingsSelect(0, &flags), 1);
    EXPECT_EQ(ApplySettingsSelect(1, &flags), 0);
    EXPECT_EQ(ApplySettingsSelect(2, &flags), 3);
    EXPECT_EQ(ApplySettingsSelect(3, &flags), 2);
    EXPECT_EQ(ApplySettingsSelect(15, &flags), 15);
    // Toggles answer through the returned item alone.
    EXPECT_EQ(flags, 0);
}

}  // namespace

}  // namespace game_options_menu_test
