// A new game as a player meets it, on an X server of the test's own: the
// main menu's New Game and the difficulty choice lead into the Sol system,
// and flying out of it into hyperspace beside Sol; turning and holding the
// thrust key flies the flagship, so that the coordinates in the message box
// change and the fuel number drops. The
// program's own screenshot key records both moments (copied into the build
// directory as hyperspace_xvfb_before.png and hyperspace_xvfb_after.png).
// Slow by nature: the logo, the menu and ten seconds of flight.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct Region {
    double x0, y0, x1, y1;  // fractions of the picture
};

// The number of pixels of a region that differ between two pictures of the
// same size.
int DifferingPixels(SDL_Surface* a, SDL_Surface* b, Region r)
{
    if (a->w != b->w || a->h != b->h)
        return -1;
    int n = 0;
    for (int y = int(r.y0 * a->h); y < int(r.y1 * a->h); ++y)
        for (int x = int(r.x0 * a->w); x < int(r.x1 * a->w); ++x) {
            const auto* pa = static_cast<const uint8_t*>(a->pixels) + y * a->pitch + x * a->format->BytesPerPixel;
            const auto* pb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch + x * b->format->BytesPerPixel;
            if (*reinterpret_cast<const uint32_t*>(pa) != *reinterpret_cast<const uint32_t*>(pb))
                ++n;
        }
    return n;
}

// Bright pixels of a region (the flagship, or its warp flash), unlike the
// dark hyperspace ground and its dim stars.
// The pixels of the region whose colour passes `test`.
template <typename Test>
int CountPixels(SDL_Surface* s, Region r, Test test)
{
    int n = 0;
    for (int y = int(r.y0 * s->h); y < int(r.y1 * s->h); ++y)
        for (int x = int(r.x0 * s->w); x < int(r.x1 * s->w); ++x) {
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            uint8_t cr, cg, cb;
            SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &cr, &cg, &cb);
            if (test(cr, cg, cb))
                ++n;
        }
    return n;
}

int LitPixels(SDL_Surface* s, Region r)
{
    return CountPixels(s, r, [](int cr, int cg, int cb) { return cr + cg + cb > 450; });
}

// Red text over the space window: the red alert's "ALIEN VESSELS".
int AlertPixels(SDL_Surface* s)
{
    return CountPixels(s, Region{0.2, 0.03, 0.6, 0.14}, [](int cr, int cg, int cb) { return cr > 150 && cg < 90 && cb < 90; });
}

// Takes a screenshot with the program's key and reads it once it is whole.
SDL_Surface* Screenshot(const std::string& display, const std::string& window, const fs::path& dir, int n)
{
    auto count = [&] {
        int k = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir, ec))
            k += e.path().extension() == ".png";
        return k;
    };
    const int before = count();
    fakes::RunXdotool(display, "key --window " + window + " F12");
    if (!fakes::WaitFor(60s, [&] { return count() > before; }))
        return nullptr;
    fs::path newest;
    fs::file_time_type when = fs::file_time_type::min();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".png" && e.last_write_time(ec) >= when) {
            when = e.last_write_time(ec);
            newest = e.path();
        }
    SDL_Surface* picture = nullptr;
    fakes::WaitFor(20s, [&] {
        if (SDL_RWops* rw = SDL_RWFromFile(newest.c_str(), "rb")) {
            picture = KMX_LoadPngFromStream(rw);
            SDL_RWclose(rw);
        }
        return picture != nullptr;
    });
    if (picture)
        fs::copy_file(newest, fs::path(VRN_BINARY_DIR) / (n == 0 ? "hyperspace_xvfb_before.png" : "hyperspace_xvfb_after.png"),
                      fs::copy_options::overwrite_existing, ec);
    return picture;
}

TEST(HyperspaceOnXvfb, NewGameFliesFromSolBurningFuel)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro"});
    const fs::path config = program.config();
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(fakes::WaitFor(120s, [&] { return program.count("Entering the main menu.") > 0; })) << program.log();
    std::this_thread::sleep_for(1500ms);
    std::string window;
    fakes::RunXdotool(display.name(), "search --onlyvisible --name .", &window);
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());

    // New Game, then the normal difficulty.
    fakes::RunXdotool(display.name(), "key --window " + window + " Return");
    std::this_thread::sleep_for(3s);
    fakes::RunXdotool(display.name(), "key --window " + window + " Return");
    // The game starts in the Sol system: take the offered names of the
    // captain and the flagship, navigate from the flagship menu, turn around
    // and fly out through the bottom of the window.
    ASSERT_TRUE(fakes::WaitFor(60s, [&] { return program.count("solarsys/flagship.ani") > 0; })) << program.log();
    std::this_thread::sleep_for(3s);
    for (int name = 0; name < 2; ++name) {
        fakes::RunXdotool(display.name(), "key --window " + window + " Return");
        std::this_thread::sleep_for(1s);
    }
    fakes::RunXdotool(display.name(), "key --window " + window + " Up");
    std::this_thread::sleep_for(500ms);
    fakes::RunXdotool(display.name(), "key --window " + window + " Return");
    std::this_thread::sleep_for(1s);
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Left");
    std::this_thread::sleep_for(4s);
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Left");
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Up");
    const bool left = fakes::WaitFor(60s, [&] { return program.count("flagship/hyperspace.ani") > 0; });
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Up");
    ASSERT_TRUE(left) << program.log();
    std::this_thread::sleep_for(4s);  // the flagship's arrival

    const fs::path shots = config / "screenshots";
    SDL_Surface* before = Screenshot(display.name(), window, shots, 0);
    ASSERT_NE(before, nullptr) << program.log();
    // Sol lies straight ahead: turn off its way first.
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Right");
    std::this_thread::sleep_for(1500ms);
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Right");
    fakes::RunXdotool(display.name(), "keydown --window " + window + " Up");
    std::this_thread::sleep_for(10s);
    fakes::RunXdotool(display.name(), "keyup --window " + window + " Up");
    std::this_thread::sleep_for(500ms);
    SDL_Surface* after = Screenshot(display.name(), window, shots, 1);
    ASSERT_NE(after, nullptr) << program.log();

    const Region coordinates{0.60, 0.0, 0.78, 0.035};
    const Region fuel{0.86, 0.15, 0.94, 0.185};  // the upper number of the panel
    const Region flagship{0.36, 0.46, 0.46, 0.62};  // the centre of the space window
    EXPECT_GT(DifferingPixels(before, after, coordinates), 0) << "the coordinates did not change";
    EXPECT_GT(DifferingPixels(before, after, fuel), 0) << "the fuel number did not change";
    EXPECT_GT(LitPixels(before, flagship), 10) << "no flagship at the window's centre";
    // A group may close in on the way: the red alert then fills the space
    // window instead of the flagship.
    if (AlertPixels(after) < 20) {
        EXPECT_GT(LitPixels(after, flagship), 10) << "no flagship at the window's centre";
    }
    SDL_FreeSurface(before);
    SDL_FreeSurface(after);
}

}  // namespace
