// A landing as a player makes it, on an X server of the test's own: a new
// game, the flight into the first planet's orbit, the scan of all kinds,
// the lander sent down at the cursor; on the surface the lander is steered
// by its state line (place, heading, the nearest minerals) towards them,
// shoots, picks up, and returns; the cargo holds the minerals and the node
// taken is gone from the surface map; the orbit is left. The program's own
// screenshot key records the moments (copied into the build directory as
// lander_xvfb_*.png). Slow by nature: the flight, the scans and the drive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"

namespace lander_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Rgb {
    int r, g, b;
};

// The surface view of the 640 x 480 screen (factor 1): the space window
// above the surface map.
constexpr int kViewLeft = 12, kViewTop = 18, kViewRight = 497, kViewBottom = 328;

// Mineral diamonds (categories 1 to 6: the grey and white ones could be
// mistaken for the ground or a hazard).
// The mineral icons' colours (those of the cargo screen and the load
// screen's summary), the base metals' grey among them: a surface may hold
// that grey too, but the counts compared are of one map before and after
// the landing, and the lander may drive to a grey node.
const Rgb kMinerals[] = {{16, 115, 156}, {206, 0, 0},   {132, 132, 132}, {24, 41, 247},
                         {0, 198, 0},    {222, 222, 0}, {247, 107, 0},   {165, 0, 165}};

Rgb PixelAt(SDL_Surface* s, int x, int y)
{
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint8 r, g, b;
    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &r, &g, &b);
    return {r, g, b};
}

bool Is(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Pixels of the given colours on the surface map.
template <size_t N>
int MapPixels(SDL_Surface* s, const Rgb (&colours)[N])
{
    int n = 0;
    for (int y = 338; y < 472; ++y)
        for (int x = 12; x < 497; ++x) {
            const Rgb c = PixelAt(s, x, y);
            for (const Rgb& t : colours)
                n += Is(c, t);
        }
    return n;
}

// Pixels of one colour in the surface view.
int ViewPixels(SDL_Surface* s, Rgb colour)
{
    int n = 0;
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x)
            n += Is(PixelAt(s, x, y), colour);
    return n;
}

using State = fakes::XProgram::State;

SDL_Surface* Shot(fakes::XProgram& p, const char* name)
{
    return fakes::KeepScreenshot(p, std::string("lander_xvfb_") + name + ".png");
}

TEST(LanderOnXvfb, LandDriveShootPickUpAndReturn)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    // Hits count as turned away ("--precursormode 2"): the first world of the
    // home system is hot, and its lava would take the lander before the walk
    // is done.
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro", "--precursormode", "2"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 120s)) << program.logTail();
    ASSERT_TRUE(program.newGame()) << program.why() << program.logTail();
    ASSERT_TRUE(program.flyIntoFirstPlanetOrbit()) << program.why() << program.logTail();
    const int orbitMenu = program.loop();

    // Scan, all three scans, then the lander at the cursor.
    ASSERT_TRUE(program.pressToNewScreen("Return")) << program.why() << program.logTail();
    const int scanMenu = program.loop();
    ASSERT_TRUE(program.press("Return")) << program.why();
    ASSERT_TRUE(program.waitForLog("The scans are done.", 60s)) << program.logTail();
    SDL_Surface* scanned = Shot(program, "scanned");
    ASSERT_NE(scanned, nullptr) << program.why();
    const int nodesBefore = MapPixels(scanned, kMinerals);
    ASSERT_TRUE(program.pressToNewScreen("Return")) << program.why() << program.logTail();
    ASSERT_TRUE(program.pressUntil("Return", "The lander goes down.")) << program.why() << program.logTail();
    ASSERT_TRUE(program.waitForLog("The lander is on the surface.", 60s)) << program.logTail();
    ASSERT_TRUE(program.waitState("lander", "the lander's first frame", 100000, 30s, [](const State&) { return true; }))
        << program.why();
    SDL_FreeSurface(Shot(program, "landed"));

    // Drive to the nearest minerals and pick them up, then fire.
    const bool picked = program.driveLander("mineral", "The lander picks up");
    const std::string drive = program.why();
    SDL_FreeSurface(Shot(program, "picked_up"));
    // A shot lives a few frames: look often, for a while, and press the key
    // anew now and then (a press can come while the lander still turns in
    // a hit).
    const std::string at = " --window " + program.window() + " ";
    program.xdotool("keydown" + at + "Return");
    bool shots = false;
    for (int i = 0; i < 40 && !shots; ++i) {
        if (i > 0 && i % 10 == 0) {
            program.xdotool("keyup" + at + "Return");
            program.waitPolls(4);
            program.xdotool("keydown" + at + "Return");
        }
        SDL_Surface* firing = Shot(program, "firing");
        shots = firing && ViewPixels(firing, {255, 255, 120}) > 0;
        SDL_FreeSurface(firing);
    }
    program.xdotool("keyup" + at + "Return");
    EXPECT_TRUE(shots) << "no shot seen while the weapon key was held";
    ASSERT_TRUE(program.pressUntil("Escape", "The lander is back aboard")) << program.why() << program.logTail();
    ASSERT_TRUE(picked) << drive << program.logTail();
    // The minerals went into the flagship's hold.
    EXPECT_EQ(program.count("The lander is back aboard with 0 units of minerals"), 0) << program.logTail();
    ASSERT_TRUE(program.waitState("input", "the scan menu again", 100000, 60s,
                                  [&](const State& s) { return s.num("loop") == scanMenu; }))
        << program.why();
    // The map is drawn again as the scan menu comes back: a picture is
    // taken again, a few polls of the game apart, until it shows the node
    // gone (or the tries run out).
    SDL_Surface* back = nullptr;
    for (int i = 0; i < 12; ++i) {
        if (back)
            SDL_FreeSurface(back);
        back = Shot(program, "returned");
        ASSERT_NE(back, nullptr);
        if (MapPixels(back, kMinerals) < nodesBefore)
            break;
        program.waitPolls(8);
    }
    EXPECT_LT(MapPixels(back, kMinerals), nodesBefore) << "the picked-up node still shows on the map";

    // Leave the scan and the orbit: the flight goes on.
    ASSERT_TRUE(program.press("Escape")) << program.why();
    ASSERT_TRUE(program.waitState("input", "the orbit menu again", 100000, 30s,
                                  [&](const State& s) { return s.num("loop") == orbitMenu; }))
        << program.why();
    ASSERT_TRUE(program.press("Up")) << program.why();
    EXPECT_TRUE(program.pressUntil("Return", "Leaving orbit.")) << program.why() << program.logTail();
    for (SDL_Surface* s : {scanned, back})
        SDL_FreeSurface(s);
}

}  // namespace

}  // namespace lander_xvfb_test
