// Whether the screens that keep their own frame rate keep it, as a player
// runs the game: the build's own program on an X server of its own (Xvfb,
// software GL), "--sound none", steered by the walks' state lines
// (tests/fakes/x_program.h). For each screen, the frames the program
// presented a second (a counter preloaded into it,
// bench/present_counter.cpp) and the screen's game frames a second, timed by
// the program's own state lines (each carries its frame count and the
// machine's monotonic clock, so the walk's own delays do not enter):
//   - hyperspace with the flagship still, then under thrust (turning as it
//     thrusts, so that it flies in a circle and meets no star). The game
//     runs with the option that keeps the alien fleets at home
//     ("--nohqencounters"). Without it, until the starbase is open, the
//     probes' fleet (whose reach is the whole map) sends a group at the
//     flagship once a day of flight has passed, wherever it is; the group is
//     faster than the flagship, and its meeting ends the flight in a fight. Should a group
//     come all the same, the row says that the frames stopped (the red
//     alert's music is the log's last words);
//   - a fleet battle of two computer pilots (the fleet battle mode, both
//     control buttons set to the computer). A ship change (the next ship
//     picked, with the computer's pause before it picks, and loaded) runs
//     inside one frame, with no frame for about half a second: the battle's
//     rate is counted between the changes, and each change is reported
//     apart with its time;
//   - the landing cursor of Sol's first world (frames presented only), then
//     the lander on its surface, still.
// The rates the game sets: 24 game frames a second in hyperspace and in a
// battle, 42 on the lander's surface. Each screen is measured with the
// machine as it is, then beside four busy loops (processes that spin for
// the whole measurement); each line gives the machine's load (its 1-minute
// average, as uptime shows it) when the measurement began: on a machine
// that other work keeps busy, "as it is" means only that this walk adds
// none. A row is "within" when its game frames are within 2 % of the rate.
//
// Usage: frame_rate_walk [seconds of frames a screen, default 10];
// VRN_FRAME_ONLY=hyper, battle or surface runs one walk; VRN_FRAME_BUSY=0
// leaves out the busy runs; VRN_FRAME_KEEP_LOGS=<directory> keeps each
// program's log there; arguments after the seconds go to the program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
using Clock = std::chrono::steady_clock;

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

// The machine's load, its 1-minute average.
double Load(void)
{
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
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

// One state line of a topic: its frame count, the program's clock, and
// whether it marks the start of a ship change.
struct Line {
    uint32_t frame = 0;
    long long ms = 0;
    bool picking = false;
};

// The whole state lines of `topic` in `log` from byte `from` on.
std::vector<Line> LinesFrom(const std::string& log, size_t from, const std::string& topic)
{
    const std::string head = "State: " + topic + " frame=";
    std::vector<Line> lines;
    for (size_t at = log.find(head, from); at != std::string::npos; at = log.find(head, at + head.size())) {
        const size_t end = log.find('\n', at);
        if (end == std::string::npos)
            break;
        if (at > 0 && log[at - 1] != '\n')
            continue;
        const fakes::XProgram::State s = fakes::XProgram::LastStateLine(log.substr(at, end + 1 - at), topic);
        auto ms = s.fields.find("ms");
        if (!s.seen || ms == s.fields.end())
            continue;
        lines.push_back(Line{s.frame, std::atoll(ms->second.c_str()), s.fields.count("picking") > 0});
    }
    return lines;
}

// The frames counted over a run of state lines: each step from one line to
// the next counts its frames and its time, except a step from a line that
// begins a ship change (its time is the change's, given apart).
struct Tally {
    double frames = 0;
    double seconds = 0;
    std::vector<double> changes;  // seconds each ship change ran without frames
    double changeFrames = 0;      // the frames that ended the changes
};

Tally Count(const std::vector<Line>& lines)
{
    Tally t;
    for (size_t i = 1; i < lines.size(); ++i) {
        const Line& a = lines[i - 1];
        const Line& b = lines[i];
        if (a.picking) {
            t.changes.push_back(double(b.ms - a.ms) / 1000.0);
            t.changeFrames += double(b.frame - a.frame);
            continue;
        }
        t.frames += double(b.frame - a.frame);
        t.seconds += double(b.ms - a.ms) / 1000.0;
    }
    return t;
}

long long NowMs(void)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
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

// Whether every measured row kept its rate within 2 %.
bool g_allWithin = true;

// The rows of one screen: first with the machine as it is, then beside the
// busy loops. Each row counts the screen's frames by the state lines of
// `topic` (empty: frames presented only) until `seconds` of frames are
// counted; ship changes are counted apart. `rate` is the game's own.
void Measure(fakes::XProgram& program, const char* screen, int seconds, const std::string& topic, double rate)
{
    const std::vector<int> runs = g_busyLoops ? std::vector<int>{0, g_busyLoops} : std::vector<int>{0};
    for (const int busy : runs) {
        const double load = Load();
        std::unique_ptr<BusyLoops> loops;
        if (busy) {
            loops = std::make_unique<BusyLoops>(busy);
            // The loops have the processors once the screen has run on a
            // little beside them.
            if (!topic.empty())
                program.waitFrames(topic, uint32_t(rate), 60s);
            else
                program.waitPolls(24);
        }
        const size_t from = program.rawLog().size();
        const auto t0 = Clock::now();
        const long long presents0 = Presents();
        Tally tally;
        std::string stopped;
        if (topic.empty()) {
            // No frames of its own to count: the frames presented over the
            // time.
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        } else {
            const auto limit = t0 + std::chrono::seconds(4 * seconds + 30);
            long long lastSeen = NowMs();
            size_t seen = 0;
            for (;;) {
                std::this_thread::sleep_for(100ms);
                const std::vector<Line> lines = LinesFrom(program.rawLog(), from, topic);
                tally = Count(lines);
                if (lines.size() != seen) {
                    seen = lines.size();
                    lastSeen = NowMs();
                }
                if (tally.seconds >= seconds)
                    break;
                // A screen that was left logs no more lines; a ship change
                // takes about half a second.
                if (NowMs() - lastSeen > 10000 || program.ended()) {
                    stopped = LastWords(program);
                    break;
                }
                if (Clock::now() > limit) {
                    stopped = "the time ran out";
                    break;
                }
            }
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const long long presents1 = Presents();
        std::printf("%-30s %-13s load %5.2f", screen, busy ? "4 busy loops" : "as it is", load);
        if (presents0 >= 0)
            std::printf("   presented %5.1f /s", double(presents1 - presents0) / wall);
        if (topic.empty())
            std::printf(" over %4.1f s", wall);
        if (!topic.empty()) {
            if (tally.seconds > 0) {
                const double frames = tally.frames / tally.seconds;
                const double off = 100.0 * (frames - rate) / rate;
                const bool within = std::fabs(off) <= 2.0;
                g_allWithin = g_allWithin && within;
                std::printf("   game frames %6.2f /s over %4.1f s (%+.1f %% of %.0f, %s)", frames, tally.seconds, off,
                            rate, within ? "within 2 %" : "OFF BY MORE THAN 2 %");
            } else {
                g_allWithin = false;
                std::printf("   no game frames counted");
            }
            if (!tally.changes.empty()) {
                double pause = 0;
                std::printf("   %zu ship change%s apart, without frames for", tally.changes.size(),
                            tally.changes.size() == 1 ? "" : "s");
                for (double c : tally.changes) {
                    std::printf(" %.2f", c);
                    pause += c;
                }
                std::printf(" s (with them: %.2f /s)", (tally.frames + tally.changeFrames) / (tally.seconds + pause));
            }
            if (!stopped.empty()) {
                g_allWithin = false;
                std::printf("   its frames stopped after %.1f s of them: %s", tally.seconds, stopped.c_str());
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

bool Fail(fakes::XProgram& program, const char* step)
{
    std::printf("%s: %s\n%s\n", step, program.why().c_str(), program.logTail(20).c_str());
    g_allWithin = false;
    return false;
}

// Keeps the program's log in VRN_FRAME_KEEP_LOGS, when it is set.
void KeepLog(const std::string& dir, const char* name)
{
    const char* keep = std::getenv("VRN_FRAME_KEEP_LOGS");
    if (!keep)
        return;
    std::error_code ec;
    std::filesystem::create_directories(keep, ec);
    std::filesystem::copy_file(std::filesystem::path(dir) / "stderr.log", std::filesystem::path(keep) / name,
                               std::filesystem::copy_options::overwrite_existing, ec);
}

// Hyperspace beside Sol: the flagship still, then thrusting in a circle.
bool Hyperspace(const std::string& display, int seconds, std::vector<std::string> extra)
{
    qiotest::TempDir dir;
    extra.insert(extra.begin(), "--nohqencounters");
    std::unique_ptr<fakes::XProgram> program = fakes::StartNewGameInHyperspace(display, dir.path(), extra);
    if (!program) {
        std::printf("hyperspace did not come\n");
        KeepLog(dir.path(), "hyperspace.log");
        g_allWithin = false;
        return false;
    }
    bool ok = true;
    // The arrival is over once the flagship's frames have run a while.
    if (!program->waitFrames("hyper", 48, 60s))
        ok = Fail(*program, "hyperspace");
    if (ok)
        Measure(*program, "hyperspace, flagship still", seconds, "hyper", 24);
    if (ok) {
        const std::string w = " --window " + program->window() + " ";
        int x0 = 0, y0 = 0;
        program->state("hyper").point("at", &x0, &y0);
        program->xdotool("keydown" + w + "Up");
        program->xdotool("keydown" + w + "Left");
        // Under way once the flagship has left its place.
        if (!program->waitState("hyper", "the flagship under way", 2400, 120s, [&](const fakes::XProgram::State& s) {
                int x, y;
                return s.point("at", &x, &y) && (x != x0 || y != y0);
            }))
            ok = Fail(*program, "the thrust");
        if (ok)
            Measure(*program, "hyperspace, thrusting", seconds, "hyper", 24);
        program->xdotool("keyup" + w + "Left");
        program->xdotool("keyup" + w + "Up");
    }
    KeepLog(dir.path(), "hyperspace.log");
    return ok;
}

// The fleet battle mode, both players set to the computer, a battle.
bool FleetBattle(const std::string& display, int seconds, const std::vector<std::string>& extra)
{
    qiotest::TempDir dir;
    std::vector<std::string> args = {"--melee"};
    args.insert(args.end(), extra.begin(), extra.end());
    fakes::XProgram program(display, dir.path(), args);
    bool ok = true;
    if (!program.started() ||
        !fakes::WaitFor(90s, [&] { return program.log().find("graphics/meleemenu.ani") != std::string::npos; }) ||
        !program.waitPolls(8))
        ok = Fail(program, "the fleet battle screen");
    // The list starts on the battle item: up to player 1's control button,
    // down to player 0's, each made a computer pilot, and back to battle.
    if (ok)
        for (const char* k : {"Up", "Up", "Up", "Return", "Down", "Down", "Down", "Down", "Down", "Down", "Return",
                              "Up", "Up", "Up", "Return"})
            if (!program.press(k)) {
                ok = Fail(program, "the control buttons");
                break;
            }
    if (ok && !program.waitFrames("battle", 48, 120s))
        ok = Fail(program, "the battle");
    if (ok)
        Measure(program, "fleet battle, two computers", seconds, "battle", 24);
    KeepLog(dir.path(), "battle.log");
    return ok;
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
    bool ok = true;
    if (!program.started() || !program.waitForLog("Entering the main menu.", 120s) || !program.newGame())
        ok = Fail(program, "the main menu");
    if (ok && !program.flyIntoFirstPlanetOrbit())
        ok = Fail(program, "the flight into orbit");
    if (ok && !program.pressToNewScreen("Return"))
        ok = Fail(program, "the scan menu");
    if (ok && (!program.press("Return") || !program.waitForLog("The scans are done.", 60s)))
        ok = Fail(program, "the scans");
    if (ok && !program.pressToNewScreen("Return"))
        ok = Fail(program, "the landing cursor");
    if (ok && !program.waitPolls(24))
        ok = Fail(program, "the landing cursor");
    if (ok)
        Measure(program, "landing cursor", seconds, "", 0);
    if (ok && (!program.pressUntil("Return", "The lander goes down.") ||
               !program.waitForLog("The lander is on the surface.", 60s)))
        ok = Fail(program, "the landing");
    // On the ground once its frames have run a while.
    if (ok && !program.waitFrames("lander", 84, 60s))
        ok = Fail(program, "the surface");
    if (ok)
        Measure(program, "lander on the surface, still", seconds, "lander", 42);
    KeepLog(dir.path(), "surface.log");
    return ok;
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
    if (which.empty() || which == "hyper")
        Hyperspace(display.name(), seconds, extra);
    if (which.empty() || which == "battle")
        FleetBattle(display.name(), seconds, extra);
    if (which.empty() || which == "surface")
        LandingAndSurface(display.name(), seconds, extra);
    std::printf(g_allWithin ? "Every row kept its rate within 2 %%.\n" : "Some row did not keep its rate within 2 %%.\n");
    return g_allWithin ? 0 : 1;
}
