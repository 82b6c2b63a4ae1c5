// The Sol system as a player meets it, on an X server of the test's own: a
// new game starts there with the sun at the centre of the space window and
// the flagship at its bottom; navigating from the flagship menu and holding
// the thrust key flies the flagship up into the system (the view changes
// and zooms), and turning around and flying out through the bottom of the
// widest view leaves for hyperspace. The program's screenshots are copied
// into the build directory as solar_system_xvfb_{start,flown,left}.png.
// A second walk sets the autopilot from the star map to Ulmo, the star
// nearest Sol: its system appears, other than Sol; flown out of and back
// into, it appears the same (solar_system_xvfb_ulmo_{1,2}.png).
// Slow by nature: the logo, the menu and some twenty seconds of flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using fakes::CountPixels;
using fakes::DifferingMaskPixels;
using fakes::DifferingPixels;
using fakes::Region;

// The sun's yellow core and glow; the flagship's pale hull.
bool SunColour(int r, int g, int b) { return r > 200 && g > 160 && b < 150; }
bool ShipColour(int r, int g, int b) { return r > 150 && g > 160 && b > 200; }

TEST(SolarSystemOnXvfb, NewGameFliesThroughSolAndOutToHyperspace)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(fakes::WaitFor(120s, [&] { return program.count("Entering the main menu.") > 0; })) << program.log();
    std::this_thread::sleep_for(1500ms);
    std::string window;
    fakes::RunXdotool(display.name(), "search --onlyvisible --name .", &window);
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());
    auto key = [&](const std::string& k) { fakes::RunXdotool(display.name(), "key --window " + window + " " + k); };
    auto hold = [&](const std::string& k, std::chrono::milliseconds t) {
        fakes::RunXdotool(display.name(), "keydown --window " + window + " " + k);
        std::this_thread::sleep_for(t);
        fakes::RunXdotool(display.name(), "keyup --window " + window + " " + k);
    };

    key("Return");  // New Game
    std::this_thread::sleep_for(3s);
    key("Return");  // the normal difficulty
    ASSERT_TRUE(fakes::WaitFor(60s, [&] { return program.count("solarsys/flagship.ani") > 0; })) << program.log();
    std::this_thread::sleep_for(3s);
    SDL_Surface* start = fakes::KeepScreenshot(program, "solar_system_xvfb_start.png");
    ASSERT_NE(start, nullptr) << program.log();
    const Region sun{0.36, 0.45, 0.44, 0.57};       // the centre of the space window
    const Region bottom{0.34, 0.90, 0.46, 0.99};    // the flagship's entry point
    const Region space{0.02, 0.04, 0.78, 0.98};
    // The home system's inner planets orbit within a few pixels of the sun
    // at this scale and cover most of its disc; of the new game's fixed
    // layout, the top of the disc stays clear of them and shows mostly sun.
    const Region sunTop{0.3938, 0.4959, 0.4032, 0.5042};  // 6 x 4 pixels of 640 x 480
    EXPECT_GE(CountPixels(start, sunTop, SunColour), 12) << "no sun at the window's centre";
    EXPECT_GT(CountPixels(start, bottom, ShipColour), 5) << "no flagship at the window's bottom";

    // The new game asks for the captain's and the flagship's names: the
    // offered ones are taken.
    key("Return");
    std::this_thread::sleep_for(1s);
    key("Return");
    std::this_thread::sleep_for(1s);
    key("Up");  // the flagship menu: navigate
    std::this_thread::sleep_for(500ms);
    key("Return");
    std::this_thread::sleep_for(1s);
    hold("Up", 6s);
    SDL_Surface* flown = fakes::KeepScreenshot(program, "solar_system_xvfb_flown.png");
    ASSERT_NE(flown, nullptr) << program.log();
    EXPECT_LT(CountPixels(flown, bottom, ShipColour), 5) << "the flagship is still where it entered";
    EXPECT_GT(DifferingPixels(start, flown, space), 40) << "the view did not change";
    EXPECT_GT(CountPixels(flown, Region{0.30, 0.55, 0.50, 0.90}, ShipColour), 5) << "the flagship did not fly up";
    EXPECT_EQ(program.count("flagship/hyperspace.ani"), 0) << "left too early";

    // Turn around and fly out of the system.
    hold("Left", 4s);
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Up");
    const bool left = fakes::WaitFor(90s, [&] { return program.count("flagship/hyperspace.ani") > 0; });
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Up");
    ASSERT_TRUE(left) << program.log();
    std::this_thread::sleep_for(3s);
    SDL_Surface* out = fakes::KeepScreenshot(program, "solar_system_xvfb_left.png");
    ASSERT_NE(out, nullptr) << program.log();
    EXPECT_LT(CountPixels(out, sun, SunColour), 20) << "the sun is still shown in hyperspace";
    SDL_FreeSurface(start);
    SDL_FreeSurface(flown);
    SDL_FreeSurface(out);
}

TEST(SolarSystemOnXvfb, AutopilotToAnotherSystemThatLooksTheSameOnTheSecondVisit)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    // No hyperspace encounter stops the flights, and the new game's little
    // fuel lasts for both.
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro", "--nohqencounters", "--infinitefuel"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 120s)) << program.log();
    std::this_thread::sleep_for(1500ms);
    program.keys({"Return"});  // New Game
    std::this_thread::sleep_for(3s);
    program.keys({"Return"});  // the normal difficulty
    ASSERT_TRUE(program.waitForLog("Entering the system of Sol.", 60s)) << program.log();
    ASSERT_TRUE(program.waitForLog("solarsys/flagship.ani", 60s)) << program.log();
    std::this_thread::sleep_for(3s);
    const std::string window = program.window();
    ASSERT_FALSE(window.empty());
    SDL_Surface* sol = fakes::KeepScreenshot(program, "solar_system_xvfb_sol.png");
    ASSERT_NE(sol, nullptr) << program.log();
    // The offered names, the flagship menu's navigation, then out through
    // the bottom of the widest view.
    program.keys({"Return"});
    std::this_thread::sleep_for(1s);
    program.keys({"Return"});
    std::this_thread::sleep_for(1s);
    program.keys({"Up"});
    std::this_thread::sleep_for(500ms);
    program.keys({"Return"});
    std::this_thread::sleep_for(1s);
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Left");
    std::this_thread::sleep_for(4s);
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Left");
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Up");
    const bool outOfSol = program.waitForLog("Leaving the system for hyperspace.", 60s);
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Up");
    ASSERT_TRUE(outOfSol) << program.log();

    // Hyperspace menu, star map, search "ulmo", make it the destination and
    // leave the map: the autopilot flies into its system. A key of the
    // search can come too late on a loaded machine: the whole step is tried
    // again while no autopilot flight began.
    auto autopilotToUlmo = [&](int visit) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            std::this_thread::sleep_for(3s);  // the flagship's arrival in hyperspace
            program.keys({"Return"});
            std::this_thread::sleep_for(1500ms);
            program.keys({"Return"});
            std::this_thread::sleep_for(3s);
            program.keys({"slash"});
            std::this_thread::sleep_for(1s);
            // A backspace first: on an empty search it changes nothing, and
            // it is the key lost should the search open late.
            program.keys({"BackSpace", "u", "l", "m", "o"});
            std::this_thread::sleep_for(1s);
            program.keys({"Return"});
            std::this_thread::sleep_for(1s);
            program.keys({"Return"});
            std::this_thread::sleep_for(1s);
            program.keys({"Escape"});
            if (program.waitForLog("Entering the system of Ulmo.", 60s, visit))
                return true;
            const std::string name = "solar_system_xvfb_ulmo_missed_" + std::to_string(visit) + ".png";
            SDL_FreeSurface(fakes::KeepScreenshot(program, name.c_str()));
            program.keys({"Escape", "Escape"});
        }
        return false;
    };
    ASSERT_TRUE(autopilotToUlmo(1)) << program.log();
    // The arrival in the widest view: wait until the view has settled.
    std::this_thread::sleep_for(4s);
    SDL_Surface* first = fakes::KeepScreenshot(program, "solar_system_xvfb_ulmo_1.png");
    ASSERT_NE(first, nullptr) << program.log();

    // Turn around and fly out again, then back in with the autopilot.
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Left");
    std::this_thread::sleep_for(4s);
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Left");
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Up");
    const bool left = program.waitForLog("Leaving the system for hyperspace.", 90s, 2);
    // On in hyperspace, clear of the star: one that the flagship has not
    // left takes it in no more.
    std::this_thread::sleep_for(4s);
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Up");
    ASSERT_TRUE(left) << program.log();
    ASSERT_TRUE(autopilotToUlmo(2)) << program.log();
    std::this_thread::sleep_for(4s);
    SDL_Surface* second = fakes::KeepScreenshot(program, "solar_system_xvfb_ulmo_2.png");
    ASSERT_NE(second, nullptr) << program.log();

    // Ulmo's system is drawn (its sun and the orbits of its worlds) and is
    // not Sol's; the second visit shows it as the first did (its worlds
    // stand still without the orbiting-planets option, the flagship enters
    // where it entered before).
    const Region space{0.02, 0.04, 0.78, 0.98};
    const Region centre{0.30, 0.40, 0.50, 0.62};
    auto orbitBlue = [](int r, int g, int b) { return r == 0 && g == 0 && b > 90 && b < 140; };
    EXPECT_GT(CountPixels(first, centre, SunColour), 10) << "no sun in Ulmo's system";
    EXPECT_GT(CountPixels(first, space, orbitBlue), 500) << "no orbits in Ulmo's system";
    EXPECT_GT(DifferingPixels(sol, first, space), 5000) << "Ulmo's system looks like Sol's";
    // A group of the system's ships may fly into view on one visit and not
    // the other (its course and its coming are the game's chance): what must
    // stay is the system itself, its sun where it was and the orbits of its
    // worlds, less what a ship's icon may hide of them.
    const int orbits = CountPixels(first, space, orbitBlue);
    EXPECT_LT(DifferingMaskPixels(first, second, space, orbitBlue), std::max(300, orbits / 8))
        << "Ulmo's orbits changed between the visits";
    EXPECT_LT(DifferingMaskPixels(first, second, centre, SunColour), 10) << "Ulmo's sun moved between the visits";
    SDL_FreeSurface(sol);
    SDL_FreeSurface(first);
    SDL_FreeSurface(second);
}

}  // namespace
