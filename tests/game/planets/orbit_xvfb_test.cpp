// Orbit as a player meets it, on an X server of the test's own: a new game
// starts in the home system; the flagship flies up towards the sun and, once
// the view has closed in on the inner planets, turns one step right into
// Mercury's inner system and on into orbit. The sphere turns; the scan of all three kinds sweeps the map and
// shows the nodes; the landing cursor runs off the map's left edge and comes
// back on its right; leaving orbit returns to flight. The program's own
// screenshot key records the moments (copied into the build directory as
// orbit_xvfb_*.png). Slow by nature: the logo, the menu, the flight and
// three scans.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using fakes::DifferingPixels;
using fakes::Region;

// In the 320 x 240 screen: the space window is x 6..248, y 9..235; the
// surface map fills its bottom 67 rows, the sphere turns round (127, 86).
constexpr Region kSphere{0.31, 0.23, 0.49, 0.49};
constexpr Region kMap{0.02, 0.71, 0.77, 0.98};
constexpr Region kMapLeftHalf{0.02, 0.71, 0.39, 0.98};
constexpr Region kMapRightThird{0.55, 0.71, 0.77, 0.98};

class OrbitWalk {
public:
    OrbitWalk(const std::string& display, const std::string& window, fakes::XProgram& program)
        : display_(display), window_(window), program_(program)
    {
    }

    void Key(const std::string& key) { fakes::RunXdotool(display_, "key --window " + window_ + " " + key); }
    void Hold(const std::string& key, std::chrono::milliseconds time)
    {
        fakes::RunXdotool(display_, "keydown --window " + window_ + " " + key);
        std::this_thread::sleep_for(time);
        fakes::RunXdotool(display_, "keyup --window " + window_ + " " + key);
    }

    // Takes a screenshot with the program's key and reads it once whole.
    SDL_Surface* Shot(const char* name)
    {
        return fakes::KeepScreenshot(program_, std::string("orbit_xvfb_") + name + ".png");
    }

private:
    std::string display_, window_;
    fakes::XProgram& program_;
};

TEST(OrbitOnXvfb, FlightIntoAWorldOrbitsScansItAndLeaves)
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
    OrbitWalk walk(display.name(), window, program);

    // New Game, the normal difficulty; from the flagship menu to flight,
    // straight up from the entry point at the window's bottom towards the
    // sun. Mercury is the first world right of that line once the view shows
    // the inner planets: one facing to the right there leads into it
    // (XProgram::flyIntoFirstPlanetOrbit).
    walk.Key("Return");
    std::this_thread::sleep_for(3s);
    walk.Key("Return");
    const bool entered = program.flyIntoFirstPlanetOrbit();
    EXPECT_GT(program.count("Viewing the system at radius 1024."), 0)
        << "the view did not close in on the inner planets";
    EXPECT_GT(program.count("Entering the inner system of planet 1."), 0) << "the flagship missed Mercury";
    if (!entered)
        SDL_FreeSurface(walk.Shot("not_in_orbit"));
    ASSERT_TRUE(entered) << program.log();
    std::this_thread::sleep_for(4s);  // the zoom into orbit

    // The sphere turns; the map stands still.
    SDL_Surface* first = walk.Shot("turning_1");
    ASSERT_NE(first, nullptr) << program.log();
    std::this_thread::sleep_for(2s);
    SDL_Surface* second = walk.Shot("turning_2");
    ASSERT_NE(second, nullptr) << program.log();
    EXPECT_GT(DifferingPixels(first, second, kSphere), 50) << "the world does not turn";
    EXPECT_EQ(DifferingPixels(first, second, kMap), 0) << "the map moved without a scan";

    // Scan, then all three scans: the nodes appear on the map.
    walk.Key("Return");
    std::this_thread::sleep_for(1500ms);
    walk.Key("Return");
    std::this_thread::sleep_for(1500ms);
    SDL_Surface* sweeping = walk.Shot("sweep");
    std::this_thread::sleep_for(14s);
    SDL_Surface* scanned = walk.Shot("scanned");
    ASSERT_NE(scanned, nullptr) << program.log();
    EXPECT_GT(DifferingPixels(first, sweeping, kMap), 500) << "no sweep over the map";
    EXPECT_GT(DifferingPixels(first, scanned, kMap), 20) << "no nodes on the map after the scans";

    // The selection is on the lander now: the landing cursor starts in the
    // map's middle and, held left, runs off its left edge onto its right.
    walk.Key("Return");
    std::this_thread::sleep_for(1500ms);
    SDL_Surface* cursor = walk.Shot("cursor_middle");
    ASSERT_NE(cursor, nullptr);
    EXPECT_GT(DifferingPixels(scanned, cursor, kMapLeftHalf), 0) << "no cursor in the map's middle";
    walk.Hold("Left", 4500ms);
    std::this_thread::sleep_for(500ms);
    SDL_Surface* wrapped = walk.Shot("cursor_wrapped");
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(DifferingPixels(scanned, wrapped, kMapRightThird), 0) << "the cursor did not wrap to the right";
    EXPECT_EQ(DifferingPixels(scanned, cursor, kMapRightThird), 0) << "the cursor did not start in the middle";

    // Cancel the landing, leave the scan, leave orbit: back in flight.
    walk.Key("Escape");
    std::this_thread::sleep_for(1s);
    walk.Key("Escape");
    std::this_thread::sleep_for(2s);
    walk.Key("Up");
    std::this_thread::sleep_for(500ms);
    walk.Key("Return");
    EXPECT_TRUE(fakes::WaitFor(20s, [&] { return program.count("Leaving orbit.") > 0; })) << program.log();

    for (SDL_Surface* s : {first, second, sweeping, scanned, cursor, wrapped})
        if (s)
            SDL_FreeSurface(s);
}

}  // namespace
