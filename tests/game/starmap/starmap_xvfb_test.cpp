// The star map as a player uses it, on an X server of the test's own: from
// the hyperspace menu into the map, zoom in and out, move the cursor,
// search "sol", set a destination beside it (its line and, with the fuel
// range shown, its circle), leave and let the autopilot fly. A seeded
// universe (seed type 3, seed 1234) shows another map, the same after a
// restart; with the warp cheat, leaving the map with a destination puts the
// flagship there at once. Screenshots of each step are copied into
// the build directory as starmap_xvfb_*.png. Slow by nature: four program
// starts, each with the logo and the main menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/qio/qio_fixtures.h"
#include "fakes/screen_regions.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"

namespace starmap_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using fakes::CountPixels;
using fakes::DifferingPixels;
using fakes::Region;

const Region kMapWindow{0.03, 0.05, 0.76, 0.97};
const Region kTitle{0.03, 0.0, 0.56, 0.035};
const Region kCoordinates{0.60, 0.0, 0.78, 0.035};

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

    // A new game, out of the Sol system into hyperspace beside it. No fleet
    // comes to meet the flagship: the probe that seeks out a new game's
    // flagship would otherwise end the map walk at a time of its own.
    std::unique_ptr<fakes::XProgram> StartGame(const fs::path& dir, std::vector<std::string> args)
    {
        args.insert(args.begin(), "--nohqencounters");
        return fakes::StartNewGameInHyperspace(display_->name(), dir, args);
    }

    // Hyperspace menu, its first item: the star map. The map drops the keys
    // that come while it opens, so this waits until its grid shows (a
    // loaded machine can take far longer than usual).
    static void OpenMap(fakes::XProgram& p)
    {
        p.keys({"Return"});
        p.waitPolls(8);
        p.keys({"Return"});
        fakes::WaitFor(60s, [&] {
            Surface shown(p.screenshot());
            return shown.s && GridPixels(shown.s) > 1000;
        });
        p.waitPolls(8);
    }

    // Open the search and type "sol" once its prompt is up: a letter that
    // comes before would act as a map key.
    static void Search(fakes::XProgram& p)
    {
        p.keys({"slash"});
        p.waitPolls(8);
        p.xdotool("type --window " + p.window() + " --delay 60 sol");
        p.waitPolls(8);
    }

    static SDL_Surface* Shot(fakes::XProgram& p, const char* name)
    {
        return fakes::KeepNextScreenshot(p, std::string("starmap_xvfb_") + name + ".png");
    }

    std::unique_ptr<fakes::VirtualDisplay> display_;
};

TEST_F(StarMapOnXvfb, ZoomSearchSelectAndFly)
{
    qiotest::TempDir dir;
    auto p = StartGame(dir.path(), {"--fuelrange", "3"});
    ASSERT_NE(p, nullptr);
    Surface flight(Shot(*p, "flight"));
    ASSERT_NE(flight.s, nullptr) << p->logTail();
    EXPECT_LT(GridPixels(flight.s), 100) << "hyperspace has no grid";

    OpenMap(*p);
    Surface map(Shot(*p, "map"));
    ASSERT_NE(map.s, nullptr) << p->logTail();
    EXPECT_GT(GridPixels(map.s), 1000) << "no star map grid";

    p->keys({"KP_Add", "KP_Add"});
    p->waitPolls(8);
    Surface zoomed(Shot(*p, "zoomed"));
    ASSERT_NE(zoomed.s, nullptr);
    EXPECT_GT(DifferingPixels(map.s, zoomed.s, kMapWindow), 2000) << "zooming in changed nothing";
    p->keys({"KP_Subtract"});
    p->keys({"Right", "Right", "Right", "Up", "Up"});
    p->waitPolls(8);
    Surface moved(Shot(*p, "moved"));
    ASSERT_NE(moved.s, nullptr);
    EXPECT_GT(DifferingPixels(zoomed.s, moved.s, kCoordinates), 0) << "the cursor's coordinates did not change";

    // Search "sol" and accept: the cursor moves onto Sol. (Searching again
    // would go on to the next match, so this searches once.)
    Search(*p);
    Surface typed(Shot(*p, "search"));
    ASSERT_NE(typed.s, nullptr);
    EXPECT_GT(DifferingPixels(moved.s, typed.s, kTitle), 0) << "the title did not show the search";
    p->keys({"Return"});
    p->waitPolls(8);
    Surface found(Shot(*p, "found"));
    ASSERT_NE(found.s, nullptr);
    EXPECT_GT(DifferingPixels(moved.s, found.s, kCoordinates), 0) << "the search did not move the cursor";

    // Back at zoom 0, move off Sol's system so the line shows, but stay
    // within the new game's fuel, so that the fuel left at the destination
    // draws its circle; then select.
    p->keys({"KP_Subtract", "KP_Subtract", "KP_Subtract"});
    p->keys({"Right", "Right", "Up", "Return"});
    p->waitPolls(8);
    Surface chosen(Shot(*p, "destination"));
    ASSERT_NE(chosen.s, nullptr);
    EXPECT_GT(LinePixels(chosen.s), 3) << "no autopilot line to the destination";
    EXPECT_GT(CountPixels(chosen.s, kMapWindow, [](int r, int g, int b) { return r == 0x52 && g == 0x52 && b == 0x52; }),
              10)
        << "no destination circle";

    // Leave: the autopilot flies there, so the flagship's coordinates move.
    const uint32_t mapped = p->state("hyper").frame;
    p->keys({"Escape"});
    ASSERT_TRUE(p->waitState("hyper", "flight after the map", 100000, 60s,
                             [&](const fakes::XProgram::State& l) { return l.frame > mapped + 8; }))
        << p->why();
    Surface leaving(Shot(*p, "autopilot1"));
    ASSERT_NE(leaving.s, nullptr);
    // Looked at again as the flight goes on, until the coordinates move
    // (up to 30 shots, 8 frames apart).
    std::unique_ptr<Surface> later;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(p->waitFrames("hyper", 8)) << p->why();
        later = std::make_unique<Surface>(Shot(*p, "autopilot2"));
        ASSERT_NE(later->s, nullptr);
        if (DifferingPixels(leaving.s, later->s, kCoordinates) > 0)
            break;
    }
    EXPECT_LT(GridPixels(leaving.s), 100) << "the map did not close";
    EXPECT_GT(DifferingPixels(leaving.s, later->s, kCoordinates), 0) << "the autopilot does not fly";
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
            EXPECT_GT(p->count("Starting map generation using seed 1234."), 0) << p->logTail();
        }
        OpenMap(*p);
        maps[i] = Shot(*p, i == 0 ? "default" : (i == 1 ? "seeded" : "seeded_again"));
        ASSERT_NE(maps[i], nullptr) << p->logTail();
    }
    // Right of the flagship's fuel disc: the flagship drifts a little on
    // arrival, and its marker pulses.
    const Region stars{0.25, 0.05, 0.76, 0.97};
    EXPECT_EQ(DifferingPixels(maps[1], maps[2], stars), 0) << "the same seed made another map";
    EXPECT_GT(DifferingPixels(maps[0], maps[1], stars), 2000) << "the seed changed nothing";
    for (SDL_Surface* s : maps)
        SDL_FreeSurface(s);
}

TEST_F(StarMapOnXvfb, TheWarpCheatJumpsAtOnce)
{
    qiotest::TempDir dir;
    auto p = StartGame(dir.path(), {"--bubblewarp"});
    ASSERT_NE(p, nullptr);
    // The flagship coasts a while after leaving Sol, and a jump keeps its
    // motion: still coasting beside a star at the destination, it would
    // fall into the star's system. Wait until it stands still.
    auto before = std::make_unique<Surface>(Shot(*p, "warp_before"));
    ASSERT_NE(before->s, nullptr);
    for (int wait = 0; wait < 20; ++wait) {
        auto next = std::make_unique<Surface>(Shot(*p, "warp_before"));
        ASSERT_NE(next->s, nullptr);
        const bool resting = DifferingPixels(before->s, next->s, kCoordinates) == 0;
        before = std::move(next);
        if (resting)
            break;
    }
    OpenMap(*p);
    p->keys({"Right", "Right", "Right", "Right", "Right", "Up", "Up", "Up", "Return"});
    p->waitPolls(8);
    Surface map(Shot(*p, "warp_map"));
    ASSERT_NE(map.s, nullptr);
    const uint32_t mapped = p->state("hyper").frame;
    p->keys({"Escape"});
    ASSERT_TRUE(p->waitState("hyper", "flight after the map", 100000, 60s,
                             [&](const fakes::XProgram::State& l) { return l.frame > mapped + 2; }))
        << p->why();
    Surface arrived(Shot(*p, "warp_arrived"));
    ASSERT_NE(arrived.s, nullptr);
    // A moment after the map closed the flagship stands on the destination
    // (its coordinates are the ones the map showed for the cursor), where a
    // flight would have needed days. The destination lies beside a star: a
    // flagship standing on it may go on into the star's system, so only
    // this moment is looked at.
    EXPECT_GT(DifferingPixels(before->s, arrived.s, kCoordinates), 0) << "the flagship did not jump";
    EXPECT_EQ(DifferingPixels(map.s, arrived.s, kCoordinates), 0) << "the flagship is not at the destination";
}

}  // namespace

}  // namespace starmap_xvfb_test
