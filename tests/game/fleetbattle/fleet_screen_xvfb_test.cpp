// The fleet battle screen as a person meets it: the program on an X server
// of the test's own (Xvfb), started straight into the fleet battle mode.
// Keys typed on the keyboard rename team 0 (the name cut at 30
// characters), the ship information box shows while the fleets are edited,
// and quitting the mode writes the new name into "melee.cfg".
// Slow by nature (the program's start takes some seconds).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace fleet_screen_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Pixels of a colour in a rectangle given in logical 320x240 pixels.
int CountColour(SDL_Surface* s, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    const double scale = s->w / 320.0;
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const int px = static_cast<int>(x * scale + scale / 2), py = static_cast<int>(y * scale + scale / 2);
            const auto* p = static_cast<const uint8_t*>(s->pixels) + py * s->pitch + px * s->format->BytesPerPixel;
            uint8_t pr, pg, pb;
            SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &pr, &pg, &pb);
            n += pr == r && pg == g && pb == b;
        }
    return n;
}

TEST(FleetScreenOnX11, TypedTeamNameIsShownCutAndKeptInTheSettings)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--melee"});
    ASSERT_TRUE(program.started());
    if (!fakes::WaitFor(90s, [&] { return program.log().find("graphics/meleemenu.ani") != std::string::npos; }))
        FAIL() << "no fleet battle screen:\n" << program.logTail();
    ASSERT_TRUE(program.waitPolls(8)) << program.why();

    // Into the fleets (team 0's first cell): the ship box shows the ship's
    // status block, its crew bar in green.
    program.xdotool("mousemove 100 100");
    program.keys({"Escape"});
    SDL_Surface* editing = program.screenshot();
    ASSERT_NE(editing, nullptr) << program.logTail();
    EXPECT_GT(CountColour(editing, 256, 80, 56, 56, 0x00, 0xA5, 0x00), 20) << "no ship information box";
    SDL_FreeSurface(editing);

    // Down to team 0's name; select edits it; typed text is appended.
    program.keys({"Down", "Down", "Return"});
    program.xdotool("type --delay 60 \" with a long long tail\"");
    program.waitPolls(8);
    SDL_Surface* typing = program.screenshot();
    ASSERT_NE(typing, nullptr);
    EXPECT_GT(CountColour(typing, 4, 92, 196, 12, 0xA5, 0x00, 0xA5), 200) << "the name field is not in edit mode";
    SDL_FreeSurface(typing);
    program.keys({"Return"});

    // Back to the list and down to quit: the mode writes its settings.
    program.keys({"Right", "Down", "Down", "Down", "Down", "Return"});
    const std::string cfg = fs::path(program.config()) / "melee.cfg";
    ASSERT_TRUE(fakes::WaitFor(20s, [&] { return fakes::ReadWholeFile(cfg).size() == 140; })) << program.logTail();
    const std::string bytes = fakes::ReadWholeFile(cfg);
    const std::string name = bytes.substr(1 + 14, 55).c_str();
    EXPECT_EQ(name, "Balanced Team 1 with a long lo");
}

}  // namespace

}  // namespace fleet_screen_xvfb_test
