// An X server of its own (Xvfb) for a test that needs a real window: it
// picks a free display itself and reports it once it accepts connections;
// stopped when destroyed. name() is empty when Xvfb could not start, and
// failure() then says why.
//
// Every test that needs an X server uses this one: the server chooses its
// display number (-displayfd), so tests running side by side, in this
// project or another on the machine, never pick the same one. The server
// writes the number and its newline in two writes and ends at once when the
// second fails: the whole line is read before the pipe is closed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace fakes {

class VirtualDisplay {
public:
    static constexpr const char* kXvfb = "/usr/bin/Xvfb";

    explicit VirtualDisplay(const char* screen = "800x600x24")
    {
        if (access(kXvfb, X_OK) != 0) {
            failure_ = "Xvfb is not installed";
            return;
        }
        // VRN_XVFB_DISPLAY (":70", say) asks for the first free display of
        // the five from that one instead, on a machine whose users share out
        // the display numbers; the server still reports it once it accepts
        // connections.
        const char* fixed = std::getenv("VRN_XVFB_DISPLAY");
        if (fixed && fixed[0] == ':' && fixed[1] >= '0' && fixed[1] <= '9') {
            const int first = std::atoi(fixed + 1);
            for (int n = first; n < first + 5 && display_.empty(); ++n)
                Start(screen, (":" + std::to_string(n)).c_str());
            return;
        }
        Start(screen, nullptr);
    }
    ~VirtualDisplay() { Stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    static bool installed() { return access(kXvfb, X_OK) == 0; }
    const std::string& name() const { return display_; }
    const std::string& failure() const { return failure_; }

private:
    // One server on `display`, or on a display it chooses (null); on
    // success display_ names it, else failure_ says why.
    void Start(const char* screen, const char* display)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            failure_ = "no pipe";
            return;
        }
        if (fds[1] == 3) {  // dup2 onto itself would leave close-on-exec set
            const int moved = fcntl(fds[1], F_DUPFD_CLOEXEC, 4);
            close(fds[1]);
            fds[1] = moved;
            if (moved < 0) {
                close(fds[0]);
                failure_ = "no pipe";
                return;
            }
        }
        // posix_spawn, not fork: the test process may have other threads, and
        // a forked child of a threaded process may not allocate before exec.
        // The pipe's write end becomes the server's descriptor 3 (dup2 clears
        // close-on-exec there); nothing else of ours reaches the server.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // No reset when the last client leaves: a test that closes its
        // window and opens another would race the server's reset and be
        // refused ("x11 not available") on a busy machine.
        std::vector<const char*> argv = {"Xvfb"};
        if (display)
            argv.push_back(display);
        for (const char* a : {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"})
            argv.push_back(a);
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, kXvfb, &actions, nullptr, const_cast<char**>(argv.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            failure_ = "Xvfb could not be started";
            return;
        }
        pid_ = pid;
        const std::string line = ReadLine(fds[0]);
        close(fds[0]);
        if (!line.empty() && line.back() == '\n' && line.find_first_not_of("0123456789\n") == std::string::npos &&
            line.size() > 1) {
            display_ = ":" + line.substr(0, line.size() - 1);
            return;
        }
        Stop();
        failure_ = "Xvfb ended or timed out before reporting its display (read \"" + line + "\")";
    }

    // Up to the newline, end of file or 30 s (a loaded machine starts the
    // server slowly; it normally answers in a fraction of a second).
    static std::string ReadLine(int fd)
    {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        std::string line;
        while (line.size() < 16 && (line.empty() || line.back() != '\n')) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready != 1)
                break;
            char c;
            const ssize_t n = read(fd, &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1)
                break;  // the server ended
            line += c;
        }
        return line;
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};

}  // namespace fakes
