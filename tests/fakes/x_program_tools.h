// Small tools for the tests that run the real program on a virtual X server
// and drive it with xdotool: reading what the program wrote, waiting for a
// condition with a limit, and running xdotool on one display.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fakes {

// The whole of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls `done` every 100 ms until it holds or `limit` has passed; the
// result of a last look.
template <typename Rep, typename Period, typename Pred>
bool WaitFor(std::chrono::duration<Rep, Period> limit, Pred done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// True when xdotool is on the path.
inline bool XdotoolInstalled() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// Runs `xdotool args` on `display` with a time limit; its standard output
// goes to `out` when given. The exit status of the shell.
inline int RunXdotool(const std::string& display, const std::string& args, std::string* out = nullptr,
                      int limitSeconds = 10)
{
    static int calls = 0;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path() /
                                      ("xdo_" + std::to_string(getpid()) + "_" + std::to_string(++calls));
    const std::string cmd = "DISPLAY=" + display + " timeout " + std::to_string(limitSeconds) + " xdotool " + args +
                            " >" + tmp.string() + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    if (out)
        *out = ReadWholeFile(tmp);
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return rc;
}

}  // namespace fakes
