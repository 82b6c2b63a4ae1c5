// A landing as a player makes it, on an X server of the test's own: a new
// game, the flight into the first planet's orbit, the scan of all kinds,
// the lander sent down at the cursor; on the surface the lander is steered
// by what the screen shows towards minerals, shoots, picks up, and returns; the cargo holds the minerals and the node taken is gone
// from the surface map; the orbit is left. The program's own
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
// screen's summary), less the base metals' grey, which a surface may hold.
const Rgb kMinerals[] = {{16, 115, 156}, {206, 0, 0},   {24, 41, 247}, {0, 198, 0},
                         {222, 222, 0},  {247, 107, 0}, {165, 0, 165}};

Rgb PixelAt(SDL_Surface* s, int x, int y)
{
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint8 r, g, b;
    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &r, &g, &b);
    return {r, g, b};
}

bool Is(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// What one screenshot shows of the lander and the nearest target.
struct Sight {
    bool lander = false, target = false;
    double x = 0, y = 0;   // the lander's centre
    double facing = 0;     // radians, screen y down
    double tx = 0, ty = 0; // the nearest target pixel
};

Sight Look(SDL_Surface* s, const std::vector<Rgb>& targets)
{
    Sight v;
    if (!s || s->w != 640 || s->h != 480)
        return v;
    double bx = 0, by = 0, nx = 0, ny = 0;
    int bn = 0, nn = 0;
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x) {
            const Rgb c = PixelAt(s, x, y);
            if (Is(c, {210, 225, 235}) || Is(c, {40, 60, 120})) {
                bx += x, by += y, ++bn;
            } else if (Is(c, {255, 90, 40})) {
                nx += x, ny += y, ++nn;
            }
        }
    if (bn < 5 || nn < 1)
        return v;
    v.lander = true;
    v.x = bx / bn, v.y = by / bn;
    v.facing = std::atan2(ny / nn - v.y, nx / nn - v.x);
    double best = 1e9;
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x) {
            const double d = std::hypot(x - v.x, y - v.y);
            if (d < 10 || d >= best)
                continue;
            const Rgb c = PixelAt(s, x, y);
            for (const Rgb& t : targets)
                if (Is(c, t)) {
                    best = d;
                    v.target = true;
                    v.tx = x, v.ty = y;
                }
        }
    return v;
}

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

class LanderWalk {
public:
    LanderWalk(fakes::XProgram* program, const std::string& display) : p_(program), display_(display)
    {
        window_ = p_->window();
    }
    void Key(const std::string& key) { fakes::RunXdotool(display_, "key --window " + window_ + " " + key); }
    void Down(const std::string& key) { fakes::RunXdotool(display_, "keydown --window " + window_ + " " + key); }
    void Up(const std::string& key) { fakes::RunXdotool(display_, "keyup --window " + window_ + " " + key); }
    void Hold(const std::string& key, std::chrono::milliseconds t)
    {
        Down(key);
        std::this_thread::sleep_for(t);
        Up(key);
    }
    SDL_Surface* Shot(const char* name)
    {
        fs::path where;
        SDL_Surface* s = p_->screenshot(&where);
        std::error_code ec;
        if (s)
            fs::copy_file(where, fs::path(VRN_BINARY_DIR) / (std::string("lander_xvfb_") + name + ".png"),
                          fs::copy_options::overwrite_existing, ec);
        return s;
    }

    // Steers the lander towards the nearest target seen, turning until the
    // nose points at it, then thrusting, until the log has counted `logText` `times`. False when it never did.
    bool SteerTo(const std::vector<Rgb>& targets, const std::string& logText, int times)
    {
        const double step = 2 * M_PI / 16;
        int turn = 1;  // +1: the right key turns clockwise on the screen
        double lastError = -1;
        for (int round = 0; round < 60; ++round) {
            if (p_->count(logText) >= times)
                return true;
            SDL_Surface* s = p_->screenshot();
            const Sight v = Look(s, targets);
            if (s)
                SDL_FreeSurface(s);
            if (!v.lander) {  // hidden by a hit's flash: look again
                std::this_thread::sleep_for(200ms);
                continue;
            }
            if (!v.target) {  // nothing in sight: drive on
                Hold("Up", 1500ms);
                lastError = -1;
                continue;
            }
            double d = std::atan2(v.ty - v.y, v.tx - v.x) - v.facing;
            while (d > M_PI)
                d -= 2 * M_PI;
            while (d < -M_PI)
                d += 2 * M_PI;
            if (lastError >= 0 && std::fabs(d) > lastError + step / 2)
                turn = -turn;  // the last turn went the wrong way
            const int steps = int(std::lround(d / step));
            if (steps != 0) {
                lastError = std::fabs(d);
                // One facing step every four frames.
                Hold(steps * turn > 0 ? "Right" : "Left", std::chrono::milliseconds(95 * std::abs(steps) + 30));
                continue;
            }
            lastError = -1;
            const double dist = std::hypot(v.tx - v.x, v.ty - v.y);
            // About 134 pixels a second at this size.
            const int ms = std::clamp(int(dist / 134.0 * 1000.0) + 100, 150, 1500);
            Hold("Up", std::chrono::milliseconds(ms));
        }
        return p_->count(logText) >= times;
    }

private:
    fakes::XProgram* p_;
    std::string display_, window_;
};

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
    ASSERT_TRUE(fakes::WaitFor(120s, [&] { return program.count("Entering the main menu.") > 0; })) << program.log();
    std::this_thread::sleep_for(1500ms);
    program.keys({"Return"});
    std::this_thread::sleep_for(3s);
    program.keys({"Return"});
    ASSERT_TRUE(program.flyIntoFirstPlanetOrbit()) << program.log();
    std::this_thread::sleep_for(4s);
    LanderWalk walk(&program, display.name());

    // Scan, all three scans, then the lander at the cursor.
    walk.Key("Return");
    std::this_thread::sleep_for(1500ms);
    walk.Key("Return");
    std::this_thread::sleep_for(15s);
    SDL_Surface* scanned = walk.Shot("scanned");
    ASSERT_NE(scanned, nullptr);
    const int nodesBefore = MapPixels(scanned, kMinerals);
    walk.Key("Return");
    std::this_thread::sleep_for(1500ms);
    walk.Key("Return");
    ASSERT_TRUE(program.waitForLog("The lander is on the surface.", 60s)) << program.log();
    std::this_thread::sleep_for(500ms);
    SDL_FreeSurface(walk.Shot("landed"));

    // Drive to the nearest minerals the view shows and pick them up, then
    // fire.
    const bool picked = walk.SteerTo(std::vector<Rgb>(std::begin(kMinerals), std::end(kMinerals)),
                                     "The lander picks up", 1);
    SDL_FreeSurface(walk.Shot("picked_up"));
    // A shot lives a few frames: look often, for a while, and press the key
    // anew now and then (on a loaded machine a press can come between two
    // polls of the game, or while the lander is still turning in a hit).
    walk.Down("Return");
    bool shots = false;
    for (int i = 0; i < 40 && !shots; ++i) {
        if (i > 0 && i % 10 == 0) {
            walk.Up("Return");
            std::this_thread::sleep_for(150ms);
            walk.Down("Return");
        }
        std::this_thread::sleep_for(100ms);
        SDL_Surface* firing = walk.Shot("firing");
        shots = firing && ViewPixels(firing, {255, 255, 120}) > 0;
        SDL_FreeSurface(firing);
    }
    walk.Up("Return");
    EXPECT_TRUE(shots) << "no shot seen while the weapon key was held";
    walk.Key("Escape");
    ASSERT_TRUE(program.waitForLog("The lander is back aboard", 30s)) << program.log();
    ASSERT_TRUE(picked) << program.log();
    // The minerals went into the flagship's hold.
    EXPECT_EQ(program.count("The lander is back aboard with 0 units of minerals"), 0) << program.log();
    std::this_thread::sleep_for(2s);
    SDL_Surface* back = walk.Shot("returned");
    ASSERT_NE(back, nullptr);
    EXPECT_LT(MapPixels(back, kMinerals), nodesBefore) << "the picked-up node still shows on the map";

    // Leave the scan and the orbit: the flight goes on.
    walk.Key("Escape");
    std::this_thread::sleep_for(2s);
    walk.Key("Up");
    std::this_thread::sleep_for(500ms);
    walk.Key("Return");
    EXPECT_TRUE(program.waitForLog("Leaving orbit.", 20s)) << program.log();
    for (SDL_Surface* s : {scanned, back})
        SDL_FreeSurface(s);
}

}  // namespace
