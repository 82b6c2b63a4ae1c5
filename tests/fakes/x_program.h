// The built program on a virtual X server (see virtual_display.h), as a
// person starts it: SDL's x11 driver, no sound, a configuration directory of
// the test's own and the default content. Its standard error is kept in a
// file; it is killed when the object goes away, unless it ended before.
//
// A walk steers by what the program reports, never by the clock: it runs
// with state lines on (VRN_STATE_LINES, core/runtime/state_lines.h), and
// each step waits for what it needs: a key until the game's input loop has
// taken it (press), a screen until its input loop polls (waitNewLoop,
// waitScreenAfterLog), a flight until the flagship heads and stands where
// it should (turnTo, flyTo, thrustUntil), a lander until it reaches its node
// (driveLander). Each wait is bounded in the game's frames or polls and in
// seconds; a failed one says in why() what it awaited and the last state
// line it saw.
#pragma once

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

namespace fakes {

class XProgram {
public:
    // `dir` holds the configuration directory and the log; `args` follow the
    // fixed ones ("--safe --sound none --contentdir … --configdir …").
    // With `safe` false the configuration files of the directory are read
    // (no "--safe"), as a second start after the setup menu wrote them; the
    // log then goes to "stderr-<n>.log", a new file per start. With
    // `soundCapture` the program plays its sound through the mixer into
    // SDL's disk device, which writes it to that file as it plays (16-bit
    // stereo samples; see CapturedSeconds and CapturedLevel).
    XProgram(const std::string& display, const std::filesystem::path& dir, std::vector<std::string> args = {},
             bool safe = true, const std::filesystem::path& soundCapture = {})
        : display_(display), config_(dir / "config"), log_(LogPath(dir, safe))
    {
        const std::string program = std::string(VRN_BINARY_DIR) + "/vantorix";
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        const bool heard = !soundCapture.empty();
        std::vector<std::string> all = {"vantorix", "--sound", heard ? "mixsdl" : "none", "--contentdir", content,
                                        "--configdir", config_.string()};
        if (safe)
            all.insert(all.begin() + 1, "--safe");
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ != 0)
            return;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", heard ? "disk" : "dummy", 1);
        if (heard)
            setenv("SDL_DISKAUDIOFILE", soundCapture.c_str(), 1);
        setenv("VRN_NO_MESSAGE_BOX", "1", 1);
        // The state lines the walks steer by (core/runtime/state_lines.h).
        setenv("VRN_STATE_LINES", "1", 1);
        // SDL's X11 and GL libraries keep allocations out of reach of our
        // code; the program's own leaks are checked by the headless runs.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (!freopen(log_.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
            _exit(126);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ~XProgram()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    XProgram(const XProgram&) = delete;
    XProgram& operator=(const XProgram&) = delete;

    bool started() const { return pid_ > 0; }
    // The program's process id (-1 when it did not start).
    pid_t pid() const { return pid_; }
    // The log so far without the state lines (what a person reads in a
    // failure); rawLog() with them.
    std::string log() const
    {
        const std::string& all = rawLog();
        std::string out;
        out.reserve(all.size());
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            end = end == std::string::npos ? all.size() : end + 1;
            if (all.compare(at, 7, "State: ") != 0)
                out.append(all, at, end - at);
            at = end;
        }
        return out;
    }
    // What a failure message shows: the last `lines` lines of log() (a CI
    // log keeps only the start of a failing test's output, so the program's
    // start-up must not fill it) and the last state line of each screen.
    std::string logTail(size_t lines = 60) const
    {
        const std::string text = log();
        size_t at = text.size(), kept = 0;
        while (at > 0 && kept <= lines) {
            const size_t nl = text.rfind('\n', at - 1);
            at = nl == std::string::npos ? 0 : nl;
            ++kept;
        }
        std::string out = at > 0 ? "[the program's log, its last " + std::to_string(lines) + " lines]" : "";
        out.append(text, at, std::string::npos);
        for (const char* topic : {"input", "ip", "hyper", "lander", "battle", "worlds", "groups"})
            if (const State s = state(topic); s.seen)
                out += "\n" + s.line;
        return out + "\n";
    }
    // The whole log so far, read on from where the last call stopped.
    const std::string& rawLog() const
    {
        std::ifstream in(log_, std::ios::binary);
        in.seekg(std::streamoff(cache_.size()));
        if (in) {
            char buffer[65536];
            while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
                cache_.append(buffer, size_t(in.gcount()));
        }
        return cache_;
    }
    const std::filesystem::path& config() const { return config_; }

    // How often `text` is in the log so far.
    int count(const std::string& text) const
    {
        const std::string& all = rawLog();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
            ++n;
        return n;
    }

    // Waits until the log holds `text` at least `times` times.
    template <typename Rep, typename Period>
    bool waitForLog(const std::string& text, std::chrono::duration<Rep, Period> limit, int times = 1)
    {
        return WaitFor(limit, [&] { return count(text) >= times; });
    }

    // Whether the program ended (its status is then in status()).
    bool ended()
    {
        if (!ended_ && pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return ended_;
    }
    int status() const { return status_; }

    // The program's window (the only one on the display), or "".
    std::string window()
    {
        std::string out;
        RunXdotool(display_, "search --onlyvisible --name Vantorix", &out);
        return out.substr(0, out.find('\n'));
    }

    void xdotool(const std::string& args, std::string* out = nullptr) { RunXdotool(display_, args, out, 20); }

    // Each key typed into the program's window, each one once the game's
    // input loop has taken the one before (press()).
    void keys(std::initializer_list<const char*> names)
    {
        for (const char* k : names)
            press(k);
    }

    // ---- Steering by the state lines (core/runtime/state_lines.h) ----

    // One state line: "State: <topic> frame=<n> <name>=<value> ..." (the
    // worlds' line has "<name>:<x>,<y>" fields).
    struct State {
        bool seen = false;
        uint32_t frame = 0;
        std::string line;
        std::map<std::string, std::string> fields;
        int num(const std::string& name, int otherwise = -1) const
        {
            auto f = fields.find(name);
            return f == fields.end() ? otherwise : std::atoi(f->second.c_str());
        }
        // A field "x,y"; false when there is none.
        bool point(const std::string& name, int* x, int* y) const
        {
            auto f = fields.find(name);
            return f != fields.end() && std::sscanf(f->second.c_str(), "%d,%d", x, y) == 2;
        }
    };

    // The last state line of `topic` so far.
    State state(const std::string& topic) const { return LastStateLine(rawLog(), topic); }

    // The last whole state line of `topic` in the log `all`.
    static State LastStateLine(const std::string& all, const std::string& topic)
    {
        const std::string head = "State: " + topic + " frame=";
        State s;
        // The last whole line of the topic (the log's end may be a line
        // still being written).
        size_t at = all.rfind(head), end = std::string::npos;
        while (at != std::string::npos) {
            end = all.find('\n', at);
            if ((at == 0 || all[at - 1] == '\n') && end != std::string::npos)
                break;
            at = at > 0 ? all.rfind(head, at - 1) : std::string::npos;
        }
        if (at == std::string::npos)
            return s;
        s.seen = true;
        s.line = all.substr(at, end - at);
        std::string rest = s.line.substr(head.size());
        s.frame = uint32_t(std::strtoul(rest.c_str(), nullptr, 10));
        size_t p = rest.find(' ');
        while (p != std::string::npos) {
            const size_t start = p + 1, stop = rest.find(' ', start);
            const std::string token = rest.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
            const size_t sep = token.find_first_of("=:");
            if (sep != std::string::npos)
                s.fields[token.substr(0, sep)] = token.substr(sep + 1);
            p = stop;
        }
        return s;
    }

    // What the last wait that failed awaited and what it saw (empty when
    // none failed); a walk adds it to its failure messages.
    const std::string& why() const { return why_; }

    // Waits until the last line of `topic` passes `ok`: up to `frames`
    // frames of the topic (counted from the first line seen) and up to
    // `limit` of the clock. A failure says in why() what was awaited and
    // the last line seen.
    template <typename Pred>
    bool waitState(const std::string& topic, const std::string& what, uint32_t frames, std::chrono::seconds limit,
                   Pred ok)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        bool started = false, overFrames = false;
        uint32_t first = 0;
        for (;;) {
            const State s = state(topic);
            if (s.seen) {
                if (!started) {
                    started = true;
                    first = s.frame;
                }
                if (ok(s))
                    return true;
                if (s.frame - first > frames) {
                    overFrames = true;
                    break;
                }
            }
            if (std::chrono::steady_clock::now() >= end || ended())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
        const State s = state(topic);
        why_ = "awaited " + what + " within " + std::to_string(frames) + " frames and " +
               std::to_string(limit.count()) + " s; " +
               (overFrames ? "the frames ran out" : ended() ? "the program ended" : "the time ran out") +
               "; the last state line: " + (s.seen ? s.line : std::string("none"));
        return false;
    }

    // Waits until the log holds `text` `times` times, up to `frames` input
    // polls of the game (a game that runs polls on; one that stalls does
    // not use them up) and `limit` of the clock; a failure is said in why().
    bool waitForLogPolls(const std::string& text, uint32_t polls, std::chrono::seconds limit, int times = 1)
    {
        return waitState("input", "\"" + text + "\" in the log", polls, limit,
                         [&](const State&) { return count(text) >= times; });
    }

    // The number of presses the game's input loop has taken.
    int presses() const
    {
        const State s = state("input");
        return std::max(s.num("pressed", 0), s.num("presses", 0));
    }

    // Types `key` into the window and waits until the game's input loop has
    // taken the press (up to 20 s). False, with why() said, when it did not.
    // Once taken, the loop is let poll again: the screen has then done
    // what the key asked of it. A key that is no menu or flight key (a
    // letter, a digit, a mark typed into a text) makes no press to be
    // taken: it is given three polls of the game instead.
    bool press(const std::string& key)
    {
        static const std::set<std::string> kBound = {
            "Return", "Escape", "Up", "Down", "Left", "Right", "BackSpace", "Delete", "slash", "F5",
            "F6", "F10", "Pause", "space", "Prior", "Next", "Page_Up", "Page_Down", "Home", "End", "Tab", "Insert"};
        if (!kBound.count(key)) {
            xdotool(keyArgs("key", key));
            return waitPolls(3);
        }
        const int before = presses();
        xdotool(keyArgs("key", key));
        uint32_t taken = 0;
        if (!waitState("input", "the press of " + key + " to be taken", 100000, std::chrono::seconds(20),
                       [&](const State& s) {
                           taken = s.frame;
                           return std::max(s.num("pressed", 0), s.num("presses", 0)) > before;
                       }))
            return false;
        return waitState("input", "a poll after the press of " + key, 100000, std::chrono::seconds(20),
                         [&](const State& s) { return s.frame > taken; });
    }

    // Presses `key` until the log holds `text` `times` times: the game
    // takes the press, then it is given `polls` input polls to show the
    // text before the key is pressed again (a press that came while the
    // screen before was still up is lost), up to `tries` presses.
    bool pressUntil(const std::string& key, const std::string& text, int times = 1, int tries = 3,
                    uint32_t polls = 120)
    {
        for (int i = 0; i < tries; ++i) {
            if (count(text) >= times)
                return true;
            if (!press(key))
                return false;
            // A screen that polls fast uses its polls up at once: the text
            // is given three seconds as well.
            if (waitForLogPolls(text, polls, std::chrono::seconds(60), times) ||
                waitForLog(text, std::chrono::seconds(3), times))
                return true;
        }
        why_ = "pressed " + key + " " + std::to_string(tries) + " times awaiting \"" + text + "\"; " + why_;
        return false;
    }

    // The last whole line of the log that begins with `head` (without its
    // newline); "" when there is none.
    std::string lastLine(const std::string& head) const
    {
        const std::string& all = rawLog();
        size_t at = all.rfind(head);
        while (at != std::string::npos) {
            if ((at == 0 || all[at - 1] == '\n') && all.find('\n', at) != std::string::npos)
                return all.substr(at, all.find('\n', at) - at);
            at = at > 0 ? all.rfind(head, at - 1) : std::string::npos;
        }
        return "";
    }

    // Presses `key` until the last log line that begins with `head` is
    // `wanted`: a screen that logs where its cursor is, steered by its
    // lines. The line is read before each press, once the game has taken
    // the press before it (a press that moved nothing adds no line), up to
    // `tries` presses. False, with why(), when the cursor did not come
    // there.
    bool pressUntilLine(const std::string& key, const std::string& head, const std::string& wanted, int tries)
    {
        std::string last;
        for (int i = 0; i <= tries; ++i) {
            last = lastLine(head);
            if (last == wanted)
                return true;
            if (i == tries)
                break;
            if (!press(key)) {
                why_ = "pressing " + key + " awaiting \"" + wanted + "\": " + why_;
                return false;
            }
        }
        why_ = "pressed " + key + " " + std::to_string(tries) + " times awaiting \"" + wanted + "\"; the last line: \"" +
               last + "\"";
        return false;
    }

    // Waits `n` input polls of the game (a screen that has come up takes
    // keys once it polls); false when it stopped polling.
    bool waitPolls(uint32_t n)
    {
        uint32_t first = 0;
        bool started = false;
        return waitState("input", std::to_string(n) + " input polls", n + 32, std::chrono::seconds(30),
                         [&](const State& s) {
                             if (!started) {
                                 started = true;
                                 first = s.frame;
                             }
                             return s.frame - first >= n;
                         });
    }

    // The input loop the game polls keys in (each screen that takes keys
    // runs one; a new one has a number higher than any before).
    int loop() const { return state("input").num("loop", 0); }

    // Waits until an input loop numbered above `after` polls keys: a new
    // screen is up. False, with why(), when none did.
    bool waitNewLoop(int after, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return waitState("input", "a new screen taking keys (an input loop above " + std::to_string(after) + ")",
                         100000000, limit, [&](const State& s) { return s.num("loop", 0) > after; });
    }

    // Waits until `text` is in the log (the `times`th time) and an input
    // loop polls keys after it: the screen that says it is up takes keys.
    // With `newLoop` the loop must have started after the last poll before
    // the text (for a text logged before its screen's loop begins, such as
    // the loading of its pictures).
    bool waitScreenAfterLog(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60),
                            int times = 1, bool newLoop = false)
    {
        auto nth = [&](const std::string& all) {
            size_t at = all.find(text);
            for (int i = 1; i < times && at != std::string::npos; ++i)
                at = all.find(text, at + text.size());
            return at;
        };
        if (!waitForLog(text, limit, times)) {
            why_ = "awaited \"" + text + "\" in the log for " + std::to_string(limit.count()) + " s";
            return false;
        }
        const std::string head = "State: input frame=";
        int before = 0;
        {
            const std::string& all = rawLog();
            const size_t at = nth(all);
            size_t line = all.rfind("\n" + head, at);
            if (line != std::string::npos) {
                const size_t l = all.find(" loop=", line + 1);
                if (l != std::string::npos && l < all.find('\n', line + 1))
                    before = std::atoi(all.c_str() + l + 6);
            }
        }
        return waitState("input", "a screen taking keys after \"" + text + "\"", 100000000, limit,
                         [&](const State& s) {
                             if (s.num("loop", 0) < before + (newLoop ? 1 : 0))
                                 return false;
                             // The line is after the text.
                             const std::string& all = rawLog();
                             return all.rfind(s.line) > nth(all);
                         });
    }

    // Waits `frames` frames of the state lines of `topic`; false, with
    // why(), when they did not come.
    bool waitFrames(const std::string& topic, uint32_t frames,
                    std::chrono::seconds limit = std::chrono::seconds(120))
    {
        bool started = false;
        uint32_t first = 0;
        return waitState(topic, std::to_string(frames) + " frames", frames + 100000, limit, [&](const State& s) {
            if (!started) {
                started = true;
                first = s.frame;
            }
            return s.frame >= first + frames;
        });
    }

    // Holds `key` down for `frames` frames of the state lines of `topic`
    // ("ip", "hyper", "lander", "input"); false, with why(), when they did
    // not come.
    bool holdFrames(const std::string& key, const std::string& topic, uint32_t frames,
                    std::chrono::seconds limit = std::chrono::seconds(120))
    {
        xdotool(keyArgs("keydown", key));
        bool started = false;
        uint32_t first = 0;
        const bool done = waitState(topic, "holding " + key + " " + std::to_string(frames) + " frames",
                                    frames + 100000, limit, [&](const State& s) {
                                        if (!started) {
                                            started = true;
                                            first = s.frame;
                                        }
                                        return s.frame >= first + frames;
                                    });
        xdotool(keyArgs("keyup", key));
        return done;
    }

    // Presses `key` and waits until a new screen takes keys.
    bool pressToNewScreen(const std::string& key, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        const int before = loop();
        return press(key) && waitNewLoop(before, limit);
    }

    // ---- In a solar system (the "ip" and "worlds" state lines) ----

    // The heading (0 up, clockwise in sixteenths) from (x, y) to (tx, ty).
    static int HeadingTo(int x, int y, int tx, int ty) { return int(std::lround(Bearing(x, y, tx, ty))) & 15; }
    // The same in sixteenths and their fractions, -8 to 8.
    static double Bearing(int x, int y, int tx, int ty)
    {
        return std::atan2(double(tx - x), double(y - ty)) / (2 * M_PI / 16);  // 0 up, clockwise
    }

    // Turns the flagship until it heads `facing` (held keys, watched frame
    // by frame, an overshoot turned back), by the state lines of `topic`:
    // "ip" in a solar system, "hyper" in hyperspace or quasispace (there
    // the turn waits until the flagship is steered, its arrival over).
    // False, with why(), when it did not within its frames.
    bool turnTo(int facing, const std::string& topic = "ip")
    {
        facing &= 15;
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (!waitState(topic, "the flagship steered in flight", 400, std::chrono::seconds(60),
                           [](const State& l) { return l.num("facing") >= 0; }))
                return false;
            const int now = state(topic).num("facing");
            if (now == facing)
                return true;
            const int right = (facing - now) & 15;
            const std::string key = right <= 8 ? "Right" : "Left";
            const int steps = right <= 8 ? right : 16 - right;
            xdotool(keyArgs("keydown", key));
            const bool turned = waitState(topic, "heading " + std::to_string(facing), 24 * uint32_t(steps) + 48,
                                          std::chrono::seconds(60),
                                          [&](const State& l) { return l.num("facing") == facing; });
            xdotool(keyArgs("keyup", key));
            if (!turned)
                return false;
            // Let the release be read before looking again.
            waitState(topic, "a frame after the turn", 4, std::chrono::seconds(5), [](const State&) { return false; });
        }
        return state(topic).num("facing") == facing;
    }

    // Flies the flagship at the shown world `world` ("3" the third planet
    // in the outer system, "p3" the planet and "m1" its first moon in an
    // inner one), turning towards it as it goes, until the log holds `text`
    // `times` times. False, with why(), when that did not come.
    bool flyTo(const std::string& world, const std::string& text, int times = 1, uint32_t frames = 1500)
    {
        return flyToward(world, "\"" + text + "\"", frames, [&] { return count(text) >= times; });
    }

    // As flyTo, until `done` (what is awaited, for why()) is true.
    template <typename Pred>
    bool flyToward(const std::string& world, const std::string& what, uint32_t frames, Pred done)
    {
        return flyAt(
            what + " flying at world " + world, frames,
            [&](int* tx, int* ty) { return state("worlds").point(world, tx, ty); }, done);
    }

    // Flies the flagship at the window point `target` gives (false from it:
    // none is shown now, and the flagship flies on as it heads), turning
    // towards it as it goes, until `done`; `what` says what is awaited, for
    // why().
    template <typename Target, typename Pred>
    bool flyAt(const std::string& what, uint32_t frames, Target target, Pred done)
    {
        std::string turning;
        auto release = [&] {
            if (!turning.empty())
                xdotool(keyArgs("keyup", turning));
            turning.clear();
        };
        xdotool(keyArgs("keydown", "Up"));
        const bool came = waitState("ip", what, frames, std::chrono::seconds(180), [&](const State& s) {
            if (done())
                return true;
            int x, y, tx, ty;
            if (!s.point("ship", &x, &y) || !target(&tx, &ty))
                return false;
            const int want = HeadingTo(x, y, tx, ty), now = s.num("facing");
            const int right = (want - now) & 15;
            const std::string key = right == 0 ? "" : right <= 8 ? "Right" : "Left";
            if (key != turning) {
                release();
                if (!key.empty())
                    xdotool(keyArgs("keydown", key));
                turning = key;
            }
            return false;
        });
        release();
        xdotool(keyArgs("keyup", "Up"));
        return came;
    }

    // ---- On a surface (the "lander" state line) ----

    // Drives the lander at the nearest node of `kind` ("mineral" or
    // "energy") by its state line, until the log holds `text` `times`
    // times. While its nose points away from the node it stands and is
    // turned by taps of a turn key, each taken by the game before the next
    // (a tap turns the lander for one frame: a step at most), so that a
    // state line read late on a busy machine never carries it past its
    // heading; a held key would turn on until the walk let it go. Pointing
    // at the node it thrusts, held from afar and tapped within `near`
    // units, where a late release would carry it past. False, with why(),
    // when the text never came.
    bool driveLander(const std::string& kind, const std::string& text, int times = 1, uint32_t frames = 3000)
    {
        constexpr int near = 64;
        bool thrusting = false;
        auto thrust = [&](bool on) {
            if (on != thrusting)
                xdotool(keyArgs(on ? "keydown" : "keyup", "Up"));
            thrusting = on;
        };
        const bool done = waitState("lander", "\"" + text + "\" driving at the nearest " + kind, frames,
                                    std::chrono::seconds(180), [&](const State& s) {
                                        if (count(text) >= times)
                                            return true;
                                        int x, y, tx, ty;
                                        if (!s.point("at", &x, &y) || !s.point(kind, &tx, &ty)) {
                                            thrust(false);
                                            return false;
                                        }
                                        // Less than three quarters of a step off, it
                                        // points at the node (half a step would make a
                                        // node on the border between two headings turn it
                                        // to and fro).
                                        const double error =
                                            std::remainder(Bearing(x, y, tx, ty) - s.num("facing"), 16.0);
                                        const bool far = (tx - x) * (tx - x) + (ty - y) * (ty - y) > near * near;
                                        const bool ahead = std::fabs(error) < 0.75;
                                        if (ahead && far) {
                                            thrust(true);
                                            return false;
                                        }
                                        thrust(false);
                                        press(ahead ? "Up" : error > 0 ? "Right" : "Left");
                                        return false;
                                    });
        thrust(false);
        return done;
    }

    // Thrusts the flagship ahead until the log holds `text` `times` times.
    bool thrustUntil(const std::string& text, int times = 1, uint32_t frames = 1500)
    {
        xdotool(keyArgs("keydown", "Up"));
        const bool done = waitState("ip", "\"" + text + "\" thrusting ahead", frames, std::chrono::seconds(180),
                                    [&](const State&) { return count(text) >= times; });
        xdotool(keyArgs("keyup", "Up"));
        return done;
    }

    // Holds `key` down while `until` is false, up to `limit`; whether it
    // came true.
    template <typename Rep, typename Period, typename Pred>
    bool holdWhile(const std::string& key, std::chrono::duration<Rep, Period> limit, Pred until)
    {
        const std::string w = window();
        const std::string at = w.empty() ? std::string(" ") : " --window " + w + " ";
        xdotool("keydown" + at + key);
        const bool done = WaitFor(limit, until);
        xdotool("keyup" + at + key);
        return done;
    }

    // From the main menu: New Game, the normal difficulty (the menu is up
    // once the game polls its keys). False, with why(), when it did not
    // start.
    bool newGame()
    {
        return waitForLog("Main menu shown.", std::chrono::seconds(120)) && waitPolls(8) && press("Return") &&
               waitPolls(8) && pressUntil("Return", "New Game Difficulty:");
    }

    // A new game begins in the Sol system, asking for the captain's and the
    // flagship's names: the offered names are taken and the flagship menu's
    // flight item chosen; the flight runs on. `at` receives xdotool's window
    // argument. False, with why(), when the system or the flight did not
    // come.
    bool startFlightInSol(std::string* at)
    {
        using namespace std::chrono_literals;
        if (!waitForLog("solarsys/flagship.ani", 60s)) {
            why_ = "the Sol system did not show";
            return false;
        }
        const std::string w = window();
        *at = w.empty() ? std::string(" ") : " --window " + w + " ";
        // The system's first frame is drawn before the naming asks.
        if (!waitState("ip", "the first frame in Sol", 100000, 60s, [](const State&) { return true; }))
            return false;
        const uint32_t still = state("ip").frame;
        for (const char* k : {"Return", "Return", "Up", "Return"})
            if (!waitPolls(8) || !press(k))
                return false;
        // Flight goes on: the flagship's frames count again.
        return waitState("ip", "flight after the flagship menu", 100000, 30s,
                         [&](const State& s) { return s.frame > still + 2; });
    }

    // A new game begins in the Sol system, asking for the captain's and the
    // flagship's names: the offered names are taken; then from the flagship
    // menu, turn the flagship around and fly out through the bottom of the
    // window until hyperspace shows and the flagship, its arrival over, is
    // steered there (it keeps the heading it left with: down). False, with
    // why(), when hyperspace did not come.
    bool flyOutOfSol()
    {
        using namespace std::chrono_literals;
        std::string at;
        return startFlightInSol(&at) && turnTo(8) && thrustUntil("flagship/hyperspace.ani") &&
               waitSteeredAfter("Leaving the system for hyperspace.");
    }

    // Waits until the flagship, in the hyperspace or quasispace flight that
    // began after the log's last `text`, is steered: its arrival is over
    // and the "hyper" state line shows its heading (the keys of its flight
    // and its menu are read from then on). False, with why(), when it did
    // not come.
    bool waitSteeredAfter(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60))
    {
        return waitState("hyper", "the flagship steered after \"" + text + "\"", 100000, limit,
                         [&](const State& s) {
                             if (s.num("facing") < 0)
                                 return false;
                             const std::string& all = rawLog();
                             const size_t mark = all.rfind(text);
                             return mark != std::string::npos && all.rfind(s.line) > mark;
                         });
    }

    // Waits in hyperspace for a group to meet the flagship: the red alert's
    // music in the log. A group steers at the flagship with a turning
    // circle of its own, and one that comes in on a resting flagship from
    // the side can circle it for good without touching it (while it does,
    // no other group of its race comes). So when `quiet` hyperspace frames
    // pass without the alert, and again every 600 frames after, the
    // flagship is thrust on its heading for 24 frames: moved, it leaves
    // such a circle and the group catches it. False, with why(), when the
    // alert did not come within `limit`.
    bool awaitRedAlert(std::chrono::seconds limit, uint32_t quiet = 1800)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        const auto alerted = [&](const State&) { return count("music/redalert") > 0; };
        for (uint32_t wait = quiet;; wait = 600) {
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || ended())
                break;
            if (waitState("hyper", "the red alert (music/redalert)", wait, left, alerted))
                return true;
            if (std::chrono::steady_clock::now() >= end || ended())
                break;
            // The thrust ends after 24 frames, or at once when the meeting
            // has begun.
            xdotool(keyArgs("keydown", "Up"));
            uint32_t first = 0;
            waitState("hyper", "24 frames of thrust", 100000, std::chrono::seconds(30), [&](const State& s) {
                if (!first)
                    first = s.frame;
                return s.frame >= first + 24 || count("music/redalert") > 0;
            });
            xdotool(keyArgs("keyup", "Up"));
        }
        if (count("music/redalert") > 0)
            return true;
        why_ = "awaited the red alert (music/redalert) within " + std::to_string(limit.count()) +
               " s, the flagship thrust after every quiet spell; the last state line: " + state("hyper").line;
        return false;
    }

    // From the same start as flyOutOfSol: take the offered names, fly up
    // towards the sun until the view closes in on the inner planets, then
    // at the first planet into its inner system and on into its orbit.
    // False, with why(), when the orbit did not come.
    bool flyIntoFirstPlanetOrbit()
    {
        std::string at;
        if (!startFlightInSol(&at))
            return false;
        const int flight = loop();
        return thrustUntil("Viewing the system at radius 1024.") &&
               flyTo("1", "Entering the inner system of planet 1.") && flyTo("p1", "Entering orbit.") &&
               waitNewLoop(flight);
    }

    // The next screenshot the program's own key writes, once the log says
    // it is saved; null when none came. The file is removed once read (the
    // next shot in the same second takes the same name), unless `where`
    // asks for it: the caller removes it then. The caller frees the
    // picture.
    SDL_Surface* screenshot(std::filesystem::path* where = nullptr)
    {
        using namespace std::chrono_literals;
        const std::string saved = "Screenshot saved at path, '";
        const int before = count(saved);
        xdotool(keyArgs("key", "F12"));
        if (!waitForLog(saved, 20s, before + 1)) {
            why_ = "no screenshot saved after F12; " + why_;
            return nullptr;
        }
        const std::string& all = rawLog();
        const size_t at = all.rfind(saved) + saved.size();
        const std::filesystem::path shot = all.substr(at, all.find('\'', at) - at);
        SDL_Surface* picture = nullptr;
        WaitFor(20s, [&] {
            if (SDL_RWops* rw = SDL_RWFromFile(shot.c_str(), "rb")) {
                picture = KMX_LoadPngFromStream(rw);
                SDL_RWclose(rw);
            }
            return picture != nullptr;
        });
        std::error_code ec;
        if (where)
            *where = shot;
        else
            std::filesystem::remove(shot, ec);
        return picture;
    }

private:
    // xdotool's arguments for `command` ("key", "keydown", "keyup") on the
    // program's window. A key is typed with its release sent right after
    // its press (no delay between them), so that both reach the program
    // together and a busy machine cannot stretch the tap into a hold.
    std::string keyArgs(const std::string& command, const std::string& key)
    {
        if (window_.empty())
            window_ = window();
        return command + (command == "key" ? " --delay 0" : "") +
               (window_.empty() ? std::string(" ") : " --window " + window_ + " ") + key;
    }

    static std::filesystem::path LogPath(const std::filesystem::path& dir, bool safe)
    {
        if (safe)
            return dir / "stderr.log";
        for (int n = 1;; ++n) {
            const std::filesystem::path p = dir / ("stderr-" + std::to_string(n) + ".log");
            if (!std::filesystem::exists(p))
                return p;
        }
    }

    std::string display_;
    std::filesystem::path config_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
    std::string window_;
    std::string why_;
    mutable std::string cache_;
};

// The program's next screenshot (XProgram::screenshot), also copied into
// the build directory as `copy` for a person to look at; null when none
// came. The caller frees it.
inline SDL_Surface* KeepScreenshot(XProgram& program, const std::string& copy)
{
    std::filesystem::path where;
    SDL_Surface* picture = program.screenshot(&where);
    std::error_code ec;
    if (picture)
        std::filesystem::copy_file(where, std::filesystem::path(VRN_BINARY_DIR) / copy,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    if (!where.empty())
        std::filesystem::remove(where, ec);
    return picture;
}

// As KeepScreenshot (each shot is read and removed before the next one, so
// shots taken within one second no longer share a name).
inline SDL_Surface* KeepNextScreenshot(XProgram& program, const std::string& copy)
{
    return KeepScreenshot(program, copy);
}

// The program started on `display` with "--skipintro" before `args`; from
// the main menu, New Game with the normal difficulty, and out of the Sol
// system into hyperspace beside it (XProgram::flyOutOfSol), the flagship's
// arrival waited for. Null when the menu or hyperspace did not come.
inline std::unique_ptr<XProgram> StartNewGameInHyperspace(const std::string& display,
                                                          const std::filesystem::path& dir,
                                                          std::vector<std::string> args)
{
    using namespace std::chrono_literals;
    args.insert(args.begin(), "--skipintro");
    auto p = std::make_unique<XProgram>(display, dir, args);
    if (!p->started() || !p->waitForLog("Entering the main menu.", 120s))
        return nullptr;
    // New Game, the normal difficulty; the flagship's arrival: its frames
    // in hyperspace run.
    if (!p->newGame() || !p->flyOutOfSol())
        return nullptr;
    uint32_t first = 0;
    if (!p->waitState("hyper", "24 frames in hyperspace", 100000, 60s, [&](const XProgram::State& s) {
            if (!first)
                first = s.frame;
            return s.frame >= first + 24;
        }))
        return nullptr;
    return p;
}

}  // namespace fakes
