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
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Pixels of the right-hand status panel in the blue of the panel screens'
// rows and frame (0x00, 0x00, 0xA5).
int PanelBluePixels(SDL_Surface* s)
{
    int n = 0;
    for (int y = int(0.1 * s->h); y < int(0.9 * s->h); ++y)
        for (int x = int(0.8 * s->w); x < s->w; ++x) {
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            uint8_t r, g, b;
            SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &r, &g, &b);
            n += r < 20 && g < 20 && b > 140 && b < 190;
        }
    return n;
}

int DifferingPanelPixels(SDL_Surface* a, SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h)
        return -1;
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = int(0.8 * a->w); x < a->w; ++x) {
            const auto* pa = static_cast<const uint8_t*>(a->pixels) + y * a->pitch + x * a->format->BytesPerPixel;
            const auto* pb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch + x * b->format->BytesPerPixel;
            n += *reinterpret_cast<const uint32_t*>(pa) != *reinterpret_cast<const uint32_t*>(pb);
        }
    return n;
}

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
    ASSERT_TRUE(fakes::WaitFor(120s, [&] { return program.count("Entering the main menu.") > 0; })) << program.log();
    std::this_thread::sleep_for(1500ms);
    std::string window;
    fakes::RunXdotool(display.name(), "search --onlyvisible --name .", &window);
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());
    auto key = [&](const std::string& k, std::chrono::milliseconds pause = 700ms) {
        fakes::RunXdotool(display.name(), "key --window " + window + " " + k);
        std::this_thread::sleep_for(pause);
    };

    key("Return", 3s);  // New Game
    key("Return");      // normal difficulty
    // The game starts in the Sol system with the flagship menu open.
    ASSERT_TRUE(fakes::WaitFor(60s, [&] { return program.count("solarsys/flagship.ani") > 0; })) << program.log();
    std::this_thread::sleep_for(3s);
    // The new game asks for the captain's and the flagship's names: the
    // offered ones are taken.
    fakes::RunXdotool(display.name(), "key --window " + window + " Return");
    std::this_thread::sleep_for(1s);
    fakes::RunXdotool(display.name(), "key --window " + window + " Return");
    std::this_thread::sleep_for(1s);
    SDL_Surface* flight = Screenshot(program, 0);
    ASSERT_NE(flight, nullptr) << program.log();

    // The menu (text layout): star map, ship status, game menu, navigate.
    // Ship status opens the second list with cargo selected. The hold is
    // empty, so the jettison only sounds its failure.
    key("Down");
    key("Return");
    key("Return", 1500ms);
    key("Return");
    SDL_Surface* cargo = Screenshot(program, 1);
    ASSERT_NE(cargo, nullptr) << program.log();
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
    ASSERT_NE(roster, nullptr) << program.log();
    key("Return");
    key("Up", 1000ms);
    SDL_Surface* moved = Screenshot(program, 3);
    ASSERT_NE(moved, nullptr) << program.log();
    EXPECT_GT(DifferingPanelPixels(roster, moved), 0) << "moving crew changed nothing in the panel";
    key("Escape");
    key("Escape");
    key("Escape", 1500ms);
    EXPECT_EQ(program.count("AddressSanitizer"), 0) << program.log();
    SDL_FreeSurface(flight);
    SDL_FreeSurface(cargo);
    SDL_FreeSurface(roster);
    SDL_FreeSurface(moved);
}

}  // namespace
