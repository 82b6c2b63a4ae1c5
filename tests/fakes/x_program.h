// The built program on a virtual X server (see virtual_display.h), as a
// person starts it: SDL's x11 driver, no sound, a configuration directory of
// the test's own and the default content. Its standard error is kept in a
// file; it is killed when the object goes away, unless it ended before.
#pragma once

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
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
    // log then goes to "stderr-<n>.log", a new file per start.
    XProgram(const std::string& display, const std::filesystem::path& dir, std::vector<std::string> args = {},
             bool safe = true)
        : display_(display), config_(dir / "config"), log_(LogPath(dir, safe))
    {
        const std::string program = std::string(VRN_BINARY_DIR) + "/vantorix";
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        std::vector<std::string> all = {"vantorix", "--sound", "none", "--contentdir", content,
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
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("VRN_NO_MESSAGE_BOX", "1", 1);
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
    std::string log() const { return ReadWholeFile(log_); }
    const std::filesystem::path& config() const { return config_; }

    // How often `text` is in the log so far.
    int count(const std::string& text) const
    {
        const std::string all = log();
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

    // Each key typed into the program's window, a moment apart.
    void keys(std::initializer_list<const char*> names)
    {
        const std::string w = window();
        for (const char* k : names) {
            xdotool((w.empty() ? std::string("key ") : "key --window " + w + " ") + k);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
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

    // A new game begins in the Sol system, asking for the captain's and the
    // flagship's names: the offered names are taken and the flagship menu's
    // flight item chosen. `at` receives xdotool's window argument. False
    // when the system did not show.
    bool startFlightInSol(std::string* at)
    {
        using namespace std::chrono_literals;
        if (!waitForLog("solarsys/flagship.ani", 60s))
            return false;
        std::this_thread::sleep_for(3s);
        const std::string w = window();
        *at = w.empty() ? std::string(" ") : " --window " + w + " ";
        for (int name = 0; name < 2; ++name) {
            xdotool("key" + *at + "Return");
            std::this_thread::sleep_for(1s);
        }
        xdotool("key" + *at + "Up");
        std::this_thread::sleep_for(500ms);
        xdotool("key" + *at + "Return");
        return true;
    }

    // A new game begins in the Sol system, asking for the captain's and the
    // flagship's names: the offered names are taken; then from the flagship
    // menu, turn the flagship around and fly out through the bottom of the
    // window until hyperspace shows. False when hyperspace did not come.
    bool flyOutOfSol()
    {
        using namespace std::chrono_literals;
        std::string at;
        if (!startFlightInSol(&at))
            return false;
        std::this_thread::sleep_for(1s);
        xdotool("keydown" + at + "Left");
        std::this_thread::sleep_for(4s);
        xdotool("keyup" + at + "Left");
        xdotool("keydown" + at + "Up");
        const bool left = waitForLog("flagship/hyperspace.ani", 60s);
        xdotool("keyup" + at + "Up");
        return left;
    }

    // From the same start as flyOutOfSol: take the offered names, fly up
    // towards the sun and, once the view has closed in on the inner
    // planets, one facing right into the first planet's inner system and on
    // into its orbit. False when the orbit did not come.
    bool flyIntoFirstPlanetOrbit()
    {
        using namespace std::chrono_literals;
        std::string at;
        if (!startFlightInSol(&at))
            return false;
        std::this_thread::sleep_for(3s);
        xdotool("keydown" + at + "Up");
        const bool closeIn = waitForLog("Viewing the system at radius 1024.", 90s);
        xdotool("keydown" + at + "Right");
        std::this_thread::sleep_for(100ms);
        xdotool("keyup" + at + "Right");
        const bool inner = closeIn && waitForLog("Entering the inner system of planet 1.", 60s);
        xdotool("keyup" + at + "Up");
        std::this_thread::sleep_for(300ms);
        xdotool("keydown" + at + "Up");
        const bool entered = inner && waitForLog("Entering orbit.", 60s);
        xdotool("keyup" + at + "Up");
        return entered;
    }

    // The next screenshot the program's own key writes (a file not there
    // before: names carry the second a shot was taken in); null when none
    // came. The caller frees it.
    SDL_Surface* screenshot(std::filesystem::path* where = nullptr)
    {
        namespace fs = std::filesystem;
        using namespace std::chrono_literals;
        const fs::path shots = config_ / "screenshots";
        std::error_code ec;
        std::set<fs::path> before;
        for (const auto& e : fs::directory_iterator(shots, ec))
            before.insert(e.path());
        keys({"F12"});
        fs::path shot;
        WaitFor(20s, [&] {
            for (const auto& e : fs::directory_iterator(shots, ec))
                if (e.path().extension() == ".png" && e.file_size(ec) > 0 && !before.count(e.path()))
                    shot = e.path();
            return !shot.empty();
        });
        SDL_Surface* picture = nullptr;
        if (!shot.empty())
            WaitFor(20s, [&] {
                if (SDL_RWops* rw = SDL_RWFromFile(shot.c_str(), "rb")) {
                    picture = KMX_LoadPngFromStream(rw);
                    SDL_RWclose(rw);
                }
                return picture != nullptr;
            });
        if (where)
            *where = shot;
        return picture;
    }

private:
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
    return picture;
}

// As KeepScreenshot, a second after the last shot: shots are named by the
// second they are taken in, so each gets a name of its own.
inline SDL_Surface* KeepNextScreenshot(XProgram& program, const std::string& copy)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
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
    std::this_thread::sleep_for(1500ms);
    p->keys({"Return"});  // New Game
    std::this_thread::sleep_for(3s);
    p->keys({"Return"});  // the normal difficulty
    if (!p->flyOutOfSol())
        return nullptr;
    std::this_thread::sleep_for(4s);  // the flagship's arrival
    return p;
}

}  // namespace fakes
