// What the program costs while a player leaves a screen alone, for the
// screens deep in a game that bench/idle_cost_x.sh cannot reach with fixed
// keys: the build's own program on an X server of its own (Xvfb, software
// GL), "--sound none", steered by the walks' state lines
// (tests/fakes/x_program.h): a new game flown into the orbit of Sol's first
// world (the world turning), its scan menu, the landing cursor after the
// three scans, the lander standing on the surface; then a second game flown
// out of Sol into hyperspace with the flagship left alone, then its menu
// opened. Each screen is
// measured for a while once it has settled: the share of one core the whole
// program took and its wake-ups a second summed over its threads (voluntary
// context switches), as the script does. The walks' state lines (a short
// line a poll) stay on: a little CPU, no wake-ups.
//
// The lander's line gives its frames a second as well, by the frame count
// of its state line.
//
// Usage: idle_cost_walk [seconds a screen, default 10]; VRN_IDLE_THREADS=1
// adds each thread's share; VRN_IDLE_ONLY=surface or VRN_IDLE_ONLY=hyper
// measures only the orbit-to-surface walk or only hyperspace; arguments
// after the seconds go to the program. Each screen's frame rate (frames
// presented a second) comes from a counter preloaded into the program
// (bench/present_counter.cpp; a release build's, VRN_NO_FRAME_COUNT=1 leaves
// it out).
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"

namespace {

using namespace std::chrono_literals;

struct ThreadCount {
    std::string name;
    long wakeUps = 0;
    long ticks = 0;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// utime + stime of a /proc stat line (fields 14 and 15, after the name in
// parentheses).
long Ticks(const std::string& stat)
{
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream in(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14)
            utime = std::atol(field.c_str());
        if (i == 15)
            stime = std::atol(field.c_str());
    }
    return utime + stime;
}

std::map<int, ThreadCount> Threads(pid_t pid)
{
    std::map<int, ThreadCount> out;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const std::string t = dir + "/" + e->d_name;
        ThreadCount c;
        c.name = ReadFile(t + "/comm");
        if (!c.name.empty() && c.name.back() == '\n')
            c.name.pop_back();
        const std::string status = ReadFile(t + "/status");
        const size_t at = status.find("\nvoluntary_ctxt_switches:");
        if (at != std::string::npos)
            c.wakeUps = std::atol(status.c_str() + at + 25);
        c.ticks = Ticks(ReadFile(t + "/stat"));
        out[std::atoi(e->d_name)] = c;
    }
    closedir(d);
    return out;
}

// The frames the program has presented so far, as the preloaded counter
// (bench/present_counter.cpp) keeps them; -1 without it.
const char* PresentCountFile(void) { return std::getenv("VRN_PRESENT_COUNT_FILE"); }

long long Presents(void)
{
    const char* path = PresentCountFile();
    if (!path)
        return -1;
    std::ifstream in(path, std::ios::binary);
    uint64_t count = 0;
    if (!in.read(reinterpret_cast<char*>(&count), sizeof count))
        return 0;
    return static_cast<long long>(count);
}

// With `frames`, the topic of a state line that counts the screen's
// frames: its game frames a second are printed too.
void Measure(fakes::XProgram& program, const char* screen, int seconds, const char* frames = nullptr)
{
    const double hz = double(sysconf(_SC_CLK_TCK));
    const uint32_t frame0 = frames ? program.state(frames).frame : 0;
    const long long presents0 = Presents();
    const auto before = Threads(program.pid());
    const long ticks0 = Ticks(ReadFile("/proc/" + std::to_string(program.pid()) + "/stat"));
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const auto after = Threads(program.pid());
    const long ticks1 = Ticks(ReadFile("/proc/" + std::to_string(program.pid()) + "/stat"));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long long presents1 = Presents();
    long wakeUps = 0;
    for (const auto& [id, c] : after) {
        const auto was = before.find(id);
        wakeUps += c.wakeUps - (was == before.end() ? 0 : was->second.wakeUps);
    }
    std::printf("%-30s CPU %5.1f %% of a core   wake-ups %6.0f /s", screen, 100.0 * double(ticks1 - ticks0) / hz / wall,
                double(wakeUps) / wall);
    if (presents0 >= 0)
        std::printf("   frames %5.1f /s", double(presents1 - presents0) / wall);
    if (frames)
        std::printf("   game frames %4.1f /s", double(program.state(frames).frame - frame0) / wall);
    std::printf("\n");
    if (std::getenv("VRN_IDLE_THREADS"))
        for (const auto& [id, c] : after) {
            const auto was = before.find(id);
            const long w = c.wakeUps - (was == before.end() ? 0 : was->second.wakeUps);
            const long t = c.ticks - (was == before.end() ? 0 : was->second.ticks);
            if (w > 0 || t > 0)
                std::printf("    %-16s CPU %5.1f %%  wake-ups %6.0f /s\n", c.name.c_str(), 100.0 * double(t) / hz / wall,
                            double(w) / wall);
        }
    std::fflush(stdout);
}

bool Fail(fakes::XProgram& program, const char* step)
{
    std::printf("%s: %s\n", step, program.why().c_str());
    return false;
}

// A new game into the first world's orbit, its scan menu, the landing
// cursor, the lander on the surface.
bool OrbitAndSurface(const std::string& display, int seconds, const std::vector<std::string>& extra)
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
    std::this_thread::sleep_for(2s);
    Measure(program, "orbit, world turning", seconds);
    if (!program.pressToNewScreen("Return"))
        return Fail(program, "the scan menu");
    std::this_thread::sleep_for(2s);
    Measure(program, "scan menu", seconds);
    if (!program.press("Return") || !program.waitForLog("The scans are done.", 60s))
        return Fail(program, "the scans");
    if (!program.pressToNewScreen("Return"))
        return Fail(program, "the landing cursor");
    std::this_thread::sleep_for(2s);
    Measure(program, "landing cursor", seconds);
    if (!program.pressUntil("Return", "The lander goes down.") ||
        !program.waitForLog("The lander is on the surface.", 60s))
        return Fail(program, "the landing");
    std::this_thread::sleep_for(3s);
    Measure(program, "lander on the surface, still", seconds, "lander");
    return true;
}

bool Hyperspace(const std::string& display, int seconds, const std::vector<std::string>& extra)
{
    qiotest::TempDir dir;
    std::unique_ptr<fakes::XProgram> program = fakes::StartNewGameInHyperspace(display, dir.path(), extra);
    if (!program) {
        std::printf("hyperspace did not come\n");
        return false;
    }
    std::this_thread::sleep_for(3s);
    // An alien fleet may reach the flagship while it sits: its red alert
    // and talk are not hyperspace. The flight's frames say whether it
    // flew on all the while (24 a second).
    const uint32_t before = program->state("hyper").frame;
    Measure(*program, "hyperspace, flagship still", seconds);
    const uint32_t frames = program->state("hyper").frame - before;
    std::printf("    %u hyperspace frames, %.1f a second%s\n", unsigned(frames), double(frames) / seconds,
                frames < uint32_t(20 * seconds) ? ": the flight stopped meanwhile (an encounter?)" : "");
    // The hyperspace menu, open over the still flight.
    program->keys({"Return"});
    program->waitPolls(8);
    std::this_thread::sleep_for(2s);
    Measure(*program, "hyperspace menu open", seconds);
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
    fakes::VirtualDisplay display("800x600x24");
    if (display.name().empty()) {
        std::printf("Xvfb did not start: %s\n", display.failure().c_str());
        return 1;
    }
    // The programs started from here count their presented frames.
    qiotest::TempDir counts;
    const std::string countFile = counts.path() + "/presents";
    if (!std::getenv("VRN_NO_FRAME_COUNT")) {
        setenv("LD_PRELOAD", VRN_PRESENT_COUNTER, 1);
        setenv("VRN_PRESENT_COUNT_FILE", countFile.c_str(), 1);
    }
    const char* only = std::getenv("VRN_IDLE_ONLY");
    const std::string which = only ? only : "";
    const bool surface = which == "hyper" || OrbitAndSurface(display.name(), seconds, extra);
    const bool hyper = which == "surface" || Hyperspace(display.name(), seconds, extra);
    return surface && hyper ? 0 : 1;
}
