// The game's music as a player hears it: the program plays through the
// mixer into SDL's disk device on an X server of the test's own, and the
// capture is measured where the game plays music. A new game from the main
// menu (whose music fades out first): the introduction's music, then the
// Sol system's within seconds of entering it; then, in the system, the game
// menu's save screen opened and left: the system's music goes on within
// two seconds. The main menu left alone: its idle time-out shows the
// credits, and the menu that comes back plays its music again. Each moment
// is found by the program's log, and the capture is read from where the
// file stood then.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"

namespace music_heard_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The device's output at the high audio quality: 16-bit stereo at 44100 Hz.
constexpr double kBytesPerSecond = 44100.0 * 4;

// Seconds of sound the capture holds so far.
double CapturedSeconds(const fs::path& capture)
{
    std::error_code ec;
    const auto size = fs::file_size(capture, ec);
    return ec ? 0.0 : double(size) / kBytesPerSecond;
}

// The root mean square of the samples from `from` to `to` seconds into the
// capture (both channels); -1 when the capture does not hold them yet.
double CapturedLevel(const fs::path& capture, double from, double to)
{
    const auto first = std::streamoff(from * kBytesPerSecond) / 4 * 4;
    const auto last = std::streamoff(to * kBytesPerSecond) / 4 * 4;
    std::ifstream in(capture, std::ios::binary);
    in.seekg(first);
    std::vector<int16_t> samples(size_t(last - first) / 2);
    if (samples.empty() || !in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2)))
        return -1;
    double sum = 0;
    for (int16_t s : samples)
        sum += double(s) * s;
    return std::sqrt(sum / double(samples.size()));
}

// Music is heard: the generated pieces play at a level of some thousands;
// silence is 0.
constexpr double kHeard = 300;

class Listener {
public:
    Listener(fakes::XProgram& program, fs::path capture) : program_(program), capture_(std::move(capture)) {}
    // The capture's position once the log holds `text` (the `times`th
    // time); a negative value when it never came.
    double markAt(const std::string& text, int times = 1)
    {
        if (!program_.waitForLog(text, 120s, times))
            return -1;
        return CapturedSeconds(capture_);
    }
    // The level from `from` to `to` seconds after `mark`, once the capture
    // holds them.
    double levelAfter(double mark, double from, double to)
    {
        if (mark < 0)
            return -1;
        if (!fakes::WaitFor(60s, [&] { return CapturedSeconds(capture_) >= mark + to; }))
            return -1;
        return CapturedLevel(capture_, mark + from, mark + to);
    }

private:
    fakes::XProgram& program_;
    fs::path capture_;
};

TEST(MusicOnXvfb, ANewGamesIntroSolAndASystemAfterTheSaveScreenAreHeard)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    const fs::path capture = dir / "sound.raw";
    // The main menu's music plays (the default) and fades out for the new
    // game; the introduction is not skipped.
    fakes::XProgram program(display.name(), dir.path(), {"--audioquality", "high", "--menu", "3do", "--nohqencounters"}, true,
                            capture);
    ASSERT_TRUE(program.started());
    Listener ear(program, capture);

    // The main menu's own music, to know the capture hears at all.
    const double menu = ear.markAt("Main menu shown.");
    ASSERT_GE(menu, 0) << program.logTail();
    const double menuLevel = ear.levelAfter(menu, 3.0, 5.0);
    ASSERT_GT(menuLevel, kHeard) << "the main menu's music is not heard" << program.logTail();

    // New Game, the normal difficulty: the introduction plays its music.
    ASSERT_TRUE(program.newGame()) << program.why() << program.logTail();
    const double intro = ear.markAt("slides/intro/intro.txt");
    EXPECT_GT(ear.levelAfter(intro, 1.0, 4.0), kHeard) << "the introduction is silent" << program.logTail();

    // The Sol system: its music within seconds of entering.
    const double sol = ear.markAt("The system's music: ");
    EXPECT_GT(ear.levelAfter(sol, 2.5, 4.5), kHeard) << "the Sol system is silent" << program.logTail();

    // The offered names, then flight; the flagship's menu (the cancel key
    // opens it), its game menu item and the save screen.
    std::string at;
    ASSERT_TRUE(program.startFlightInSol(&at)) << program.why() << program.logTail();
    EXPECT_GT(ear.levelAfter(CapturedSeconds(capture), 0.0, 2.0), kHeard)
        << "Sol's flight is silent" << program.logTail();
    ASSERT_TRUE(program.press("Escape")) << program.why();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(program.press("Down")) << program.why();
    ASSERT_TRUE(program.press("Return")) << program.why();  // the game menu
    ASSERT_TRUE(program.pressUntil("Return", "The save screen is up.", 1, 2)) << program.why() << program.logTail();
    // Left without saving, and the game menu too: back in the system.
    ASSERT_TRUE(program.pressUntil("Escape", "The save screen is left.", 1, 2)) << program.why();
    const double left = ear.markAt("The save screen is left.");
    ASSERT_TRUE(program.press("Escape")) << program.why();
    EXPECT_GT(ear.levelAfter(left, 0.5, 2.0), kHeard) << "the system is silent after the save screen"
                                                      << program.logTail();
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
}

// Left alone (60 s with the menu's music on), the main menu gives way to
// the credits, which play their own music; the cancel key ends them once
// they roll, and the menu that comes back is heard.
TEST(MusicOnXvfb, TheMainMenuIsHeardWhenItComesBackFromItsIdleTimeOut)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    const fs::path capture = dir / "sound.raw";
    fakes::XProgram program(display.name(), dir.path(), {"--audioquality", "high", "--skipintro"}, true, capture);
    ASSERT_TRUE(program.started());
    Listener ear(program, capture);

    const double menu = ear.markAt("Main menu shown.");
    ASSERT_GE(menu, 0) << program.logTail();
    ASSERT_GT(ear.levelAfter(menu, 3.0, 5.0), kHeard) << "the main menu's music is not heard" << program.logTail();

    // The idle time-out, then the credits with their music.
    const double credits = ear.markAt("credits/background");
    ASSERT_GE(credits, 0) << program.logTail();
    EXPECT_GT(ear.levelAfter(credits, 2.0, 4.0), kHeard) << "the credits are silent" << program.logTail();
    ASSERT_TRUE(program.pressUntil("Escape", "Main menu shown.", 2, 5)) << program.why() << program.logTail();

    // The menu again: its music fades in as at the start.
    const double back = ear.markAt("Main menu shown.", 2);
    EXPECT_GT(ear.levelAfter(back, 3.0, 5.0), kHeard) << "the main menu is silent after its idle time-out"
                                                      << program.logTail();
    EXPECT_EQ(program.count("runtime error"), 0) << program.logTail();
}

}  // namespace

}  // namespace music_heard_xvfb_test
