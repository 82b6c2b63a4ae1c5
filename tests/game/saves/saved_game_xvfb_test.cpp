// Saving and loading as a player does it, on an X server of the test's own.
// A new game begins in the Sol system with the naming of the captain and
// the flagship: the offered names are taken. The game is saved from the
// game menu under a typed name; the flagship is renamed in the settings
// menu, the game is quit to the main menu and loaded again through Load
// Game: the Sol system is back with the saved name of the flagship. Then a
// quick save, another rename, and a quick load bring the quick save's name
// back. The changes are made in the menus and the system, where no alien
// group closes in. The program's own screenshot key records each moment
// (copied into the build directory as saved_game_xvfb_*.png). Two more
// walks save elsewhere: in hyperspace from the game menu, quit, and Load
// Game brings back the flagship's place; in orbit round Mercury a quick
// save, leaving orbit and a quick load bring the orbit back. Slow by
// nature: menus, typing, flights and loads.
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

namespace saved_game_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using fakes::CountPixels;
using fakes::DifferingPixels;
using fakes::Region;

// The hyperspace coordinates in the message box, and the flagship's name at
// the top of the status panel.
const Region kCoordinates{0.60, 0.0, 0.78, 0.035};
const Region kShipName{0.80, 0.075, 0.995, 0.115};

class Player {
public:
    Player(const std::string& display, fakes::XProgram& program) : display_(display), program_(program) {}
    void find()
    {
        fakes::RunXdotool(display_, "search --onlyvisible --name .", &window_);
        window_ = window_.substr(0, window_.find('\n'));
    }
    bool found() const { return !window_.empty(); }
    // A key pressed and released as a person does, once the game's input
    // loop has taken the one before; then, for a key that changes the
    // screen, some polls of the game (a tenth of `after` counted in polls:
    // a screen that polls has drawn itself). A failure is reported at once.
    void key(const std::string& k, std::chrono::milliseconds after = 800ms)
    {
        const bool taken = program_.press(k);
        EXPECT_TRUE(taken) << program_.why();
        if (taken && after > 800ms)
            program_.waitPolls(uint32_t(after.count() / 100));
    }
    void type(const std::string& text)
    {
        fakes::RunXdotool(display_, "type --window " + window_ + " --delay 60 '" + text + "'");
        program_.waitPolls(8);
    }
    // A screenshot with the program's key, also copied into the build
    // directory.
    SDL_Surface* shot(const std::string& name)
    {
        return fakes::KeepScreenshot(program_, "saved_game_xvfb_" + name + ".png");
    }
    // In a solar system's flight: the flagship's menu (the cancel key opens
    // it), then its game menu item.
    void openGameMenu()
    {
        key("Escape", 1500ms);
        for (int i = 0; i < 4; ++i)
            key("Down");
        key("Return", 1500ms);
    }

private:
    std::string display_;
    fakes::XProgram& program_;
    std::string window_;
};

struct Shots {
    SDL_Surface* pictures[6] = {};
    ~Shots()
    {
        for (SDL_Surface* s : pictures)
            if (s)
                SDL_FreeSurface(s);
    }
};

// In the game menu: the settings menu, the flagship's name typed anew,
// back to the game menu.
void RenameFlagship(Player& p, const std::string& name)
{
    for (int i = 0; i < 3; ++i)
        p.key("Down");
    p.key("Return", 1500ms);  // settings
    p.key("Up");
    p.key("Up");  // the flagship's name
    p.key("Return", 1s);
    for (int i = 0; i < 12; ++i)
        p.key("BackSpace", 200ms);
    p.type(name);
    p.key("Return", 1s);
    p.key("Escape", 1s);  // back to the game menu, on its settings item
}

TEST(SavedGameOnXvfb, SaveQuitLoadAndQuickSaveQuickLoadBringTheGameBack)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro", "--menu", "3do"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(fakes::WaitFor(120s, [&] { return program.count("Entering the main menu.") > 0; })) << program.logTail();
    Player p(display.name(), program);
    p.find();
    ASSERT_TRUE(p.found());
    ASSERT_TRUE(program.waitForLog("Main menu shown.", 60s)) << program.logTail();
    const fs::path saves = program.config() / "save";
    Shots s;

    // New Game at the normal difficulty: the Sol system, the names taken as
    // offered; the flagship's menu opens.
    p.key("Return", 3s);
    p.key("Return");
    ASSERT_TRUE(fakes::WaitFor(60s, [&] { return program.count("solarsys/flagship.ani") > 0; })) << program.logTail();
    ASSERT_TRUE(program.waitState("ip", "the first frame in Sol", 100000, 60s,
                                  [](const fakes::XProgram::State&) { return true; }))
        << program.why();
    p.key("Return", 1s);
    p.key("Return", 1500ms);

    // Save from the game menu into slot 0 as "In Sol".
    for (int i = 0; i < 4; ++i)
        p.key("Down");
    p.key("Return", 1500ms);  // the game menu
    p.key("Return", 2s);  // save: the save screen
    s.pictures[0] = p.shot("save_screen");
    ASSERT_NE(s.pictures[0], nullptr) << program.logTail();
    p.key("Return", 1s);  // slot 0: name it
    p.type("In Sol");
    // The row being named, for a person to look at.
    if (SDL_Surface* typing = p.shot("save_name_typed"))
        SDL_FreeSurface(typing);
    p.key("Return", 2s);
    ASSERT_TRUE(fakes::WaitFor(20s, [&] { return program.count("Name: In Sol") > 0; })) << program.logTail();
    EXPECT_TRUE(fs::exists(saves / "vrnsave.00"));
    EXPECT_FALSE(fs::exists(saves / "vrnsave.00.tmp"));
    s.pictures[1] = p.shot("saved");
    ASSERT_NE(s.pictures[1], nullptr);

    // Back in the flagship's menu, which stands on "navigate": one item up
    // is the game menu again. Rename the flagship, then quit to the main
    // menu.
    p.key("Up");
    p.key("Return", 1500ms);
    RenameFlagship(p, "Ardent");
    s.pictures[2] = p.shot("renamed");
    ASSERT_NE(s.pictures[2], nullptr);
    EXPECT_GT(DifferingPixels(s.pictures[1], s.pictures[2], kShipName), 0) << "the name did not change";
    p.key("Up");  // quit
    p.key("Return", 1500ms);
    p.key("Left");  // "Yes"
    p.key("Return", 5s);
    ASSERT_TRUE(fakes::WaitFor(30s, [&] { return program.count("Entering the main menu.") > 1; })) << program.logTail();

    // Load Game, slot 0: the Sol system again, with the saved name.
    p.key("Down");
    p.key("Return", 4s);
    s.pictures[3] = p.shot("load_screen");
    p.key("Return", 6s);
    ASSERT_TRUE(fakes::WaitFor(20s, [&] { return program.count("Loading > ") > 0; })) << program.logTail();
    s.pictures[4] = p.shot("loaded");
    ASSERT_NE(s.pictures[4], nullptr);
    EXPECT_EQ(DifferingPixels(s.pictures[1], s.pictures[4], kShipName), 0) << "not the saved flagship's name";

    // Quick save, rename, quick load: the quick save's name is back.
    p.key("F5", 2s);
    ASSERT_TRUE(fakes::WaitFor(20s, [&] { return fs::exists(saves / "vrnsave.50"); }));
    SDL_Surface* quickSaved = p.shot("quick_saved");
    ASSERT_NE(quickSaved, nullptr);
    p.openGameMenu();
    RenameFlagship(p, "Bold");
    SDL_Surface* renamed = p.shot("quick_renamed");
    ASSERT_NE(renamed, nullptr);
    EXPECT_GT(DifferingPixels(quickSaved, renamed, kShipName), 0) << "the name did not change";
    SDL_FreeSurface(renamed);
    p.key("Escape", 1500ms);  // leave the game menu
    p.key("F6", 5s);
    s.pictures[5] = p.shot("quick_loaded");
    ASSERT_NE(s.pictures[5], nullptr);
    EXPECT_EQ(DifferingPixels(quickSaved, s.pictures[5], kShipName), 0) << "not the quick save's name";
    SDL_FreeSurface(quickSaved);
    EXPECT_EQ(program.count("QuickLoad: Failed"), 0);
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
}

// Starts a new game with no hyperspace encounters (a walk waits for none)
// and takes the offered names.
bool StartNewGame(fakes::XProgram& program, Player& p)
{
    if (!program.started() || !program.waitForLog("Entering the main menu.", 120s))
        return false;
    p.find();
    return p.found() && program.newGame();
}

TEST(SavedGameOnXvfb, SavedInHyperspaceAndLoadedFromTheMainMenu)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro", "--menu", "3do", "--nohqencounters"});
    Player p(display.name(), program);
    ASSERT_TRUE(StartNewGame(program, p)) << program.logTail();
    ASSERT_TRUE(program.flyOutOfSol()) << program.why() << program.logTail();
    ASSERT_TRUE(program.waitPolls(48)) << program.why();  // the arrival in hyperspace
    Shots s;

    // The hyperspace menu (on the star map), down to its game menu; save
    // into slot 0 as "In Hyperspace". The menu holds the flight.
    p.key("Return", 1500ms);
    for (int i = 0; i < 4; ++i)
        p.key("Down");
    p.key("Return", 1500ms);  // the game menu
    p.key("Return", 2s);      // save: the save screen
    p.key("Return", 1s);      // slot 0: name it
    p.type("In Hyperspace");
    p.key("Return", 2s);
    ASSERT_TRUE(program.waitForLog("Name: In Hyperspace", 20s)) << program.logTail();
    s.pictures[0] = p.shot("hyperspace_saved");
    ASSERT_NE(s.pictures[0], nullptr) << program.logTail();

    // Back in the hyperspace menu on "navigate": one up is the game menu;
    // its quit, "Yes", and the main menu.
    p.key("Up");
    p.key("Return", 1500ms);
    p.key("Down");
    p.key("Down");  // quit
    p.key("Return", 1500ms);
    p.key("Left");  // "Yes"
    p.key("Return", 5s);
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 30s, 2)) << program.logTail();

    // Load Game, slot 0: hyperspace at the saved coordinates.
    p.key("Down");
    p.key("Return", 4s);
    p.key("Return", 6s);
    ASSERT_TRUE(program.waitForLog("Loading > ", 20s)) << program.logTail();
    s.pictures[1] = p.shot("hyperspace_loaded");
    ASSERT_NE(s.pictures[1], nullptr);
    EXPECT_EQ(DifferingPixels(s.pictures[0], s.pictures[1], kCoordinates), 0) << "not the saved place";
    // Hyperspace's red sky, not a system's black one.
    const Region sky{0.05, 0.1, 0.7, 0.9};
    const int red = CountPixels(s.pictures[1], sky, [](int r, int g, int b) { return r > 20 && g < 10 && b < 10; });
    EXPECT_GT(red, 10000) << "not in hyperspace";
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
}

TEST(SavedGameOnXvfb, QuickSavedInOrbitAndQuickLoadedBackIntoOrbit)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro", "--nohqencounters"});
    Player p(display.name(), program);
    ASSERT_TRUE(StartNewGame(program, p)) << program.logTail();
    // The offered names, navigate; then up towards the sun and, once the
    // view closes in on the inner planets, at Mercury into its inner system
    // and on into its orbit, whose menu then takes keys.
    ASSERT_TRUE(program.flyIntoFirstPlanetOrbit()) << program.why() << program.logTail();
    Shots s;

    const fs::path saves = program.config() / "save";
    p.key("F5", 2s);
    ASSERT_TRUE(fakes::WaitFor(20s, [&] { return fs::exists(saves / "vrnsave.50"); })) << program.logTail();
    s.pictures[0] = p.shot("orbit_quick_saved");
    ASSERT_NE(s.pictures[0], nullptr);

    // Leave orbit (one item up from the scan wraps to it): flight again.
    p.key("Up", 500ms);
    p.key("Return", 2s);
    ASSERT_TRUE(program.waitForLog("Leaving orbit.", 20s)) << program.logTail();
    // The flight moves the calendar on: looked at until the date changed
    // (a day is a few seconds of flight), up to 60 shots.
    const Region date{0.805, 0.54, 0.99, 0.575};
    for (int i = 0; i < 60; ++i) {
        if (s.pictures[1])
            SDL_FreeSurface(s.pictures[1]);
        s.pictures[1] = p.shot("orbit_left");
        ASSERT_NE(s.pictures[1], nullptr) << program.why();
        if (DifferingPixels(s.pictures[0], s.pictures[1], date) > 0)
            break;
        program.waitState("ip", "8 frames of flight", 8, 10s, [](const fakes::XProgram::State&) { return false; });
    }
    ASSERT_NE(s.pictures[1], nullptr);

    // The quick load puts the flagship back into Mercury's orbit: its map
    // and its name as they were.
    p.key("F6", 5s);
    ASSERT_TRUE(program.waitScreenAfterLog("Entering orbit.", 30s, 2, true)) << program.why() << program.logTail();
    s.pictures[2] = p.shot("orbit_quick_loaded");
    ASSERT_NE(s.pictures[2], nullptr);
    const Region map{0.02, 0.71, 0.77, 0.98};
    const Region title{0.02, 0.0, 0.78, 0.035};
    EXPECT_GT(DifferingPixels(s.pictures[0], s.pictures[1], map), 1000) << "still in orbit after leaving it";
    EXPECT_EQ(DifferingPixels(s.pictures[0], s.pictures[2], map), 0) << "not the saved orbit's map";
    EXPECT_EQ(DifferingPixels(s.pictures[0], s.pictures[2], title), 0) << "not the saved world";
    // The calendar stands still in orbit: the saved date is back, though
    // the flight after leaving orbit moved it on.
    EXPECT_GT(DifferingPixels(s.pictures[0], s.pictures[1], date), 0) << "the flight did not move the date on";
    EXPECT_EQ(DifferingPixels(s.pictures[0], s.pictures[2], date), 0) << "not the saved date";
    EXPECT_EQ(program.count("QuickLoad: Failed"), 0);
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
}

}  // namespace

}  // namespace saved_game_xvfb_test
