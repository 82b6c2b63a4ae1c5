// Entering orbit: the entry text's lines and the orbit music's choice.
#include <gtest/gtest.h>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/orbit/orbit_music.h"
#include "game/orbit/orbit_screen.h"
#include "game/state/kernel_globals.h"

namespace orbit_entry_test {

namespace {

TEST(OrbitEntry, TextSplitsIntoLinesWithTheirShifts)
{
    // The global is put back before the first assertion, so a failing ASSERT, which returns at
    // once, can't leave the changed factor to later tests.
    const int f = ResolutionFactor;
    ResolutionFactor = 1;
    // A leading |n| is taken off the text and becomes the line's shift, scaled by the factor: 4 <<
    // 1 = 8, -3 << 1 = -6. The doubled newline keeps an empty line of its own.
    const std::vector<OrbitEnterLine> lines = OrbitEnterLines("ENTERING ORBIT\n|4|Scanners ready\n\n|-3|x");
    ResolutionFactor = f;
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "ENTERING ORBIT");
    EXPECT_EQ(lines[0].dx, 0);
    EXPECT_EQ(lines[1].text, "Scanners ready");
    EXPECT_EQ(lines[1].dx, 8);  // shifted by the resolution
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[3].dx, -6);
    EXPECT_TRUE(OrbitEnterLines("").empty());  // no text: the plain picture
    EXPECT_TRUE(OrbitEnterLines(nullptr).empty());
}

TEST(OrbitEntry, MusicVariantFollowsTheWorldTypeAndTheMusicOptions)
{
    const struct {
        // Only the seed's low byte counts: 0x1FF gives 255 % 5 = 0, where the whole 511 would give
        // 1. A count of 0 yields variant 0 instead of dividing by zero.
        uint32_t seed;
        int count, variant;
    } cases[] = {{0, 5, 0}, {7, 5, 2}, {0x1FF, 5, 255 % 5}, {58, 6, 4}, {3, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(OrbitMusicVariant(c.seed, c.count), c.variant) << c.seed;

    const int32_t remix = g_optRemixMusic, three = g_opt3doMusic, della = g_optDellaMusic;
    const bool pack = g_remixPackLoaded;
    g_remixPackLoaded = false;
    g_optRemixMusic = g_opt3doMusic = g_optDellaMusic = 0;
    EXPECT_EQ(SelectOrbitMusic(7), 0);  // plain music: the call says 0
    g_opt3doMusic = 1;
    EXPECT_EQ(SelectOrbitMusic(7), 2);
    g_remixPackLoaded = true;  // six variants with the extra pack
    // 11 % 6 = 5, a variant that five could not reach (11 % 5 = 1).
    EXPECT_EQ(SelectOrbitMusic(11), 5);
    ReleaseOrbitMusic();
    EXPECT_EQ(OrbitMusic(), nullptr);
    g_optRemixMusic = remix, g_opt3doMusic = three, g_optDellaMusic = della;
    g_remixPackLoaded = pack;
}

}  // namespace

}  // namespace orbit_entry_test
