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

namespace orbit_xvfb_test {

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

// Takes a screenshot with the program's key and reads it once whole.
SDL_Surface* Shot(fakes::XProgram& program, const char* name)
{
    return fakes::KeepScreenshot(program, std::string("orbit_xvfb_") + name + ".png");
}

// Shots of the screen, one after another, until `done` holds for one
// (then that one, else the last), up to `tries` shots; the caller frees it.
template <typename Pred>
SDL_Surface* ShotUntil(fakes::XProgram& program, const char* name, int tries, Pred done)
{
    SDL_Surface* s = nullptr;
    for (int i = 0; i < tries; ++i) {
        if (s)
            SDL_FreeSurface(s);
        s = Shot(program, name);
        if (s && done(s))
            break;
    }
    return s;
}

TEST(OrbitOnXvfb, FlightIntoAWorldOrbitsScansItAndLeaves)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 120s)) << program.logTail();

    // New Game, the normal difficulty; from the flagship menu to flight,
    // straight up from the entry point at the window's bottom towards the
    // sun until the view shows the inner planets, then at Mercury, the
    // first world, into its inner system and its orbit
    // (XProgram::flyIntoFirstPlanetOrbit); the orbit's menu takes keys.
    ASSERT_TRUE(program.newGame()) << program.why() << program.logTail();
    const bool entered = program.flyIntoFirstPlanetOrbit();
    EXPECT_GT(program.count("Viewing the system at radius 1024."), 0)
        << "the view did not close in on the inner planets";
    EXPECT_GT(program.count("Entering the inner system of planet 1."), 0) << "the flagship missed Mercury";
    if (!entered)
        SDL_FreeSurface(Shot(program, "not_in_orbit"));
    ASSERT_TRUE(entered) << program.why() << program.logTail();
    const int orbitMenu = program.loop();

    // The sphere turns; the map stands still.
    SDL_Surface* first = Shot(program, "turning_1");
    ASSERT_NE(first, nullptr) << program.why() << program.logTail();
    SDL_Surface* second =
        ShotUntil(program, "turning_2", 20, [&](SDL_Surface* s) { return DifferingPixels(first, s, kSphere) > 50; });
    ASSERT_NE(second, nullptr) << program.why() << program.logTail();
    EXPECT_GT(DifferingPixels(first, second, kSphere), 50) << "the world does not turn";
    EXPECT_EQ(DifferingPixels(first, second, kMap), 0) << "the map moved without a scan";

    // Scan, then all three scans: the sweep runs over the map; once they
    // are done the nodes are on it.
    ASSERT_TRUE(program.pressToNewScreen("Return")) << program.why() << program.logTail();
    const int scanMenu = program.loop();
    ASSERT_TRUE(program.press("Return")) << program.why() << program.logTail();
    SDL_Surface* sweeping =
        ShotUntil(program, "sweep", 20, [&](SDL_Surface* s) { return DifferingPixels(first, s, kMap) > 500; });
    ASSERT_TRUE(program.waitForLog("The scans are done.", 60s)) << program.logTail();
    SDL_Surface* scanned = Shot(program, "scanned");
    ASSERT_NE(scanned, nullptr) << program.why() << program.logTail();
    EXPECT_GT(DifferingPixels(first, sweeping, kMap), 500) << "no sweep over the map";
    EXPECT_GT(DifferingPixels(first, scanned, kMap), 20) << "no nodes on the map after the scans";

    // The selection is on the lander now: the landing cursor starts in the
    // map's middle and, held left, runs off its left edge onto its right.
    ASSERT_TRUE(program.pressToNewScreen("Return")) << program.why() << program.logTail();
    SDL_Surface* cursor = Shot(program, "cursor_middle");
    ASSERT_NE(cursor, nullptr);
    EXPECT_GT(DifferingPixels(scanned, cursor, kMapLeftHalf), 0) << "no cursor in the map's middle";
    // Held for a stretch of the game's polls at a time, then looked at.
    SDL_Surface* wrapped = nullptr;
    const std::string at = " --window " + program.window() + " ";
    for (int round = 0; round < 20; ++round) {
        program.xdotool("keydown" + at + "Left");
        const bool polled = program.waitPolls(48);
        program.xdotool("keyup" + at + "Left");
        ASSERT_TRUE(polled) << program.why();
        if (wrapped)
            SDL_FreeSurface(wrapped);
        wrapped = Shot(program, "cursor_wrapped");
        if (wrapped && DifferingPixels(scanned, wrapped, kMapRightThird) > 0)
            break;
    }
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(DifferingPixels(scanned, wrapped, kMapRightThird), 0) << "the cursor did not wrap to the right";
    EXPECT_EQ(DifferingPixels(scanned, cursor, kMapRightThird), 0) << "the cursor did not start in the middle";

    // Cancel the landing, leave the scan, leave orbit: back in flight.
    ASSERT_TRUE(program.press("Escape")) << program.why();
    ASSERT_TRUE(program.waitState("input", "the scan menu again", 100000, 30s,
                                  [&](const fakes::XProgram::State& s) { return s.num("loop") == scanMenu; }))
        << program.why();
    ASSERT_TRUE(program.press("Escape")) << program.why();
    ASSERT_TRUE(program.waitState("input", "the orbit menu again", 100000, 30s,
                                  [&](const fakes::XProgram::State& s) { return s.num("loop") == orbitMenu; }))
        << program.why();
    ASSERT_TRUE(program.press("Up")) << program.why();
    EXPECT_TRUE(program.pressUntil("Return", "Leaving orbit.")) << program.why() << program.logTail();

    for (SDL_Surface* s : {first, second, sweeping, scanned, cursor, wrapped})
        if (s)
            SDL_FreeSurface(s);
}

}  // namespace

}  // namespace orbit_xvfb_test
