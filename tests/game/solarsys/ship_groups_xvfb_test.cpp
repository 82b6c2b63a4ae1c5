// The flagship's panel screens as a player meets them, on an X server of the
// test's own: a new game starts in the Sol system with the flagship menu
// open; its cargo item shows the hold in blue rows, its roster item lets
// crew go over to the escort. The program's screenshot key records each screen (copied into the
// build directory as ship_groups_xvfb_<n>.png). Slow by nature: the logo,
// the menu and the screens one after another.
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

namespace ship_groups_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using fakes::Region;

// The right-hand status panel; its rows and frame from the top tenth down
// to the bottom tenth.
constexpr Region kPanel{0.8, 0.0, 1.0, 1.0};
constexpr Region kPanelRows{0.8, 0.1, 1.0, 0.9};

// Pixels of the panel's rows in the blue of the panel screens' rows and
// frame (0x00, 0x00, 0xA5).
int PanelBluePixels(SDL_Surface* s)
{
    return fakes::CountPixels(s, kPanelRows, [](int r, int g, int b) { return r < 20 && g < 20 && b > 140 && b < 190; });
}

int DifferingPanelPixels(SDL_Surface* a, SDL_Surface* b) { return fakes::DifferingPixels(a, b, kPanel); }

SDL_Surface* Screenshot(fakes::XProgram& program, int n)
{
    return fakes::KeepScreenshot(program, "ship_groups_xvfb_" + std::to_string(n) + ".png");
}

TEST(ShipGroupsOnXvfb, CargoAndRosterFromTheFlagshipMenu)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(fakes::WaitFor(120s, [&] { return program.count("Entering the main menu.") > 0; })) << program.logTail();
    // Each key once the game has taken the one before; a key that opens a
    // screen is followed by some polls of the game (a tenth of `pause`
    // counted in polls).
    auto key = [&](const std::string& k, std::chrono::milliseconds pause = 700ms) {
        ASSERT_TRUE(program.press(k)) << program.why();
        if (pause > 700ms)
            program.waitPolls(uint32_t(pause.count() / 100));
    };

    // New Game, normal difficulty.
    ASSERT_TRUE(program.newGame()) << program.why() << program.logTail();
    // The game starts in the Sol system with the flagship menu open.
    ASSERT_TRUE(fakes::WaitFor(60s, [&] { return program.count("solarsys/flagship.ani") > 0; })) << program.logTail();
    ASSERT_TRUE(program.waitState("ip", "the first frame in Sol", 100000, 60s,
                                  [](const fakes::XProgram::State&) { return true; }))
        << program.why();
    // The new game asks for the captain's and the flagship's names: the
    // offered ones are taken.
    key("Return", 1s);
    key("Return", 1s);
    SDL_Surface* flight = Screenshot(program, 0);
    ASSERT_NE(flight, nullptr) << program.logTail();

    // The menu (text layout): star map, ship status, game menu, navigate.
    // Ship status opens the second list with cargo selected. The hold is
    // empty, so the jettison only sounds its failure.
    key("Down");
    key("Return");
    key("Return", 1500ms);
    key("Return");
    SDL_Surface* cargo = Screenshot(program, 1);
    ASSERT_NE(cargo, nullptr) << program.logTail();
    EXPECT_GT(PanelBluePixels(cargo), PanelBluePixels(flight) + 1000) << "no cargo rows in the panel";

    // Back in the menu on "navigate": up twice to ship status, then down
    // past devices to the roster; transfer mode, one crew member over.
    key("Escape", 1500ms);
    key("Up");
    key("Up");
    key("Return");
    key("Down");
    key("Down");
    key("Return", 1500ms);
    SDL_Surface* roster = Screenshot(program, 2);
    ASSERT_NE(roster, nullptr) << program.logTail();
    key("Return");
    key("Up", 1000ms);
    SDL_Surface* moved = Screenshot(program, 3);
    ASSERT_NE(moved, nullptr) << program.logTail();
    EXPECT_GT(DifferingPanelPixels(roster, moved), 0) << "moving crew changed nothing in the panel";
    key("Escape");
    key("Escape");
    key("Escape", 1500ms);
    EXPECT_EQ(program.count("AddressSanitizer"), 0) << program.logTail();
    SDL_FreeSurface(flight);
    SDL_FreeSurface(cargo);
    SDL_FreeSurface(roster);
    SDL_FreeSurface(moved);
}

}  // namespace

namespace {

// Pixels of the space window (left of the status panel) that differ
// between two shots: group icons and the flagship move over a still sky.
int SpaceWindowPixelsDiffering(SDL_Surface* a, SDL_Surface* b)
{
    return fakes::DifferingPixels(a, b, fakes::Region{0.02, 0.05, 0.78, 0.95});
}

// The program's next screenshot, copied into the build directory.
SDL_Surface* Shot(fakes::XProgram& p, const char* name)
{
    return fakes::KeepNextScreenshot(p, std::string("ship_groups_xvfb_") + name + ".png");
}

}  // namespace

// Out of Sol into hyperspace, the star map's search takes the PLIM home
// star's coordinates and the warp cheat jumps there (with fuel enough): the
// system is entered with its groups flying among the planets. Some pursue
// the flagship (or, where all keep to their planets, do once it flies into
// the inner system of one, or to one of those circling a planet on
// station); one meets it, the encounter with its ships begins and the PLIM
// talk; after it the system is entered again and its groups are still
// there.
TEST(ShipGroupsOnXvfb, GroupsFlyInASystemAndMeetTheFlagship)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram p(display.name(), dir.path(), {"--skipintro", "--bubblewarp", "--infinitefuel"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(fakes::WaitFor(120s, [&] { return p.count("Entering the main menu.") > 0; })) << p.logTail();
    ASSERT_TRUE(p.newGame()) << p.why() << p.logTail();
    ASSERT_TRUE(p.flyOutOfSol()) << p.why() << p.logTail();
    ASSERT_TRUE(p.waitFrames("hyper", 24)) << p.why();

    // The star map from the hyperspace menu; the search takes coordinates,
    // the destination is set there and leaving the map jumps. Each screen
    // is let poll its keys a while before the next.
    p.keys({"Return"});
    p.waitPolls(8);
    p.keys({"Return"});
    p.waitPolls(8);
    p.keys({"slash"});
    p.waitPolls(8);
    p.xdotool("type --window " + p.window() + " --delay 60 376.7:181.1");
    p.waitPolls(8);
    p.keys({"Return"});
    p.waitPolls(8);
    p.keys({"Return"});
    p.waitPolls(8);
    p.keys({"Escape"});
    const std::string home = "In the system of star 96, ";
    ASSERT_TRUE(p.waitForLog(home, 60s)) << p.logTail();
    EXPECT_EQ(p.count(home + "0 groups"), 0) << p.logTail();
    // From the flagship menu to navigation: the flight runs.
    ASSERT_TRUE(p.waitPolls(8)) << p.why();
    p.keys({"Up"});
    const uint32_t still = p.state("ip").frame;
    p.keys({"Return"});
    ASSERT_TRUE(p.waitState("ip", "flight in the system", 100000, 60s,
                            [&](const fakes::XProgram::State& l) { return l.frame > still + 2; }))
        << p.why();

    // Each game draws its groups anew. Every group keeps to a planet, inside
    // its inner system or on station round it in the outer system, and none
    // pursues the flagship before it is noticed (a game without planets has
    // its groups pursue from the start). The groups a flagship comes near
    // notice it (or it meets one of them), and their race pursues. Where a
    // group is inside, the flagship flies at its planet, into its inner
    // system and on at the planet. Where every group is on station, circling
    // its planet in the outer system (where no inner system shows them), it
    // flies at the group shown nearest it, wherever the circle has taken it;
    // should it touch a planet on the way, it leaves that inner system and
    // flies on at the group.
    ASSERT_TRUE(p.waitState("groups", "the groups' line of the system", 100000, 60s,
                            [&](const fakes::XProgram::State& l) {
                                const std::string& all = p.rawLog();
                                return all.rfind(l.line) > all.rfind(home);
                            }))
        << p.why();
    if (const fakes::XProgram::State groups = p.state("groups"); groups.num("pursuing") == 0) {
        const int inner = groups.num("inner", 0), station = groups.num("station", 0);
        ASSERT_TRUE(inner > 0 || station > 0) << "no group pursues the flagship and none keeps to a planet: "
                                              << groups.line;
        auto noticed = [&] {
            return p.state("groups").num("pursuing") > 0 || p.count("The flagship meets group") > 0;
        };
        if (inner > 0) {
            const std::string n = std::to_string(inner);
            const std::string inside = "Entering the inner system of planet " + n + ".";
            ASSERT_TRUE(p.flyToward(n, "\"" + inside + "\" or a race pursuing the flagship", 1500,
                                    [&] { return noticed() || p.count(inside) > 0; }))
                << p.why() << p.logTail();
            if (!noticed()) {
                ASSERT_TRUE(p.flyToward("p" + n, "a race pursuing the flagship", 1500, noticed))
                    << p.why() << p.logTail();
            }
        } else {
            auto nearestGroup = [&](int* x, int* y) { return p.state("groups").point("near", x, y); };
            auto inside = [&] { return p.state("ip").num("planet", 0) != 0; };
            for (int leg = 0; leg < 4 && !noticed(); ++leg) {
                if (inside()) {
                    // Away from the planet to the edge of its system (each
                    // entry into an inner system ends in a leaving, which
                    // may come before the turn).
                    const int entered = p.count("Entering the inner system");
                    int x, y, px, py;
                    const fakes::XProgram::State ip = p.state("ip");
                    const std::string planet = "p" + std::to_string(ip.num("planet", 0));
                    if (ip.point("ship", &x, &y) && p.state("worlds").point(planet, &px, &py)) {
                        ASSERT_TRUE(p.turnTo(fakes::XProgram::HeadingTo(px, py, x, y))) << p.why();
                    }
                    ASSERT_TRUE(p.thrustUntil("Leaving the inner system", entered)) << p.why() << p.logTail();
                }
                ASSERT_TRUE(p.flyAt("a race pursuing the flagship flying at the nearest group on station", 1500,
                                    nearestGroup, [&] { return noticed() || inside(); }))
                    << p.why() << p.logTail();
            }
            ASSERT_TRUE(noticed()) << "the flagship kept flying into inner systems: " << p.logTail();
        }
    }

    // The groups fly: two pictures a moment apart differ in the window once
    // a group has come out of the inner system it started in.
    SDL_Surface* first = nullptr;
    SDL_Surface* later = Shot(p, "system");
    ASSERT_NE(later, nullptr) << p.logTail();
    int moved = 0;
    for (int i = 0; i < 30 && moved <= 20 && p.count("The flagship meets group") == 0; ++i) {
        SDL_FreeSurface(first);
        first = later;
        p.waitFrames("ip", 8, 10s);  // a moment apart: 8 frames of the system
        later = Shot(p, "system_later");
        ASSERT_NE(later, nullptr) << p.logTail();
        moved = SpaceWindowPixelsDiffering(first, later);
    }
    EXPECT_TRUE(moved > 20 || p.count("The flagship meets group") > 0) << "nothing moves in the system";

    // A pursuing group reaches the flagship: the encounter with its ships.
    // The groups move a step a frame, so the wait is counted in the
    // system's frames (a meeting comes within about 400; a loaded machine
    // draws fewer of them a second).
    ASSERT_TRUE(p.waitState("ip", "a group meeting the flagship", 2400, 420s,
                            [&](const fakes::XProgram::State&) { return p.count("The flagship meets group") > 0; }))
        << p.why() << p.logTail();
    p.waitPolls(8);
    SDL_Surface* met = Shot(p, "met");
    p.keys({"Return"});
    ASSERT_TRUE(p.waitForLog("the dialogue screen is up", 60s)) << p.logTail();
    // The talk ends with one of the last responses; the system comes back
    // with its groups.
    // Each offer of answers is answered once it is made.
    fakes::WaitFor(180s, [&] {
        if (p.count("ended: segue") > 0)
            return true;
        if (p.count("responses offered.") > p.count(" chosen."))
            p.keys({"Up", "Return"});
        else
            p.waitPolls(4);
        return false;
    });
    ASSERT_GT(p.count("ended: segue"), 0) << p.logTail();
    ASSERT_TRUE(p.waitForLog(home, 60s, 2)) << p.logTail();
    EXPECT_EQ(p.count(home + "0 groups"), 0) << "the groups are gone after the meeting";
    SDL_Surface* again = Shot(p, "again");
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(p.count("AddressSanitizer"), 0) << p.logTail();
    for (SDL_Surface* s : {first, later, met, again})
        SDL_FreeSurface(s);
}

// The setup menu puts the portal spawner on board for new games (its start
// devices page, reached from the cheats); in hyperspace the devices screen
// of the flagship menu lists it, using it opens a portal beside the
// flagship and flying into it leads to quasispace.
TEST(ShipGroupsOnXvfb, ThePortalSpawnerFromTheSetupMenuOpensTheWayToQuasispace)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram p(display.name(), dir.path(), {"--skipintro", "--infinitefuel"});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(p.waitForLog("Main menu shown.", 120s)) << p.logTail();
    ASSERT_TRUE(p.waitPolls(4)) << p.why();
    // Setup (the main menu logs the item its cursor is on), cheats
    // (ninth), start devices (first); the portal spawner two steps right:
    // "Yes".
    const std::string mainMenu = "The main menu's cursor is on ";
    ASSERT_TRUE(p.pressUntilLine("Down", mainMenu, mainMenu + "Setup.", 6)) << p.why() << p.logTail();
    p.keys({"Return"});
    ASSERT_TRUE(p.waitForLog("Setup screen: Main\n", 20s)) << p.logTail();
    p.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(p.waitForLog("Setup screen: Cheats\n", 20s)) << p.logTail();
    p.keys({"Return"});
    ASSERT_TRUE(p.waitForLog("Setup screen: Start devices\n", 20s)) << p.logTail();
    p.keys({"Right", "Right", "Return"});
    SDL_Surface* devices = Shot(p, "start_devices");
    EXPECT_NE(devices, nullptr);
    p.keys({"Escape"});
    ASSERT_TRUE(p.waitForLog("Setup screen: Cheats\n", 20s, 2)) << p.logTail();
    p.keys({"Escape"});
    ASSERT_TRUE(p.waitForLog("Setup screen: Main\n", 20s, 2)) << p.logTail();
    p.keys({"Escape"});
    ASSERT_TRUE(p.waitPolls(8)) << p.why();
    // Back on the main menu's setup item: up to New Game.
    ASSERT_TRUE(p.pressUntilLine("Up", mainMenu, mainMenu + "New Game.", 6)) << p.why() << p.logTail();
    ASSERT_TRUE(p.newGame()) << p.why() << p.logTail();
    ASSERT_TRUE(p.flyOutOfSol()) << p.why() << p.logTail();
    ASSERT_TRUE(p.waitFrames("hyper", 24)) << p.why();

    // The flagship menu: ship status, its devices, the spawner.
    p.keys({"Return"});
    p.waitPolls(8);
    p.keys({"Down", "Return"});
    p.waitPolls(8);
    p.keys({"Down", "Return"});
    p.waitPolls(8);
    SDL_Surface* screen = Shot(p, "devices");
    ASSERT_NE(screen, nullptr) << p.logTail();
    p.keys({"Return"});
    ASSERT_TRUE(p.waitForLog("The portal spawner opens a portal to quasispace.", 20s)) << p.logTail();
    p.waitPolls(8);
    SDL_Surface* portal = Shot(p, "portal");
    // Into the portal: it opened where the flagship was.
    ASSERT_TRUE(fakes::WaitFor(60s, [&] {
        if (p.count("Through the spawned portal into quasispace.") > 0)
            return true;
        p.keys({"Up"});
        return false;
    })) << p.logTail();
    ASSERT_TRUE(p.waitState("hyper", "the arrival in quasispace", 100000, 60s, [&](const fakes::XProgram::State& l) {
        return p.rawLog().rfind(l.line) > p.rawLog().rfind("Through the spawned portal into quasispace.");
    })) << p.why();
    SDL_Surface* quasi = Shot(p, "quasispace");
    EXPECT_NE(quasi, nullptr);
    EXPECT_EQ(p.count("AddressSanitizer"), 0) << p.logTail();
    for (SDL_Surface* s : {devices, screen, portal, quasi})
        SDL_FreeSurface(s);
}

}  // namespace ship_groups_xvfb_test
