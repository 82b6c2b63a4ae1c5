// The program as a person meets it: on an X server of the test's own (Xvfb)
// with SDL's x11 driver, the default content shows the logo, the title and
// the main menu; the program's own screenshot key writes the menu with its
// five labels; Up then Return chooses quit and the program ends with 0.
// Leaving the fleet battle mode by its quit item comes back to the menu; only
// the menu's own quit ends the program.
// Slow by nature (the logo and title take some seconds).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace main_menu_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Rows (in logical 320x240 pixels) holding the label green 0x007300. The
// highlighted label pulses, so a line or two of it may be off the green for
// a moment: green lines at most three apart belong to one label.
int LabelRows(SDL_Surface* s)
{
    const double scale = s->w / 320.0;
    int rows = 0;
    int lastGreen = -100;
    for (int y = 0; y < 120; ++y) {
        int green = 0;
        const int py = static_cast<int>(y * scale + scale / 2);
        for (int x = 80; x < 240; ++x) {
            const int px = static_cast<int>(x * scale + scale / 2);
            const auto* p = static_cast<const uint8_t*>(s->pixels) + py * s->pitch + px * s->format->BytesPerPixel;
            uint8_t r, g, b;
            SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &r, &g, &b);
            if (r < 60 && g > 90 && b < 60)
                ++green;
        }
        if (green > 3) {
            if (y - lastGreen > 3)
                ++rows;
            lastGreen = y;
        }
    }
    return rows;
}

TEST(MainMenuOnX11, LabelsAreDrawnAndUpReturnQuits)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    const std::string config = dir / "config";
    const std::string log = dir / "stderr.log";
    const std::string program = std::string(VRN_BINARY_DIR) + "/vantorix";
    const std::string content = std::string(VRN_BINARY_DIR) + "/content";

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("DISPLAY", display.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VRN_NO_MESSAGE_BOX", "1", 1);
        // SDL's X11 and GL libraries keep allocations for the life of the
        // process, out of reach of our code; the program's own leaks are
        // checked by the headless runs (tests/program).
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (!freopen(log.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
            _exit(126);
        execl(program.c_str(), "vantorix", "--safe", "--sound", "none", "--contentdir", content.c_str(),
              "--configdir", config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto stop = [&] {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    };

    // The logo and the title come first, then the menu fades in.
    if (!fakes::WaitFor(90s, [&] { return fakes::ReadWholeFile(log).find("Entering the main menu.") != std::string::npos; })) {
        stop();
        FAIL() << "no main menu:\n" << fakes::ReadWholeFile(log);
    }
    std::this_thread::sleep_for(1500ms);
    std::string window;
    fakes::RunXdotool(display.name(), "search --onlyvisible --name .", &window);
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());

    fakes::RunXdotool(display.name(), "key --window " + window + " F12");
    const fs::path shots = fs::path(config) / "screenshots";
    fs::path shot;
    const bool written = fakes::WaitFor(20s, [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(shots, ec))
            if (e.path().extension() == ".png" && e.file_size(ec) > 0) {
                shot = e.path();
                return true;
            }
        return false;
    });
    if (!written) {
        stop();
        FAIL() << "no screenshot:\n" << fakes::ReadWholeFile(log);
    }
    // The file is written in place: read it until it loads whole.
    SDL_Surface* picture = nullptr;
    fakes::WaitFor(20s, [&] {
        if (SDL_RWops* rw = SDL_RWFromFile(shot.c_str(), "rb")) {
            picture = KMX_LoadPngFromStream(rw);
            SDL_RWclose(rw);
        }
        return picture != nullptr;
    });
    ASSERT_NE(picture, nullptr) << shot;
    EXPECT_EQ(LabelRows(picture), 5) << shot;
    SDL_FreeSurface(picture);

    // Up from the first item reaches quit; Return chooses it.
    fakes::RunXdotool(display.name(), "key --window " + window + " Up");
    std::this_thread::sleep_for(400ms);
    fakes::RunXdotool(display.name(), "key --window " + window + " Return");
    int status = -1;
    const bool ended = fakes::WaitFor(30s, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        stop();
        FAIL() << "the program did not end:\n" << fakes::ReadWholeFile(log);
    }
    ASSERT_TRUE(WIFEXITED(status)) << fakes::ReadWholeFile(log);
    EXPECT_EQ(WEXITSTATUS(status), 0) << fakes::ReadWholeFile(log);
}

TEST(MainMenuOnX11, QuitInTheFleetModeReturnsToTheMenu)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    // --melee passes through the menu once, straight into the fleet mode.
    fakes::XProgram program(display.name(), dir.path(), {"--melee"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForLog("Entering the fleet battle mode.", 90s)) << program.logTail();
    ASSERT_TRUE(program.waitPolls(8)) << program.why();
    ASSERT_EQ(program.count("Entering the main menu."), 1) << program.logTail();

    // The list starts on the battle item; four down is quit.
    program.keys({"Down", "Down", "Down", "Down", "Return"});
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 30s, 2)) << program.logTail();
    program.waitPolls(8);
    ASSERT_FALSE(program.ended()) << "the program ended instead of showing the menu:\n" << program.logTail();
    // Looked at until the menu has faded in with its five labels (up to 30
    // shots).
    SDL_Surface* menu = nullptr;
    for (int i = 0; i < 30; ++i) {
        if (menu)
            SDL_FreeSurface(menu);
        menu = program.screenshot();
        ASSERT_NE(menu, nullptr) << program.why() << program.logTail();
        if (LabelRows(menu) == 5)
            break;
    }
    EXPECT_EQ(LabelRows(menu), 5);
    SDL_FreeSurface(menu);

    // The menu's own quit still ends the program, with 0: up to Quit, by
    // the item the new menu logs its cursor on.
    const std::string cursor = "The main menu's cursor is on ";
    ASSERT_TRUE(program.waitForLog(cursor, 30s, 2)) << program.logTail();
    ASSERT_TRUE(program.pressUntilLine("Up", cursor, cursor + "Quit.", 6)) << program.why() << program.logTail();
    program.keys({"Return"});
    ASSERT_TRUE(fakes::WaitFor(30s, [&] { return program.ended(); })) << program.logTail();
    ASSERT_TRUE(WIFEXITED(program.status())) << program.logTail();
    EXPECT_EQ(WEXITSTATUS(program.status()), 0) << program.logTail();
}

}  // namespace

}  // namespace main_menu_xvfb_test
