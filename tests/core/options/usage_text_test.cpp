// The usage text: its length, its order and the lines quoted to users.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/options/usage_text.h"

namespace usage_text_test {

namespace {

TEST(UsageText, Has106LinesInOrderWithTheirDefaults)
{
    std::vector<std::string> lines = UsageLines();
    // An ASSERT, because the checks below index up to 105 and must not run on a shorter list.
    ASSERT_EQ(lines.size(), 106u);
    EXPECT_EQ(lines[0], "Options:");
    EXPECT_EQ(lines[29], "The following options can take either '3do' or 'pc' as an option:");
    // The newlines are part of the entry, so 106 counts entries and not the rows seen on screen.
    EXPECT_EQ(lines[36], "\nThe following options are Brimhold specific\n");
    // rfind with position 0 can only match at the start, so a result of 0 means the line begins
    // with this text.
    EXPECT_EQ(lines[37].rfind("  --temustahp", 0), 0u);
    EXPECT_EQ(lines[105].rfind("  --hyperspacecolor", 0), 0u);

    // These lines must match in full, defaults and spacing included, but may stand anywhere in the
    // list.
    for (const char* quoted : {
             "  -r, --res=WIDTHxHEIGHT (window size, 320x200 to 1920x1440; the picture is scaled to it) (default: "
             "640x480)",
             "  -f, --fullscreen=MODE (0: window, 1: exclusive fullscreen, 2: desktop fullscreen; default 2)",
             "  -c, --scale=MODE (bilinear, biadapt, biadv, triscan, hq or none (default) )",
             "  -M, --musicvol=VOLUME (0-100, default 100)",
             "  -l, --logfile=FILE (sends console output to logfile FILE)",
             "  --addon ADDON (using a specific addon; may be specified multiple times)",
             "  --sound=DRIVER (openal, mixsdl, none; default mixsdl)",
             "  --safe (start in safe mode)",
             "  --cscan     : coarse-scan display, pc=text, 3do=hieroglyphs (default: pc)",
             "  --controllertype : 0: Keyboard | 1: Xbox | 2: PlayStation 4 (default: 0)",
             "  --autobuttons : Shows controls on menus (default: on)",
             "  --landerhold : Lander cargo hold size, pc=64, 3do=50 (default: 3do)",
         }) {
        // Streams the missing line, since the loop would otherwise not show which one failed.
        EXPECT_NE(std::find(lines.begin(), lines.end(), quoted), lines.end()) << quoted;
    }
    // Only the beginning is fixed here; index 28 is the entry just before the '3do' or 'pc'
    // heading.
    EXPECT_EQ(lines[28].rfind("  --netdelay=FRAMES (number of frames to buffer/delay network input for", 0), 0u);
}

}  // namespace

}  // namespace usage_text_test
