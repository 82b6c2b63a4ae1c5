// The setup menu as a player uses it, on an X server of the test's own
// (Xvfb): from the main menu into Setup; the scaler changed on the graphics
// screen, the music volume lowered, a second key for the menu's "down"
// bound and saved, the seed type and a custom seed set for new games; then
// Setup is left. The configuration files hold every change, and a second
// start that reads them goes down the main menu with the new key and starts
// a new game on the seed. Slow by nature (two starts of the program).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"

namespace setup_menu_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The line the main menu logs when its cursor comes to an item.
const std::string mainMenu = "The main menu's cursor is on ";

// Waits for the setup screen of that name to be shown (the n-th time).
bool Shown(fakes::XProgram& p, const std::string& screen, int times = 1)
{
    return p.waitForLog("Setup screen: " + screen + "\n", 20s, times);
}

TEST(SetupMenuOnX11, SettingsChangedInTheMenuAreUsedAtTheNextStart)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << display.failure();
    qiotest::TempDir dir;
    {
        fakes::XProgram program(display.name(), dir.path(), {"--skipintro"});
        ASSERT_TRUE(program.waitForLog("Main menu shown.", 90s)) << program.logTail();
        ASSERT_TRUE(program.waitPolls(4)) << program.why();
        // Down the main menu to Setup, by the item it logs its cursor on.
        ASSERT_TRUE(program.pressUntilLine("Down", mainMenu, mainMenu + "Setup.", 6))
            << program.why() << program.logTail();
        program.keys({"Return"});
        ASSERT_TRUE(Shown(program, "Main")) << program.logTail();

        // Graphics: the seventh line is the scaler; one step right is
        // bilinear.
        program.keys({"Return"});
        ASSERT_TRUE(Shown(program, "Graphics")) << program.logTail();
        program.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Right", "Return"});
        SDL_Surface* shot = program.screenshot();
        ASSERT_NE(shot, nullptr);
        SDL_FreeSurface(shot);
        program.keys({"Escape"});
        ASSERT_TRUE(Shown(program, "Main", 2)) << program.logTail();

        // Sound: the music volume two steps down.
        program.keys({"Down", "Down", "Down", "Return"});
        ASSERT_TRUE(Shown(program, "Sound")) << program.logTail();
        program.keys({"Left", "Left", "Escape"});
        ASSERT_TRUE(Shown(program, "Main", 3)) << program.logTail();

        // Controls, menu keys: "down" (the seventh entry), second column,
        // takes K; then "Save menu keys", three lines up from the top.
        program.keys({"Down", "Down", "Return"});
        ASSERT_TRUE(Shown(program, "Controls")) << program.logTail();
        program.keys({"Down", "Down", "Down", "Down", "Down", "Return"});
        ASSERT_TRUE(Shown(program, "Menu keys")) << program.logTail();
        program.keys({"Down", "Down", "Down", "Down", "Down", "Down", "Right", "Return"});
        // The key to bind is read as it comes, with no input polls (and no
        // press to be taken); the menu polls again once it has it.
        program.xdotool("key --window " + program.window() + " k");
        ASSERT_TRUE(program.waitPolls(8)) << program.why();
        for (int i = 0; i < 9; ++i)
            program.keys({"Up"});
        program.keys({"Return"});
        ASSERT_TRUE(fakes::WaitFor(10s, [&] { return fs::exists(program.config() / "override.cfg"); }))
            << program.logTail();
        program.keys({"Escape"});  // back to the controls
        ASSERT_TRUE(Shown(program, "Controls", 2)) << program.logTail();
        program.keys({"Escape"});
        ASSERT_TRUE(Shown(program, "Main", 4)) << program.logTail();

        // New game: seed type MRQ, and a seed of our own.
        program.keys({"Down", "Down", "Return"});
        ASSERT_TRUE(Shown(program, "New game")) << program.logTail();
        program.keys({"Down", "Down", "Down", "Down", "Down", "Right", "Right", "Return", "Down", "Down", "Return"});
        ASSERT_TRUE(program.waitPolls(4)) << program.why();
        program.keys({"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
        program.xdotool("type --window " + program.window() + " --delay 60 424242");
        ASSERT_TRUE(program.waitPolls(8)) << program.why();
        program.keys({"Return"});
        ASSERT_TRUE(program.waitPolls(4)) << program.why();
        program.keys({"Escape"});
        ASSERT_TRUE(Shown(program, "Main", 5)) << program.logTail();
        // Leave Setup: the files are written.
        program.keys({"Escape"});
        ASSERT_TRUE(fakes::WaitFor(20s, [&] { return fs::exists(program.config() / "brimhold.cfg"); }))
            << program.logTail();
    }
    const fs::path config = fs::path(dir.path()) / "config";
    const std::string vrn = fakes::ReadWholeFile(config / "vrn.cfg");
    const std::string brimhold = fakes::ReadWholeFile(config / "brimhold.cfg");
    const std::string overrides = fakes::ReadWholeFile(config / "override.cfg");
    EXPECT_NE(vrn.find("scaler = STRING:bilinear"), std::string::npos) << vrn;
    EXPECT_NE(vrn.find("musicvol = INT32:90"), std::string::npos) << vrn;
    EXPECT_NE(brimhold.find("seedType = INT32:2"), std::string::npos) << brimhold;
    EXPECT_NE(brimhold.find("customSeed = INT32:424242"), std::string::npos) << brimhold;
    EXPECT_NE(overrides.find("down.2 = STRING:key k"), std::string::npos) << overrides;
    EXPECT_NE(fakes::ReadWholeFile(config / "flight.cfg").find("version = STRING:0.8.5"), std::string::npos);

    // The second start reads the files: K goes down the main menu to Setup,
    // and a new game takes the seed.
    fakes::XProgram again(display.name(), dir.path(), {"--skipintro"}, false);
    ASSERT_TRUE(again.waitForLog("Main menu shown.", 90s)) << again.logTail();
    ASSERT_TRUE(again.waitPolls(4)) << again.why();
    // K is a menu key now: it is pressed until the menu's cursor is on
    // Setup, each press waited for until the menu took it.
    for (int i = 0; again.lastLine(mainMenu) != mainMenu + "Setup."; ++i) {
        ASSERT_LT(i, 6) << "K did not move the main menu's cursor to Setup: " << again.lastLine(mainMenu);
        const int before = again.presses();
        again.xdotool("key --window " + again.window() + " k");
        ASSERT_TRUE(again.waitState("input", "the press of K to be taken", 100000, 20s,
                                    [&](const fakes::XProgram::State&) { return again.presses() > before; }))
            << again.why();
        again.waitPolls(4);
    }
    again.keys({"Return"});
    ASSERT_TRUE(Shown(again, "Main")) << again.logTail();
    EXPECT_NE(again.log().find("ScreenWidth"), 0u);
    again.keys({"Escape"});
    ASSERT_TRUE(again.waitPolls(8)) << again.why();
    ASSERT_TRUE(again.pressUntilLine("Up", mainMenu, mainMenu + "New Game.", 6)) << again.why() << again.logTail();
    again.keys({"Return"});
    ASSERT_TRUE(again.waitPolls(8)) << again.why();
    ASSERT_TRUE(again.pressUntil("Return", "New Game Seed: ")) << again.why() << again.logTail();
    ASSERT_TRUE(again.waitForLog("New Game Seed: 424242", 30s)) << again.logTail();
    EXPECT_NE(again.log().find("New Game Seed Type: MRQ"), std::string::npos) << again.logTail();
}

}  // namespace

}  // namespace setup_menu_xvfb_test
