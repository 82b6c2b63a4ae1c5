// Whether the screens that keep their own frame rate keep it, as a player
// runs the game: the build's own program on an X server of its own (Xvfb,
// software GL), "--sound none", steered by the walks' state lines
// (tests/fakes/x_program.h). For each screen, the frames the program
// presented a second (a counter preloaded into it,
// bench/present_counter.cpp) and the screen's game frames a second (by the
// frame counts of its state lines):
//   - hyperspace with the flagship still, then under thrust (turning as it
//     thrusts, so that it flies in a circle and meets no star);
//   - a fleet battle of two computer pilots (the fleet battle mode, both
//     control buttons set to the computer);
//   - the landing cursor of Sol's first world, then the lander on its
//     surface, still.
// The rates the game sets: 24 game frames a second in hyperspace and in a
// battle, 42 on the lander's surface. Each screen is measured with the
// machine as it is, then beside four busy loops (processes that spin for
// the whole measurement; on a machine that other work keeps busy, "idle"
// means only that this walk adds none).
//
// Usage: frame_rate_walk [seconds a screen, default 10]; VRN_FRAME_ONLY=
// hyper, battle or surface runs one walk; VRN_FRAME_BUSY=0 leaves out the
// busy runs; arguments after the seconds go to the program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"

namespace {

using namespace std::chrono_literals;

// The frames the program has presented so far, as the preloaded counter
// keeps them; -1 without it.
long long Presents(void)
{
    const char* path = std::getenv("VRN_PRESENT_COUNT_FILE");
    if (!path)
        return -1;
    std::ifstream in(path, std::ios::binary);
    uint64_t count = 0;
    if (!in.read(reinterpret_cast<char*>(&count), sizeof count))
        return 0;
    return static_cast<long long>(count);
}

// Processes that spin while alive: the busy machine.
class BusyLoops {
public:
    explicit BusyLoops(int n)
    {
        for (int i = 0; i < n; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile uint64_t x = 0;
                for (;;)
                    x = x + 1;
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
    }
    ~BusyLoops()
    {
        for (pid_t pid : pids_)
            kill(pid, SIGKILL);
        for (pid_t pid : pids_)
            waitpid(pid, nullptr, 0);
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<pid_t> pids_;
};

int g_busyLoops = 4;

// The frame number of the next state line of `topic` after `frame`, and
// when it came (up to five seconds; the last line seen otherwise).
uint32_t NextLine(fakes::XProgram& program, const std::string& topic, uint32_t frame,
                  std::chrono::steady_clock::time_point* at)
{
    const auto limit = std::chrono::steady_clock::now() + 5s;
    uint32_t now = program.state(topic).frame;
    while (now == frame && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(2ms);
        now = program.state(topic).frame;
    }
    *at = std::chrono::steady_clock::now();
    return now;
}

// The last line of the program's log that is not a state line.
std::string LastWords(const fakes::XProgram& program)
{
    const std::string text = program.log();
    size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos)
        return "";
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// One line: the frames presented and the game frames a second over about
// `seconds`, by the state lines of `topic` (empty: none), first with the
// machine as it is, then beside the busy loops. The time runs from the
// arrival of one state line to that of another, so that the lines' spacing
// (a line every 8 or 24 frames) does not round the count. `rate` is the
// game's own.
void Measure(fakes::XProgram& program, const char* screen, int seconds, const std::string& topic, double rate)
{
    for (const int busy : {0, g_busyLoops}) {
        std::unique_ptr<BusyLoops> loops;
        if (busy) {
            loops = std::make_unique<BusyLoops>(busy);
            std::this_thread::sleep_for(1s);
        }
        auto t0 = std::chrono::steady_clock::now();
        const uint32_t frame0 = topic.empty() ? 0 : NextLine(program, topic, program.state(topic).frame, &t0);
        const long long presents0 = Presents();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        auto t1 = std::chrono::steady_clock::now();
        const uint32_t frame1 = topic.empty() ? 0 : NextLine(program, topic, program.state(topic).frame, &t1);
        const long long presents1 = Presents();
        const double wall = std::chrono::duration<double>(t1 - t0).count();
        std::printf("%-32s %-13s", screen, busy ? "4 busy loops" : "as it is");
        if (presents0 >= 0)
            std::printf("   presented %5.1f /s", double(presents1 - presents0) / wall);
        if (!topic.empty()) {
            const double frames = double(frame1 - frame0) / wall;
            std::printf("   game frames %5.2f /s (%+.1f %% of %.0f)", frames, 100.0 * (frames - rate) / rate, rate);
            // A screen whose frames stopped was left (a group that meets
            // the flagship in hyperspace opens the red alert): the figure
            // is no rate of it.
            if (frame1 == frame0)
                std::printf("   its frames stopped; the program's last words: %s", LastWords(program).c_str());
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

bool Fail(fakes::XProgram& program, const char* step)
{
    std::printf("%s: %s\n", step, program.why().c_str());
    return false;
}

// Hyperspace beside Sol: the flagship still, then thrusting in a circle.
bool Hyperspace(const std::string& display, int seconds, const std::vector<std::string>& extra)
{
    qiotest::TempDir dir;
    std::unique_ptr<fakes::XProgram> program = fakes::StartNewGameInHyperspace(display, dir.path(), extra);
    if (!program) {
        std::printf("hyperspace did not come\n");
        return false;
    }
    std::this_thread::sleep_for(3s);
    Measure(*program, "hyperspace, flagship still", seconds, "hyper", 24);
    const std::string w = " --window " + program->window() + " ";
    program->xdotool("keydown" + w + "Up");
    program->xdotool("keydown" + w + "Left");
    std::this_thread::sleep_for(2s);
    Measure(*program, "hyperspace, thrusting", seconds, "hyper", 24);
    program->xdotool("keyup" + w + "Left");
    program->xdotool("keyup" + w + "Up");
    return true;
}

// The fleet battle mode, both players set to the computer, a battle.
bool FleetBattle(const std::string& display, int seconds, const std::vector<std::string>& extra)
{
    qiotest::TempDir dir;
    std::vector<std::string> args = {"--melee"};
    args.insert(args.end(), extra.begin(), extra.end());
    fakes::XProgram program(display, dir.path(), args);
    if (!program.started() ||
        !fakes::WaitFor(90s, [&] { return program.log().find("graphics/meleemenu.ani") != std::string::npos; }) ||
        !program.waitPolls(8))
        return Fail(program, "the fleet battle screen");
    // The list starts on the battle item: up to player 1's control button,
    // down to player 0's, each made a computer pilot, and back to battle.
    for (const char* k : {"Up", "Up", "Up", "Return", "Down", "Down", "Down", "Down", "Down", "Down", "Return", "Up",
                          "Up", "Up", "Return"})
        if (!program.press(k))
            return Fail(program, "the control buttons");
    if (!program.waitFrames("battle", 48, 120s))
        return Fail(program, "the battle");
    Measure(program, "fleet battle, two computers", seconds, "battle", 24);
    return true;
}

// A new game into the first world's orbit, the landing cursor after the
// scans, the lander on the surface.
bool LandingAndSurface(const std::string& display, int seconds, const std::vector<std::string>& extra)
{
    qiotest::TempDir dir;
    // Hits count as turned away: the first world is hot, and its lava
    // would take a lander left standing.
    std::vector<std::string> args = {"--skipintro", "--precursormode", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    fakes::XProgram program(display, dir.path(), args);
    if (!program.started() || !program.waitForLog("Entering the main menu.", 120s) || !program.newGame())
        return Fail(program, "the main menu");
    if (!program.flyIntoFirstPlanetOrbit())
        return Fail(program, "the flight into orbit");
    if (!program.pressToNewScreen("Return"))
        return Fail(program, "the scan menu");
    if (!program.press("Return") || !program.waitForLog("The scans are done.", 60s))
        return Fail(program, "the scans");
    if (!program.pressToNewScreen("Return"))
        return Fail(program, "the landing cursor");
    std::this_thread::sleep_for(2s);
    Measure(program, "landing cursor", seconds, "", 0);
    if (!program.pressUntil("Return", "The lander goes down.") ||
        !program.waitForLog("The lander is on the surface.", 60s))
        return Fail(program, "the landing");
    std::this_thread::sleep_for(3s);
    Measure(program, "lander on the surface, still", seconds, "lander", 42);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::vector<std::string> extra(argv + std::min(argc, 2), argv + argc);
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled()) {
        std::printf("Xvfb and xdotool are needed (scripts/setup-deps installs them)\n");
        return 1;
    }
    if (const char* b = std::getenv("VRN_FRAME_BUSY"); b && std::strcmp(b, "0") == 0)
        g_busyLoops = 0;
    fakes::VirtualDisplay display("800x600x24");
    if (display.name().empty()) {
        std::printf("Xvfb did not start: %s\n", display.failure().c_str());
        return 1;
    }
    qiotest::TempDir counts;
    const std::string countFile = counts.path() + "/presents";
    setenv("LD_PRELOAD", VRN_PRESENT_COUNTER, 1);
    setenv("VRN_PRESENT_COUNT_FILE", countFile.c_str(), 1);
    const char* only = std::getenv("VRN_FRAME_ONLY");
    const std::string which = only ? only : "";
    bool ok = true;
    if (which.empty() || which == "hyper")
        ok = Hyperspace(display.name(), seconds, extra) && ok;
    if (which.empty() || which == "battle")
        ok = FleetBattle(display.name(), seconds, extra) && ok;
    if (which.empty() || which == "surface")
        ok = LandingAndSurface(display.name(), seconds, extra) && ok;
    return ok ? 0 : 1;
}
