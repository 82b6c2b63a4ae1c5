// A conversation as a player meets it: on an X server of the test's own
// (Xvfb), New Game leads into the adventure until an alien fleet is met and
// its captain talks; the portrait animates and shows subtitles (the
// program's own screenshots are compared), a quit confirmation cancelled
// and a pause in the middle leave the talk going, the responses are drawn,
// one is chosen with Down and Return, and the talk ends in battle as the
// TEMU-RAK's or the probe's script says. The group comes on its own: until
// the starbase is won back, the probes' fleet sends one to the flagship on
// its first day in hyperspace. Slow by nature.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace conversation_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Shot {
    SDL_Surface* surface = nullptr;
    Shot() = default;
    Shot(const Shot&) = delete;
    Shot& operator=(Shot&& other) noexcept
    {
        std::swap(surface, other.surface);
        return *this;
    }
    ~Shot()
    {
        if (surface)
            SDL_FreeSurface(surface);
    }
};

// The pixels of the portrait window (logical 6..249 x 9..116) that the
// TEMU-RAK's crimson face or the OMBERLUX probe's grey sphere cover, and
// the white subtitle pixels over it.
struct PortraitCount {
    int face = 0;
    int sphere = 0;
    int white = 0;
    uint64_t hash = 0;
};

PortraitCount CountPortrait(SDL_Surface* s)
{
    PortraitCount c;
    const double scale = s->w / 320.0;
    for (int y = 9; y < 116; ++y)
        for (int x = 6; x < 249; ++x) {
            const int px = static_cast<int>(x * scale + scale / 2), py = static_cast<int>(y * scale + scale / 2);
            const auto* p = static_cast<const uint8_t*>(s->pixels) + py * s->pitch + px * s->format->BytesPerPixel;
            uint8_t r, g, b;
            SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &r, &g, &b);
            if (r > 120 && g < 90 && b < 80)
                ++c.face;
            if (r > 90 && r < 230 && std::abs(r - g) < 8 && b >= g && b - g < 30)
                ++c.sphere;
            if (r > 230 && g > 230 && b > 230)
                ++c.white;
            c.hash = c.hash * 1099511628211ull + (uint64_t(r) << 16 | uint64_t(g) << 8 | b);
        }
    return c;
}

// The pixels of the response area (logical 6..249 x 131..226) in the
// colours of response lines: selected light grey, unselected cyan.
int CountResponses(SDL_Surface* s)
{
    int n = 0;
    const double scale = s->w / 320.0;
    for (int y = 131; y < 226; ++y)
        for (int x = 6; x < 249; ++x) {
            const int px = static_cast<int>(x * scale + scale / 2), py = static_cast<int>(y * scale + scale / 2);
            const auto* p = static_cast<const uint8_t*>(s->pixels) + py * s->pitch + px * s->format->BytesPerPixel;
            uint8_t r, g, b;
            SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &r, &g, &b);
            const bool grey = r > 150 && g > 150 && b > 150;
            const bool cyan = r < 60 && g > 120 && b > 120;
            if (grey || cyan)
                ++n;
        }
    return n;
}

// Holds a key down for a moment, so that screens that watch it being held
// (the pause) see it.
void Hold(fakes::XProgram& program, const std::string& name)
{
    const std::string w = program.window();
    const std::string at = w.empty() ? std::string(" ") : " --window " + w + " ";
    const int before = program.presses();
    program.xdotool("keydown" + at + name);
    program.waitState("input", "the press of " + name + " to be taken", 100000, 20s,
                      [&](const fakes::XProgram::State&) { return program.presses() > before; });
    program.xdotool("keyup" + at + name);
}

// A short pause counted in the game's input polls: 8 of them, or 3 s when
// the screen polls none (the pause screen waits for its key alone).
void Settle(fakes::XProgram& program)
{
    program.waitState("input", "8 polls", 8, 3s, [](const fakes::XProgram::State&) { return false; });
}

// A screenshot with the program's own key, loaded. Shots are named by the
// second, so one second apart each has a name of its own.
bool Screenshot(fakes::XProgram& program, Shot* shot)
{
    shot->surface = program.screenshot();
    return shot->surface != nullptr;
}

TEST(ConversationOnX11, TemurakTalkAsAPlayer)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    fakes::XProgram program(display.name(), dir.path(), {"--skipintro"});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForLog("Entering the main menu.", 120s)) << program.logTail();

    // New Game, and the difficulty the menu offers first; out of the Sol
    // system into hyperspace.
    ASSERT_TRUE(program.newGame()) << program.why() << program.logTail();
    ASSERT_TRUE(program.flyOutOfSol()) << program.why() << program.logTail();
    // Until the starbase is won back, the probes' fleet covers the whole map
    // and sends a group on the first day the flagship spends in hyperspace;
    // a TEMU-RAK group may come first (one circling the resting flagship is
    // shaken off by a short thrust). The red alert offers to talk (its
    // first item): Return takes it, and is typed again until the talk is up,
    // as a key of a loaded machine may come before the alert's menu.
    ASSERT_TRUE(program.awaitRedAlert(300s)) << program.why() << program.logTail();
    ASSERT_TRUE(fakes::WaitFor(120s, [&] {
        if (program.count("the dialogue screen is up") > 0)
            return true;
        program.keys({"Return"});
        return program.waitForLog("the dialogue screen is up", 3s);
    })) << program.logTail();
    // The two conversations built so far: the TEMU-RAK (21) and the OMBERLUX
    // probe (16); other species end their talk before it begins.
    const bool temurak = program.count("Conversation 21: the dialogue screen is up.") > 0;
    const bool probe = program.count("Conversation 16: the dialogue screen is up.") > 0;
    ASSERT_TRUE(temurak || probe) << program.logTail();
    const std::string id = temurak ? "21" : "16";

    // The portrait is drawn and the subtitles come up over it while the
    // captain speaks (the first shot at once: the greeting is short); once
    // the responses are offered, Left replays the speech. Then it moves.
    Shot first, second;
    PortraitCount a;
    bool shotBefore = false;
    const bool subtitled = fakes::WaitFor(60s, [&] {
        first = Shot{};
        shotBefore = true;
        first.surface = program.screenshot();
        if (!first.surface)
            return false;
        a = CountPortrait(first.surface);
        if (a.white > 50)
            return true;
        if (program.count("responses offered.") > 0)
            program.keys({"Left"});
        return false;
    });
    EXPECT_TRUE(subtitled) << "no subtitles";
    ASSERT_NE(first.surface, nullptr) << program.logTail();
    if (temurak)
        EXPECT_GT(a.face, 2000) << "no TEMU-RAK portrait";
    else
        EXPECT_GT(a.sphere, 2000) << "no probe portrait";
    bool moved = false;
    for (int i = 0; i < 20 && !moved; ++i) {
        program.waitPolls(8);
        second = Shot{};
        ASSERT_TRUE(Screenshot(program, &second)) << program.logTail();
        moved = CountPortrait(second.surface).hash != a.hash;
    }
    EXPECT_TRUE(moved) << "the portrait does not animate";

    // A cancelled quit confirmation (F10, then Escape) and a pause (Pause,
    // Pause) leave the talk going, the portrait still in step with the
    // speech.
    program.keys({"F10"});
    Settle(program);
    program.keys({"Escape"});
    Settle(program);
    Hold(program, "Pause");
    Settle(program);
    Hold(program, "Pause");
    Settle(program);
    EXPECT_FALSE(program.count("ended: segue")) << program.logTail();

    // The responses come once the captain has spoken (Right turns the
    // subtitle pages meanwhile); the response area then shows them.
    ASSERT_TRUE(fakes::WaitFor(90s, [&] {
        if (program.count("responses offered.") > 0)
            return true;
        program.keys({"Right"});
        return program.count("responses offered.") > 0;
    })) << program.logTail();
    const bool drawn = fakes::WaitFor(30s, [&] {
        Shot responses;
        return Screenshot(program, &responses) && CountResponses(responses.surface) > 200;
    });
    EXPECT_TRUE(drawn) << "no responses drawn";
    // Down then Return chooses the second: "What are you?" of the TEMU-RAK,
    // "What is wrong with you?" of the probe; both end in battle.
    program.keys({"Down"});
    program.keys({"Return"});
    ASSERT_TRUE(program.waitForLog("Conversation " + id + ": response " + (temurak ? "59" : "17") + " chosen.", 30s))
        << program.logTail();
    ASSERT_TRUE(program.waitForLog("Conversation " + id + " ended: segue 1.", 60s)) << program.logTail();
}

}  // namespace

}  // namespace conversation_xvfb_test
