// The fuel text and the bevel-box corner colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/options/option_globals.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_utils.h"

namespace game_utils_test {

namespace {

struct FuelCase {
    uint32_t fuel;
    int whole;
    int infinite;
    const char* text;
};

TEST(FormatFuelText, Forms)
{
    const FuelCase cases[] = {
        {1050, 0, 0, "10"},
        {1050, 1, 0, "10.50"},
        {99999, 1, 0, "999.99"},
        {100000, 1, 0, "1000.0"},
        {99999999, 0, 0, "999999"},
        {4294967295u, 0, 0, "42949672"},
        {99999999, 1, 0, "1000000.0"},  // wider than seven bytes
        {5, 0, 1, "\xE2\x88\x9E"},
    };
    const int savedWhole = g_optWholeFuel, savedInfinite = g_optInfiniteFuel;
    for (const FuelCase& c : cases) {
        g_optWholeFuel = c.whole;
        g_optInfiniteFuel = c.infinite;
        EXPECT_STREQ(FormatFuelText(c.fuel), c.text) << c.fuel << " whole " << c.whole;
    }
    g_optWholeFuel = savedWhole;
    g_optInfiniteFuel = savedInfinite;
}

Color Grey(uint8_t g, uint8_t a = 255) { return Color{g, g, g, a}; }

TEST(BevelCornerColor, DerivedFromTwoGreysOnlyForTheMarker)
{
    struct Case {
        Color light, dark, corner, expected;
    };
    const Case cases[] = {
        {Grey(0x84), Grey(0x42), BEVEL_CORNER_MARKER, Grey(0x63)},  // difference equals dark: mean
        {Grey(0x84), Grey(0x42), Grey(7), Grey(7)},                   // a real colour stays
        {Grey(0x73), Grey(0x31), BEVEL_CORNER_MARKER, Grey(0x42)},   // difference
        {Grey(0x50), Grey(0x50), BEVEL_CORNER_MARKER, Grey(0x50)},   // equal: the light colour
        {Color{1, 2, 3, 255}, Grey(0x10), BEVEL_CORNER_MARKER, BEVEL_CORNER_MARKER},
    };
    for (const Case& c : cases) {
        const Color got = BevelCornerColor(c.light, c.dark, c.corner);
        EXPECT_EQ(ColorToWord(got), ColorToWord(c.expected)) << int(c.light.r) << "/" << int(c.dark.r);
    }
    // 0x84 and 0x42: difference 0x42 equals the dark level, so the mean 0x63.
    EXPECT_EQ(ColorToWord(BevelCornerColor(Grey(0x84), Grey(0x42), BEVEL_CORNER_MARKER)), ColorToWord(Grey(0x63)));
}

}  // namespace

}  // namespace game_utils_test
