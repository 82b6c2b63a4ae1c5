// A new game as a player meets it, on an X server of the test's own: the
// main menu's New Game and the difficulty choice lead into the Sol system,
// and flying out of it into hyperspace beside Sol; turning and holding the
// thrust key flies the flagship, so that the coordinates in the message box
// change and the fuel number drops. A probe group meets the flagship on its
// first day there: the red alert, the talk, the battle it ends in, and the
// aftermath's tally. With the warp cheat the flagship waits at the natural
// portal's place until the portal opens on its date, flies into it, comes
// out in quasispace, and leaves again by the centre exit. The program's own
// screenshot key records each moment (copied into the build directory as
// hyperspace_xvfb_*.png). Slow by nature: the logo, the menu, the flights,
// a battle and a month of game time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace hyperspace_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using fakes::CountPixels;
using fakes::DifferingPixels;
using fakes::Region;

// Bright pixels of a region (the flagship, or its warp flash), unlike the
// dark hyperspace ground and its dim stars.
int LitPixels(SDL_Surface* s, Region r) { return fakes::LitPixels(s, r, 450); }

// Red text over the space window: the red alert's "ALIEN VESSELS".
int AlertPixels(SDL_Surface* s)
{
    return CountPixels(s, Region{0.2, 0.03, 0.6, 0.14}, [](int cr, int cg, int cb) { return cr > 150 && cg < 90 && cb < 90; });
}

// A screenshot with the program's own key, copied into the build directory
// as hyperspace_xvfb_<name>.png.
SDL_Surface* Shot(fakes::XProgram& program, const char* name)
{
    return fakes::KeepNextScreenshot(program, std::string("hyperspace_xvfb_") + name + ".png");
}

TEST(HyperspaceOnXvfb, NewGameFliesFromSolBurningFuel)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    // No groups in hyperspace: the probe that seeks a new game's flagship
    // would otherwise cover it at the window's centre as it closes in.
    auto program = fakes::StartNewGameInHyperspace(display.name(), dir.path(), {"--nohqencounters"});
    ASSERT_NE(program, nullptr) << (program ? program->log() : "");

    SDL_Surface* before = Shot(*program, "before");
    ASSERT_NE(before, nullptr) << program->logTail();
    // The flagship came out of Sol heading down, and heads down in
    // hyperspace: it is turned east, by the heading the game shows, and
    // flown that way, clear of other stars.
    EXPECT_EQ(program->state("hyper").num("facing"), 8) << "not the heading it left Sol with";
    ASSERT_TRUE(program->turnTo(4, "hyper")) << program->why() << program->logTail();
    ASSERT_TRUE(program->holdFrames("Up", "hyper", 240)) << program->why();
    SDL_Surface* after = Shot(*program, "after");
    ASSERT_NE(after, nullptr) << program->logTail();

    const Region coordinates{0.60, 0.0, 0.78, 0.035};
    const Region fuel{0.86, 0.15, 0.94, 0.185};  // the upper number of the panel
    const Region flagship{0.36, 0.46, 0.46, 0.62};  // the centre of the space window
    EXPECT_GT(DifferingPixels(before, after, coordinates), 0) << "the coordinates did not change";
    EXPECT_GT(DifferingPixels(before, after, fuel), 0) << "the fuel number did not change";
    EXPECT_GT(LitPixels(before, flagship), 10) << "no flagship at the window's centre";
    EXPECT_GT(LitPixels(after, flagship), 10) << "no flagship at the window's centre";
    SDL_FreeSurface(before);
    SDL_FreeSurface(after);
}

// The probe group that meets the flagship on its first day in hyperspace:
// the red alert's first item talks, the probe's second answer ends the talk
// in battle, the escort cruiser (the first place of the ship picker; its
// missiles home) fights with the unlimited energy of the first god mode,
// and once the probe is destroyed the aftermath shows the salvage.
TEST(HyperspaceOnXvfb, ARedAlertLeadsToABattleAndItsAftermath)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    auto program = fakes::StartNewGameInHyperspace(display.name(), dir.path(), {"--infinitefuel", "--precursormode", "1"});
    ASSERT_NE(program, nullptr);
    fakes::XProgram& p = *program;

    // The probe closes in over the first days of the flight: a slow machine
    // runs fewer frames, and so fewer days, in the same time. A probe that
    // circles the resting flagship is shaken off by a short thrust.
    ASSERT_TRUE(p.awaitRedAlert(420s)) << p.why() << p.logTail();
    SDL_Surface* alert = nullptr;
    for (int i = 0; i < 30; ++i) {
        if (alert)
            SDL_FreeSurface(alert);
        alert = Shot(p, "alert");
        if (!alert || AlertPixels(alert) > 20)
            break;
    }
    ASSERT_NE(alert, nullptr) << p.logTail();
    EXPECT_GT(AlertPixels(alert), 20) << "no red alert";
    SDL_FreeSurface(alert);
    // Talk; Return is typed again until the talk is up, as a key of a loaded
    // machine may come before the alert's menu.
    ASSERT_TRUE(fakes::WaitFor(120s, [&] {
        if (p.count("the dialogue screen is up") > 0)
            return true;
        p.keys({"Return"});
        return p.waitForLog("the dialogue screen is up", 3s);
    })) << p.logTail();
    ASSERT_TRUE(p.waitForLog("Conversation 16: the dialogue screen is up.", 1s)) << p.logTail();
    ASSERT_TRUE(fakes::WaitFor(90s, [&] {
        if (p.count("responses offered.") > 0)
            return true;
        p.keys({"Right"});
        return p.waitForLog("responses offered.", 1s);
    })) << p.logTail();
    p.keys({"Down"});
    ASSERT_TRUE(p.pressUntil("Return", "Conversation 16: response")) << p.why() << p.logTail();
    ASSERT_TRUE(p.waitForLog("Conversation 16 ended: segue 1.", 60s)) << p.logTail();

    // The ship picker: the cruiser (the Earthling escort) stands in the
    // first place, left of the flagship. The picker logs where its cursor
    // is: Left moves it until it is on the cruiser.
    ASSERT_TRUE(p.waitScreenAfterLog("panels/pickship.ani", 60s, 1, true)) << p.why() << p.logTail();
    const std::string cursor = "The ship picker's cursor is at column ";
    ASSERT_TRUE(p.waitForLogPolls(cursor, 100, 30s)) << p.why() << p.logTail();
    ASSERT_TRUE(p.pressUntilLine("Left", cursor, cursor + "0, row 0: Earthling.", 8)) << p.why() << p.logTail();
    SDL_Surface* pick = Shot(p, "pick");
    ASSERT_NE(pick, nullptr) << p.logTail();
    SDL_FreeSurface(pick);
    p.keys({"Return"});
    p.waitPolls(24);
    SDL_Surface* battle = Shot(p, "battle");
    ASSERT_NE(battle, nullptr) << p.logTail();
    SDL_FreeSurface(battle);
    // Fire until one side's victory tune has played. The probe's bolts
    // seek the missiles too, and the battle's randomness comes from the
    // clock: now and then the probe wins, and no aftermath follows.
    p.holdWhile("Return", 240s, [&] { return p.count("finished playing music/ditty-") > 0; });
    if (p.count("finished playing music/ditty-omberlux") > 0)
        GTEST_SKIP() << "the probe won this battle; there is no aftermath to see";
    ASSERT_GT(p.count("finished playing music/ditty-earthling"), 0) << p.logTail();

    // The aftermath: the tally's red total in its box at the top right of
    // the tally's panel (the fleet's picture below it), and the program
    // goes on.
    SDL_Surface* tally = nullptr;
    const Region total{0.45, 0.33, 0.65, 0.47};
    auto red = [](int cr, int cg, int cb) { return cr > 150 && cg < 60 && cb < 60; };
    for (int i = 0; i < 30; ++i) {
        if (tally)
            SDL_FreeSurface(tally);
        tally = Shot(p, "aftermath");
        if (!tally || CountPixels(tally, total, red) > 20)
            break;
    }
    ASSERT_NE(tally, nullptr) << p.logTail();
    EXPECT_GT(CountPixels(tally, Region{0.45, 0.33, 0.65, 0.47},
                          [](int cr, int cg, int cb) { return cr > 150 && cg < 60 && cb < 60; }),
              20)
        << "no salvage total";
    SDL_FreeSurface(tally);
    EXPECT_FALSE(p.ended()) << p.logTail();
}

// The natural portal opens on the 17th of each month at the place of the
// quendel's plot. The warp cheat puts the flagship just south of it (the
// star map's search takes coordinates); when the portal opens, the flagship
// is turned north (it came out of Sol heading south) and thrust flies it
// through the portal into quasispace, where it appears on the centre exit.
// The warp puts it a step south of the exit, and, turned north again,
// thrust flies it back out into hyperspace at the portal's place.
TEST(HyperspaceOnXvfb, ThroughTheNaturalPortalToQuasispaceAndBack)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    auto program = fakes::StartNewGameInHyperspace(display.name(), dir.path(), {"--infinitefuel", "--bubblewarp", "--nohqencounters"});
    ASSERT_NE(program, nullptr);
    fakes::XProgram& p = *program;

    // The hyperspace menu's first item is the star map; the search takes
    // "043.81:636.21", ten units south of the portal's place; select warps
    // there.
    // (The map drops the keys that come while it opens: its polls are let
    // run a while.)
    ASSERT_TRUE(p.press("Return") && p.waitPolls(8) && p.press("Return") && p.waitPolls(48)) << p.why();
    // The first key of the search could come too late for it: a leading
    // zero may be lost without changing the place.
    p.keys({"slash"});
    p.waitPolls(8);
    p.xdotool("type --window " + p.window() + " --delay 60 043.81:636.21");
    p.waitPolls(8);
    p.keys({"Return"});
    p.keys({"Return"});
    p.waitPolls(24);
    SDL_Surface* waiting = Shot(p, "portal_place");
    ASSERT_NE(waiting, nullptr) << p.logTail();
    SDL_FreeSurface(waiting);

    // A month of game time: five seconds a day at the frame rate.
    ASSERT_TRUE(p.waitForLog("The natural portal to quasispace opens.", 400s)) << p.logTail();
    // Once it is open (24 frames of hyperspace), the flagship is turned
    // north, by the heading the game shows, and thrust flies it into the
    // portal.
    {
        uint32_t first = 0;
        ASSERT_TRUE(p.waitState("hyper", "24 frames of the opening portal", 100000, 60s,
                                [&](const fakes::XProgram::State& s) {
                                    if (!first)
                                        first = s.frame;
                                    return s.frame >= first + 24;
                                }))
            << p.why();
    }
    SDL_Surface* open = Shot(p, "portal_open");
    ASSERT_NE(open, nullptr) << p.logTail();
    SDL_FreeSurface(open);
    ASSERT_TRUE(p.turnTo(0, "hyper")) << p.why() << p.logTail();
    const bool in = p.holdWhile("Up", 60s, [&] { return p.count("hyperspace/quasistars.ani") > 0; });
    if (!in)
        SDL_FreeSurface(Shot(p, "portal_missed"));
    ASSERT_TRUE(in) << p.logTail();
    ASSERT_TRUE(p.waitState("hyper", "the arrival in quasispace", 100000, 60s, [&](const fakes::XProgram::State& s) {
        return p.rawLog().rfind(s.line) > p.rawLog().rfind("hyperspace/quasistars.ani");
    })) << p.why();

    // Back out before the portal closes (three days, fifteen seconds of
    // flight): the map (the flight waits while it is open; it shows
    // quasispace), a step south of the exit, warp, turn north and thrust.
    const int hyperBefore = p.count("hyperspace/hyperstars.ani");
    // (The map drops the keys that come while it opens: its polls are let
    // run a while. The menu and the map each run an input loop of their
    // own: Return is pressed until the second one above the flight's polls.)
    const int flight = p.loop();
    for (int i = 0; i < 4 && p.loop() < flight + 2; ++i)
        ASSERT_TRUE(p.press("Return") && p.waitPolls(24)) << p.why();
    ASSERT_GE(p.loop(), flight + 2) << "the quasispace map did not open";
    ASSERT_TRUE(p.waitPolls(24)) << p.why();
    SDL_Surface* quasi = Shot(p, "quasispace_map");
    ASSERT_NE(quasi, nullptr) << p.logTail();
    SDL_FreeSurface(quasi);
    const uint32_t mapped = p.state("hyper").frame;
    p.keys({"Down", "Return"});
    ASSERT_TRUE(p.waitState("hyper", "flight after the map", 100000, 60s,
                            [&](const fakes::XProgram::State& l) { return l.frame > mapped + 2; }))
        << p.why();
    ASSERT_TRUE(p.turnTo(0, "hyper")) << p.why() << p.logTail();
    const bool out = p.holdWhile("Up", 60s, [&] { return p.count("hyperspace/hyperstars.ani") > hyperBefore; });
    ASSERT_TRUE(out) << p.logTail();
    ASSERT_TRUE(p.waitState("hyper", "the arrival back in hyperspace", 100000, 60s,
                            [&](const fakes::XProgram::State& s) {
                                return p.rawLog().rfind(s.line) > p.rawLog().rfind("hyperspace/hyperstars.ani");
                            }))
        << p.why();
    SDL_Surface* back = Shot(p, "back_from_quasispace");
    ASSERT_NE(back, nullptr) << p.logTail();
    SDL_FreeSurface(back);
}

}  // namespace

}  // namespace hyperspace_xvfb_test
