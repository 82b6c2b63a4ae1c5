// The Sol system as a player meets it, on an X server of the test's own: a
// new game starts there with the sun at the centre of the space window and
// the flagship at its bottom; navigating from the flagship menu and holding
// the thrust key flies the flagship up into the system (the view changes
// and zooms), and turning around and flying out through the bottom of the
// widest view leaves for hyperspace. The program's screenshots are copied
// into the build directory as solar_system_xvfb_{start,flown,left}.png.
// A second walk sets the autopilot from the star map to Delta Ulmo, the star
// nearest Sol: its system appears, other than Sol; flown out of and back
// into, it appears the same (solar_system_xvfb_ulmo_{1,2}.png).
// Slow by nature: the logo, the menu and some twenty seconds of flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"

namespace solar_system_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using fakes::ColourTest;
using fakes::CountPixels;
using fakes::DifferingMaskPixels;
using fakes::DifferingPixels;
using fakes::Region;

// The sun's yellow core and glow; the flagship's pale hull.
bool SunColour(int r, int g, int b) { return r > 200 && g > 160 && b < 150; }
bool ShipColour(int r, int g, int b) { return r > 150 && g > 160 && b > 200; }

using State = fakes::XProgram::State;

// Shots until `done(shot, before)` holds for one (`before` is the shot
// taken just ahead of it, null for the first): then that one, else the
// last; up to `tries`, each once `ready()` holds (when it fails, no more are
// taken). The caller frees it.
template <typename Ready, typename Pred>
SDL_Surface* ShotUntil(fakes::XProgram& program, const std::string& name, int tries, Ready ready, Pred done)
{
    SDL_Surface* s = nullptr;
    SDL_Surface* before = nullptr;
    for (int i = 0; i < tries && ready(); ++i) {
        if (before)
            SDL_FreeSurface(before);
        before = s;
        s = fakes::KeepScreenshot(program, name);
        if (s && done(s, before))
            break;
    }
    if (before)
        SDL_FreeSurface(before);
    return s;
}

// The groups' state lines on either side of the program's last screenshot:
// the last one written before the log says it was saved and the first one
// after (waited for; the line comes at least every eight frames). The shot
// shows the groups where one of the two puts them. False, with why(), when
// either did not come.
bool GroupsAroundLastShot(fakes::XProgram& program, State* before, State* after)
{
    const std::string saved = "Screenshot saved at path, '";
    const std::string head = "\nState: groups frame=";
    return program.waitState("groups", "a groups line after the screenshot", 64, 30s, [&](const State&) {
        const std::string& all = program.rawLog();
        const size_t at = all.rfind(saved);
        const size_t next = at == std::string::npos ? at : all.find(head, at);
        const size_t end = next == std::string::npos ? next : all.find('\n', next + 1);
        if (end == std::string::npos)
            return false;
        *before = fakes::XProgram::LastStateLine(all.substr(0, at), "groups");
        *after = fakes::XProgram::LastStateLine(all.substr(at, end + 1 - at), "groups");
        return before->seen && after->seen;
    });
}

// The sun of a system's widest view stands at the space window's centre,
// (121, 113) in the game's points (those of the state lines: the shots'
// 640 x 480 pixels halved, less the window's corner at 6, 9), drawn 4
// points about it. A group's icon reaches 16 points from the group's own
// point (the largest icons are 32 points square).
constexpr int kSunX = 121, kSunY = 113, kIconReach = 16;

// A rectangle of a shot, in its pixels.
struct Box {
    int x0, y0, x1, y1;
    bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The pixels of a shot within `reach` of the game's point (x, y).
Box PointsBox(int x, int y, int reach)
{
    return Box{2 * (x + 6 - reach), 2 * (y + 9 - reach), 2 * (x + 6 + reach + 1), 2 * (y + 9 + reach + 1)};
}

// A shot, and the icons that may stand over the sun in it: where the
// groups' lines on either side of it put the icon of the shown group
// nearest the flagship (a point spared for a frame's flight).
struct SunShot {
    SDL_Surface* picture = nullptr;
    std::vector<Box> icons;
};

// Whether the groups' line leaves half the sun or more in sight: no group
// shown, or the nearest one's icon ends short of the sun's centre on one
// axis at least.
bool SunHalfInSight(const State& groups)
{
    const auto near = groups.fields.find("near");
    if (near == groups.fields.end())
        return false;
    if (near->second == "-")
        return true;
    int x, y;
    return groups.point("near", &x, &y) &&
           (std::abs(x - kSunX) > kIconReach + 1 || std::abs(y - kSunY) > kIconReach + 1);
}

// Of `disc` less the icons of `a` and `b`: the pixels where the sun's colour
// is in one shot and not in the other, and in `shown` those of the sun's
// colour in `a`. A missing shot or one too small differs in every pixel.
int DifferingSunPixels(const SunShot& a, const SunShot& b, Box disc, ColourTest sun, int* shown)
{
    int differing = 0;
    *shown = 0;
    for (const SDL_Surface* s : {a.picture, b.picture})
        if (!s || s->w < disc.x1 || s->h < disc.y1)
            return (disc.x1 - disc.x0) * (disc.y1 - disc.y0);
    for (int y = disc.y0; y < disc.y1; ++y)
        for (int x = disc.x0; x < disc.x1; ++x) {
            const auto hidden = [&](const SunShot& s) {
                return std::any_of(s.icons.begin(), s.icons.end(), [&](const Box& i) { return i.holds(x, y); });
            };
            if (hidden(a) || hidden(b))
                continue;
            const auto is = [&](const SDL_Surface* s) {
                uint8_t r, g, bl;
                SDL_GetRGB(fakes::PixelValue(s, x, y), s->format, &r, &g, &bl);
                return sun(r, g, bl);
            };
            const bool inA = is(a.picture);
            *shown += inA;
            differing += inA != is(b.picture);
        }
    return differing;
}

TEST(SolarSystemOnXvfb, NewGameFliesThroughSolAndOutToHyperspace)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 120s)) << program.logTail();
    ASSERT_TRUE(program.newGame()) << program.why() << program.logTail();
    ASSERT_TRUE(program.waitForLog("solarsys/flagship.ani", 60s)) << program.logTail();
    ASSERT_TRUE(program.waitState("ip", "the first frame in Sol", 100000, 60s, [](const State&) { return true; }))
        << program.why();
    SDL_Surface* start = fakes::KeepScreenshot(program, "solar_system_xvfb_start.png");
    ASSERT_NE(start, nullptr) << program.logTail();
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
    // offered ones are taken; the flagship menu's navigation; then up,
    // until the flagship has come a fifth of the window's height.
    std::string at;
    ASSERT_TRUE(program.startFlightInSol(&at)) << program.why() << program.logTail();
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(program.state("ip").point("ship", &x0, &y0));
    program.xdotool("keydown" + at + "Up");
    const bool up = program.waitState("ip", "the flagship 48 rows up", 1000, 90s, [&](const State& s) {
        int x, y;
        return s.point("ship", &x, &y) && y <= y0 - 48;
    });
    program.xdotool("keyup" + at + "Up");
    ASSERT_TRUE(up) << program.why();
    SDL_Surface* flown = fakes::KeepScreenshot(program, "solar_system_xvfb_flown.png");
    ASSERT_NE(flown, nullptr) << program.logTail();
    EXPECT_LT(CountPixels(flown, bottom, ShipColour), 5) << "the flagship is still where it entered";
    EXPECT_GT(DifferingPixels(start, flown, space), 40) << "the view did not change";
    EXPECT_GT(CountPixels(flown, Region{0.30, 0.55, 0.50, 0.90}, ShipColour), 5) << "the flagship did not fly up";
    EXPECT_EQ(program.count("flagship/hyperspace.ani"), 0) << "left too early";

    // Turn around and fly out of the system; hyperspace shows (no sun).
    ASSERT_TRUE(program.turnTo(8)) << program.why();
    ASSERT_TRUE(program.thrustUntil("flagship/hyperspace.ani")) << program.why() << program.logTail();
    ASSERT_TRUE(program.waitState("hyper", "the first frame in hyperspace", 100000, 60s,
                                  [](const State&) { return true; }))
        << program.why();
    SDL_Surface* out = ShotUntil(
        program, "solar_system_xvfb_left.png", 30, [] { return true; },
        [&](SDL_Surface* s, SDL_Surface*) { return CountPixels(s, sun, SunColour) < 20; });
    ASSERT_NE(out, nullptr) << program.logTail();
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
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 120s)) << program.logTail();
    ASSERT_TRUE(program.newGame()) << program.why() << program.logTail();
    ASSERT_TRUE(program.waitForLog("Entering the system of Sol.", 60s)) << program.logTail();
    ASSERT_TRUE(program.waitForLog("solarsys/flagship.ani", 60s)) << program.logTail();
    ASSERT_TRUE(program.waitState("ip", "the first frame in Sol", 100000, 60s, [](const State&) { return true; }))
        << program.why();
    const std::string window = program.window();
    ASSERT_FALSE(window.empty());
    SDL_Surface* sol = fakes::KeepScreenshot(program, "solar_system_xvfb_sol.png");
    ASSERT_NE(sol, nullptr) << program.logTail();
    // The offered names, the flagship menu's navigation, then out through
    // the bottom of the widest view.
    std::string at;
    ASSERT_TRUE(program.startFlightInSol(&at)) << program.why() << program.logTail();
    ASSERT_TRUE(program.turnTo(8)) << program.why();
    ASSERT_TRUE(program.thrustUntil("Leaving the system for hyperspace.")) << program.why() << program.logTail();

    // Hyperspace menu, star map, search "delta ulmo", make it the destination and
    // leave the map: the autopilot flies into its system. A key of the
    // search can come too late on a loaded machine: the whole step is tried
    // again while no autopilot flight began.
    auto autopilotToUlmo = [&](int visit) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The flagship's arrival in hyperspace: it is steered, and 24
            // of its frames there.
            if (!program.waitSteeredAfter("Leaving the system for hyperspace.") ||
                !program.waitFrames("hyper", 24, 60s))
                return false;
            // The hyperspace menu, the star map (it drops the keys that
            // come while it opens: its polls are let run a while), its
            // search; the letters are typed as text.
            program.keys({"Return"});
            program.waitPolls(8);
            program.keys({"Return"});
            program.waitPolls(48);
            program.keys({"slash"});
            program.waitPolls(8);
            program.xdotool("type --window " + window + " --delay 60 'delta ulmo'");
            program.waitPolls(8);
            program.keys({"Return", "Return", "Escape"});
            // The autopilot flies on to Delta Ulmo, Sol's neighbour.
            if (program.waitForLog("Entering the system of Delta Ulmo.", 120s, visit))
                return true;
            const std::string name = "solar_system_xvfb_ulmo_missed_" + std::to_string(visit) + ".png";
            SDL_FreeSurface(fakes::KeepScreenshot(program, name.c_str()));
            program.keys({"Escape", "Escape"});
        }
        return false;
    };
    // The arrival in the widest view: its frames run and the flagship has
    // come to rest (its place the same for eight frames).
    auto settled = [&] {
        int lastX = -1, lastY = -1;
        uint32_t since = 0;
        return program.waitState("ip", "the flagship at rest in Ulmo's system", 2000, 90s, [&](const State& s) {
            int x, y;
            if (!s.point("ship", &x, &y))
                return false;
            if (x != lastX || y != lastY) {
                lastX = x;
                lastY = y;
                since = s.frame;
                return false;
            }
            return s.frame >= since + 8;
        });
    };
    // The sun stands at the centre of the system's widest view, in `disc`.
    // The system's groups may circle a world beside it, slowly and for good
    // (their icons' engines are the sun's colours): the sun is compared
    // less the icon of the group nearest the flagship, where the groups'
    // lines on either side of each shot put it, and each shot waits until
    // that icon leaves half the sun or more in sight. Of the other groups,
    // the first visit's shot shows the disc as the shot before it did,
    // eight frames or more earlier (a group flies on in that while); the
    // second visit's shot shows it as the first did. A third of the sun at
    // least is compared.
    const Box disc{232, 221, 280, 269};
    const Region sunDisc = fakes::ScreenPixels(disc.x0, disc.y0, disc.x1, disc.y1);
    auto sunInSight = [&] {
        return program.waitState("groups", "half the sun or more clear of the nearest group's icon", 6000, 300s,
                                 SunHalfInSight);
    };
    uint32_t shotFrame = 0;
    // The icons about the last shot; false when the lines on either side of
    // it hide more than half the sun.
    auto iconsAbout = [&](SunShot* shot) {
        State before, after;
        if (!GroupsAroundLastShot(program, &before, &after))
            return false;
        shotFrame = after.frame;
        shot->icons.clear();
        for (const State* g : {&before, &after}) {
            int x, y;
            if (g->point("near", &x, &y))
                shot->icons.push_back(PointsBox(x, y, kIconReach + 1));
        }
        return SunHalfInSight(before) && SunHalfInSight(after);
    };
    constexpr int kSunCompared = 40;  // of its 112 pixels
    SunShot first, second;
    ASSERT_TRUE(autopilotToUlmo(1)) << program.why() << program.logTail();
    ASSERT_TRUE(settled()) << program.why();
    std::vector<Box> lastIcons;
    uint32_t lastFrame = 0;
    first.picture = ShotUntil(
        program, "solar_system_xvfb_ulmo_1.png", 60, sunInSight, [&](SDL_Surface* s, SDL_Surface* earlier) {
            first.picture = s;
            const bool inSight = iconsAbout(&first);
            const SunShot last{earlier, lastIcons};
            const uint32_t sinceFrame = lastFrame;
            lastIcons = first.icons;
            lastFrame = shotFrame;
            int shown = 0;
            return inSight && earlier && shotFrame >= sinceFrame + 8 &&
                   DifferingSunPixels(first, last, disc, SunColour, &shown) == 0 && shown >= kSunCompared;
        });
    ASSERT_NE(first.picture, nullptr) << program.why() << program.logTail();

    // Turn around and fly out again, on in hyperspace clear of the star
    // (one that the flagship has not left takes it in no more: 32 frames of
    // hyperspace flight once it is steered there, heading as it left), then
    // back in with the autopilot.
    ASSERT_TRUE(program.turnTo(program.state("ip").num("facing") + 8)) << program.why();
    ASSERT_TRUE(program.thrustUntil("Leaving the system for hyperspace.", 2)) << program.why() << program.logTail();
    {
        const std::string up = " --window " + window + " Up";
        program.xdotool("keydown" + up);
        uint32_t first = 0;
        const bool clear =
            program.waitSteeredAfter("Leaving the system for hyperspace.") &&
            program.waitState("hyper", "32 frames of hyperspace flight", 100000, 60s, [&](const State& s) {
                if (!first)
                    first = s.frame;
                return s.frame >= first + 32;
            });
        program.xdotool("keyup" + up);
        ASSERT_TRUE(clear) << program.why();
    }
    ASSERT_TRUE(autopilotToUlmo(2)) << program.why() << program.logTail();
    ASSERT_TRUE(settled()) << program.why();
    second.picture = ShotUntil(
        program, "solar_system_xvfb_ulmo_2.png", 60, sunInSight, [&](SDL_Surface* s, SDL_Surface*) {
            second.picture = s;
            const bool inSight = iconsAbout(&second);
            int shown = 0;
            return inSight && DifferingSunPixels(first, second, disc, SunColour, &shown) < 10 &&
                   shown >= kSunCompared;
        });
    ASSERT_NE(second.picture, nullptr) << program.why() << program.logTail();

    // Ulmo's system is drawn (its sun and the orbits of its worlds) and is
    // not Sol's; the second visit shows it as the first did (its worlds
    // stand still without the orbiting-planets option, the flagship enters
    // where it entered before).
    const Region space{0.02, 0.04, 0.78, 0.98};
    const Region centre{0.30, 0.40, 0.50, 0.62};
    auto orbitBlue = [](int r, int g, int b) { return r == 0 && g == 0 && b > 90 && b < 140; };
    EXPECT_GT(CountPixels(first.picture, centre, SunColour), 10) << "no sun in Ulmo's system";
    EXPECT_GT(CountPixels(first.picture, space, orbitBlue), 500) << "no orbits in Ulmo's system";
    EXPECT_GT(DifferingPixels(sol, first.picture, space), 5000) << "Ulmo's system looks like Sol's";
    // A group of the system's ships may fly into view on one visit and not
    // the other (its course and its coming are the game's chance): what must
    // stay is the system itself, its sun where it was and the orbits of its
    // worlds, less what a ship's icon may hide of them.
    const int orbits = CountPixels(first.picture, space, orbitBlue);
    EXPECT_LT(DifferingMaskPixels(first.picture, second.picture, space, orbitBlue), std::max(300, orbits / 8))
        << "Ulmo's orbits changed between the visits";
    EXPECT_GT(CountPixels(first.picture, sunDisc, SunColour), 10) << "no sun at the centre of Ulmo's system";
    int shown = 0;
    EXPECT_LT(DifferingSunPixels(first, second, disc, SunColour, &shown), 10) << "Ulmo's sun moved between the visits";
    EXPECT_GE(shown, kSunCompared) << "the groups' icons hid Ulmo's sun";
    SDL_FreeSurface(sol);
    SDL_FreeSurface(first.picture);
    SDL_FreeSurface(second.picture);
}

}  // namespace

}  // namespace solar_system_xvfb_test
