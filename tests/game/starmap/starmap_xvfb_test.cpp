// The star map as a player uses it, on an X server of the test's own: from
// the hyperspace menu into the map, zoom in and out, move the cursor,
// search "sol", set a destination beside it (its line and, with the fuel
// range shown, its circle), leave and let the autopilot fly. A seeded universe (seed type 3, seed 1234) shows another map, the
// same after a restart; with the warp cheat, leaving the map with a
// destination jumps there at once. Screenshots of each step are copied into
// the build directory as starmap_xvfb_*.png. Slow by nature: four program
// starts, each with the logo and the main menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Region {
    double x0, y0, x1, y1;
};

const Region kMapWindow{0.03, 0.05, 0.76, 0.97};
const Region kTitle{0.03, 0.0, 0.56, 0.035};
const Region kCoordinates{0.60, 0.0, 0.78, 0.035};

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

int Differing(SDL_Surface* a, SDL_Surface* b, Region r)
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

// The map's grid: dark blue lines on black.
int GridPixels(SDL_Surface* s)
{
    return CountPixels(s, kMapWindow, [](int r, int g, int b) { return r < 16 && g < 16 && b >= 0x30 && b <= 0x42; });
}

// The dotted autopilot line (0xFFFF2121 as 0xAABBGGRR: blue).
int LinePixels(SDL_Surface* s)
{
    return CountPixels(s, kMapWindow, [](int r, int g, int b) { return b > 230 && r > 20 && r < 50 && g > 20 && g < 50; });
}

struct Surface {
    SDL_Surface* s = nullptr;
    explicit Surface(SDL_Surface* p) : s(p) {}
    ~Surface() { SDL_FreeSurface(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

class StarMapOnXvfb : public testing::Test {
protected:
    void SetUp() override
    {
        if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
        display_ = std::make_unique<fakes::VirtualDisplay>("800x600x24");
        ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    }

    // A new game, out of the Sol system into hyperspace beside it.
    std::unique_ptr<fakes::XProgram> StartGame(const fs::path& dir, std::vector<std::string> args)
    {
        args.insert(args.begin(), "--skipintro");
        auto p = std::make_unique<fakes::XProgram>(display_->name(), dir, args);
        if (!p->started() || !fakes::WaitFor(120s, [&] { return p->count("Entering the main menu.") > 0; }))
            return nullptr;
        std::this_thread::sleep_for(1500ms);
        p->keys({"Return"});
        std::this_thread::sleep_for(3s);
        p->keys({"Return"});
        if (!p->flyOutOfSol())
            return nullptr;
        std::this_thread::sleep_for(4s);  // the flagship's arrival
        return p;
    }

    // Hyperspace menu, its first item: the star map.
    static void OpenMap(fakes::XProgram& p)
    {
        p.keys({"Return"});
        std::this_thread::sleep_for(1500ms);
        p.keys({"Return"});
        std::this_thread::sleep_for(3s);
    }

    static SDL_Surface* Shot(fakes::XProgram& p, const char* name)
    {
        std::this_thread::sleep_for(1100ms);  // one shot per second: names carry the second
        fs::path where;
        SDL_Surface* s = p.screenshot(&where);
        std::error_code ec;
        if (s)
            fs::copy_file(where, fs::path(VRN_BINARY_DIR) / (std::string("starmap_xvfb_") + name + ".png"),
                          fs::copy_options::overwrite_existing, ec);
        return s;
    }

    std::unique_ptr<fakes::VirtualDisplay> display_;
};

TEST_F(StarMapOnXvfb, ZoomSearchSelectAndFly)
{
    qiotest::TempDir dir;
    auto p = StartGame(dir.path(), {"--fuelrange", "3"});
    ASSERT_NE(p, nullptr);
    Surface flight(Shot(*p, "flight"));
    ASSERT_NE(flight.s, nullptr) << p->log();
    EXPECT_LT(GridPixels(flight.s), 100) << "hyperspace has no grid";

    OpenMap(*p);
    Surface map(Shot(*p, "map"));
    ASSERT_NE(map.s, nullptr) << p->log();
    EXPECT_GT(GridPixels(map.s), 1000) << "no star map grid";

    p->keys({"KP_Add", "KP_Add"});
    std::this_thread::sleep_for(1s);
    Surface zoomed(Shot(*p, "zoomed"));
    ASSERT_NE(zoomed.s, nullptr);
    EXPECT_GT(Differing(map.s, zoomed.s, kMapWindow), 2000) << "zooming in changed nothing";
    p->keys({"KP_Subtract"});
    p->keys({"Right", "Right", "Right", "Up", "Up"});
    std::this_thread::sleep_for(1s);
    Surface moved(Shot(*p, "moved"));
    ASSERT_NE(moved.s, nullptr);
    EXPECT_GT(Differing(zoomed.s, moved.s, kCoordinates), 0) << "the cursor's coordinates did not change";

    // Search "sol" and accept: the cursor is back on Sol; select sets the
    // destination there.
    p->keys({"slash", "s", "o", "l"});
    std::this_thread::sleep_for(1s);
    Surface typed(Shot(*p, "search"));
    ASSERT_NE(typed.s, nullptr);
    EXPECT_GT(Differing(moved.s, typed.s, kTitle), 0) << "the title did not show the search";
    p->keys({"Return"});
    std::this_thread::sleep_for(1s);
    // On a loaded machine a key of the search can come too late for it: the
    // search is typed again until the cursor stands on Sol (the coordinates
    // the map opened with).
    for (int again = 0; again < 3; ++again) {
        Surface found(Shot(*p, "found"));
        ASSERT_NE(found.s, nullptr);
        if (Differing(map.s, found.s, kCoordinates) == 0)
            break;
        p->keys({"slash", "s", "o", "l"});
        std::this_thread::sleep_for(1s);
        p->keys({"Return"});
        std::this_thread::sleep_for(1s);
    }
    // Back at zoom 0, move off Sol's system so the line shows, but stay
    // within the new game's fuel, so that the fuel left at the destination
    // draws its circle; then select.
    p->keys({"KP_Subtract"});
    p->keys({"Right", "Right", "Up", "Return"});
    std::this_thread::sleep_for(1s);
    Surface chosen(Shot(*p, "destination"));
    ASSERT_NE(chosen.s, nullptr);
    EXPECT_GT(LinePixels(chosen.s), 3) << "no autopilot line to the destination";
    EXPECT_GT(CountPixels(chosen.s, kMapWindow, [](int r, int g, int b) { return r == 0x52 && g == 0x52 && b == 0x52; }),
              10)
        << "no destination circle";

    // Leave: the autopilot flies there, so the flagship's coordinates move.
    p->keys({"Escape"});
    std::this_thread::sleep_for(2s);
    Surface leaving(Shot(*p, "autopilot1"));
    std::this_thread::sleep_for(3s);
    Surface later(Shot(*p, "autopilot2"));
    ASSERT_NE(leaving.s, nullptr);
    ASSERT_NE(later.s, nullptr);
    EXPECT_LT(GridPixels(leaving.s), 100) << "the map did not close";
    EXPECT_GT(Differing(leaving.s, later.s, kCoordinates), 0) << "the autopilot does not fly";
}

TEST_F(StarMapOnXvfb, ASeededUniverseIsTheSameAfterARestart)
{
    SDL_Surface* maps[3] = {};
    const std::vector<std::string> runs[3] = {{}, {"--seedtype", "3", "--customseed", "1234"},
                                              {"--seedtype", "3", "--customseed", "1234"}};
    for (int i = 0; i < 3; ++i) {
        qiotest::TempDir dir;
        auto p = StartGame(dir.path(), runs[i]);
        ASSERT_NE(p, nullptr) << "run " << i;
        if (i > 0) {
            EXPECT_GT(p->count("Starting map generation using seed 1234."), 0) << p->log();
        }
        OpenMap(*p);
        maps[i] = Shot(*p, i == 0 ? "default" : (i == 1 ? "seeded" : "seeded_again"));
        ASSERT_NE(maps[i], nullptr) << p->log();
    }
    // Right of the flagship's fuel disc: the flagship drifts a little on
    // arrival, and its marker pulses.
    const Region stars{0.25, 0.05, 0.76, 0.97};
    EXPECT_EQ(Differing(maps[1], maps[2], stars), 0) << "the same seed made another map";
    EXPECT_GT(Differing(maps[0], maps[1], stars), 2000) << "the seed changed nothing";
    for (SDL_Surface* s : maps)
        SDL_FreeSurface(s);
}

TEST_F(StarMapOnXvfb, TheWarpCheatJumpsAtOnce)
{
    qiotest::TempDir dir;
    // No hyperspace encounter: one closing in after the jump would move the
    // flagship on, as the autopilot would.
    auto p = StartGame(dir.path(), {"--bubblewarp", "--nohqencounters"});
    ASSERT_NE(p, nullptr);
    Surface before(Shot(*p, "warp_before"));
    ASSERT_NE(before.s, nullptr);
    OpenMap(*p);
    p->keys({"Right", "Right", "Right", "Right", "Right", "Up", "Up", "Up", "Return"});
    std::this_thread::sleep_for(1s);
    Surface map(Shot(*p, "warp_map"));
    ASSERT_NE(map.s, nullptr);
    p->keys({"Escape"});
    std::this_thread::sleep_for(2s);
    Surface arrived(Shot(*p, "warp_arrived"));
    std::this_thread::sleep_for(2s);
    Surface still(Shot(*p, "warp_still"));
    ASSERT_NE(arrived.s, nullptr);
    ASSERT_NE(still.s, nullptr);
    // The flagship stands somewhere else at once, and no flight moves it on
    // (the autopilot would).
    EXPECT_GT(Differing(before.s, arrived.s, kCoordinates), 0) << "the flagship did not jump";
    EXPECT_EQ(Differing(arrived.s, still.s, kCoordinates), 0) << "the flagship is still flying";
}

}  // namespace
