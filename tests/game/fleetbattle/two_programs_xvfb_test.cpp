// Two real programs play a netplay fleet battle over loopback, each on an X
// server of its own (Xvfb), driven with xdotool as two people would: the
// first listens, the second connects, both start the battle and pick their
// ship; the first flies a Rindak scout and blows it up with three presses
// of its special, which ends the battle. Both programs must then report the
// same last frame, the same battle state and the same ships left (mirrored:
// each calls its own player 0), and neither may report a loss of
// synchronisation, a reset or an abort. The first has two scouts, so that
// the battle also goes through the picker for a lost ship's successor.
//
// Both local players are human: the fleet screen refuses a network player
// against a computer player. Slow by nature (two programs under the
// sanitizers, a battle of some hundred frames).
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"
#include "fakes/x_program_tools.h"
#include "game/battle/battle_harness.h"
#include "game/battle/ship_descriptor.h"
#include "fakes/net_test_support.h"
#include "team_fixture.h"

extern char** environ;

namespace two_programs_xvfb_test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One program on its own X server, its standard error in a file.
class Program {
public:
    Program(const std::string& name, const fs::path& dir) : name_(name), config_(dir / ("config-" + name)),
                                                              log_(dir / (name + ".log"))
    {
        fs::create_directories(config_);
    }
    ~Program() { Stop(); }

    const std::string& name() const { return name_; }
    const fs::path& config() const { return config_; }
    std::string log() const { return fakes::ReadWholeFile(log_); }
    bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }
    bool display() const { return !xvfb_.name().empty(); }

    bool Start(const std::vector<std::string>& extra)
    {
        const std::string program = std::string(VRN_BINARY_DIR) + "/vantorix";
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        std::vector<std::string> args = {"vantorix",   "--safe",     "--sound", "none",     "--contentdir",
                                         content,      "--configdir", config_.string(), "--melee", "--skipintro"};
        args.insert(args.end(), extra.begin(), extra.end());
        // posix_spawn, not fork: this process has threads of its own.
        std::vector<std::string> env = {"DISPLAY=" + xvfb_.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                        "VRN_NO_MESSAGE_BOX=1",
                                        // The state lines the walk waits by.
                                        "VRN_STATE_LINES=1",
                                        // SDL's X11 libraries keep allocations for the life
                                        // of the process; the program's own leaks are
                                        // checked by the headless runs.
                                        "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key != "DISPLAY" && key != "SDL_VIDEODRIVER" && key != "SDL_AUDIODRIVER" &&
                key != "VRN_NO_MESSAGE_BOX" && key != "ASAN_OPTIONS" && key != "VRN_STATE_LINES")
                env.push_back(v);
        }
        std::vector<char*> argv, envp;
        for (std::string& x : args)
            argv.push_back(x.data());
        argv.push_back(nullptr);
        for (std::string& x : env)
            envp.push_back(x.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        pid_ = rc == 0 ? pid : -1;
        return rc == 0;
    }

    bool running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    // The program's window (no window manager: the only one mapped).
    bool FindWindow()
    {
        return fakes::WaitFor(30s, [&] {
            std::string out;
            Xdotool("search --onlyvisible --name .", &out);
            window_ = out.substr(0, out.find('\n'));
            return !window_.empty();
        });
    }

    // The last input state line (fakes::XProgram::LastStateLine).
    fakes::XProgram::State Input() const { return fakes::XProgram::LastStateLine(log(), "input"); }
    int Presses() const
    {
        const auto s = Input();
        return std::max(s.num("pressed", 0), s.num("presses", 0));
    }
    // Waits `n` polls of the program's input loop (up to 30 s).
    bool WaitPolls(uint32_t n)
    {
        const uint32_t first = Input().frame;
        return fakes::WaitFor(30s, [&] { return Input().frame >= first + n; });
    }

    // Keys one after another, each pressed and released once the program's
    // input loop has taken the one before (up to 20 s each).
    void Keys(std::initializer_list<const char*> keys)
    {
        for (const char* k : keys) {
            const int before = Presses();
            Xdotool(std::string("key --window ") + window_ + " " + k);
            fakes::WaitFor(20s, [&] { return Presses() > before; });
            WaitPolls(4);  // the menu has done what the key asked
        }
    }
    // A key held until the program's battle has read it, then released.
    void Hold(const char* key)
    {
        const int before = Presses();
        Xdotool(std::string("keydown --window ") + window_ + " " + key);
        fakes::WaitFor(20s, [&] { return Presses() > before; });
        Xdotool(std::string("keyup --window ") + window_ + " " + key);
    }

private:
    int Xdotool(const std::string& args, std::string* out = nullptr)
    {
        return fakes::RunXdotool(xvfb_.name(), args, out);
    }

    std::string name_;
    fs::path config_;
    fs::path log_;
    fakes::VirtualDisplay xvfb_{"640x480x24"};
    pid_t pid_ = -1;
    std::string window_;
};

// "melee.cfg": both players human; team 0 (the other machine's player,
// replaced when the teams are exchanged) and team 1 (this machine's
// player).
void WriteMeleeCfg(const fs::path& config, std::initializer_list<int> ownShips, const std::string& ownName)
{
    const std::string bytes = std::string(1, char(0x11)) + fleettest::TeamBytes({0}, "Other") +
                              std::string(1, char(0x11)) + fleettest::TeamBytes(ownShips, ownName);
    ASSERT_EQ(bytes.size(), 140u);
    std::ofstream(config / "melee.cfg", std::ios::binary) << bytes;
}

// A log without the lines of resource and sound loading and the state
// lines.
std::string Notable(const std::string& log)
{
    std::istringstream in(log);
    std::string out, line;
    while (std::getline(in, line))
        if (line.find("' -- ") == std::string::npos && line.find("_Get") == std::string::npos &&
            line.find("SoundDecoder") == std::string::npos && line.find("decoder:") == std::string::npos &&
            line.find("State 0") == std::string::npos && line.rfind("State: ", 0) != 0)
            out += line + "\n";
    return out;
}

struct BattleEnd {
    bool found = false;
    unsigned frame = 0, left0 = 0, left1 = 0;
    std::string checksum;
};

BattleEnd ParseBattleEnd(const std::string& log)
{
    BattleEnd end;
    const size_t at = log.find("Fleet battle over after frame ");
    if (at == std::string::npos)
        return end;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    char checksum[9] = {};
    end.found = std::sscanf(line.c_str(),
                            "Fleet battle over after frame %u (battle state checksum %8[0-9a-f]); ships left: %u for "
                            "player 0, %u for player 1.",
                            &end.frame, checksum, &end.left0, &end.left1) == 4;
    end.checksum = checksum;
    return end;
}

// A free loopback port below the range the system hands out for its own
// choice (bind to port 0, outgoing connections): the listener takes it some
// seconds later, and another test's socket must not have got it meanwhile.
std::string QuietLoopbackPort()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const uint16_t port = uint16_t(20000 + random() % 12000);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        const bool free = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (fd >= 0)
            close(fd);
        if (free)
            return std::to_string(port);
    }
    return nettest::FreeLoopbackPort();
}

// Master-list positions of two species in the default content (the list is
// sorted by the species' names).
void MasterPositions(int* rindak, int* quendel)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    ASSERT_EQ(LoadMasterShipList(nullptr), 1);
    *rindak = MasterShipIndex(SPECIES_RINDAK);
    *quendel = MasterShipIndex(SPECIES_QUENDEL);
    FreeMasterShipList();
    ASSERT_GE(*rindak, 0);
    ASSERT_GE(*quendel, 0);
}

TEST(TwoProgramsOnXvfb, NetplayBattleEndsAlikeOnBothMachines)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    int rindak = -1, quendel = -1;
    ASSERT_NO_FATAL_FAILURE(MasterPositions(&rindak, &quendel));

    qiotest::TempDir dir;
    Program a("listener", dir.path()), b("connector", dir.path());
    ASSERT_TRUE(a.display() && b.display()) << "Xvfb did not start";
    ASSERT_NO_FATAL_FAILURE(WriteMeleeCfg(a.config(), {rindak, rindak}, "Scouts"));
    ASSERT_NO_FATAL_FAILURE(WriteMeleeCfg(b.config(), {quendel}, "Sitter"));
    const std::string port = QuietLoopbackPort();
    // The connection is player 1's (the options number the players from 1).
    const std::vector<std::string> net = {"--nethost2", "127.0.0.1", "--netport2", port, "--netdelay", "2"};
    ASSERT_TRUE(a.Start(net));
    ASSERT_TRUE(b.Start(net));
    auto both = [&] { return "\n--- listener:\n" + Notable(a.log()) + "\n--- connector:\n" + Notable(b.log()); };

    for (Program* p : {&a, &b}) {
        ASSERT_TRUE(fakes::WaitFor(90s, [&] { return p->logged("Entering the fleet battle mode."); }))
            << p->name() << " did not reach the fleet screen" << both();
        ASSERT_TRUE(p->FindWindow()) << p->name() << " has no window";
    }
    for (Program* p : {&a, &b})
        ASSERT_TRUE(p->WaitPolls(8)) << p->name() << " does not poll its keys" << both();  // the screen fades in

    // Menu item 0 (up four times from the battle item) opens the connect
    // dialog: its first row is Listen, its third Connect.
    a.Keys({"Up", "Up", "Up", "Up", "Return"});
    a.WaitPolls(8);
    a.Keys({"Return"});
    a.WaitPolls(8);
    b.Keys({"Up", "Up", "Up", "Up", "Return"});
    b.WaitPolls(8);
    b.Keys({"Down", "Down", "Return"});
    ASSERT_TRUE(fakes::WaitFor(30s, [&] { return a.logged("NETPLAY: [1] Connected.") && b.logged("NETPLAY: [1] Connected."); }))
        << both();

    // The battle item is current again. Both confirm; a press made while
    // the handshake of the connection is still running is refused by the
    // menu and made again.
    bool started = false;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        for (Program* p : {&a, &b})
            if (!p->logged("Fleet battle begins")) {
                p->WaitPolls(16);
                p->Keys({"Return"});
            }
        started = fakes::WaitFor(8s, [&] { return a.logged("Fleet battle begins") && b.logged("Fleet battle begins"); });
    }
    ASSERT_TRUE(started) << "the battle did not start" << both();
    // Each has the other's team as it was set up there.
    EXPECT_TRUE(a.logged("Fleet battle begins with 2 ships for player 0 and 1 for player 1.")) << both();
    EXPECT_TRUE(b.logged("Fleet battle begins with 1 ships for player 0 and 2 for player 1.")) << both();

    // The picker opens on the random-ship cell, where the weapon key (right
    // control) takes the one ship; pressed again in battle it only fires.
    for (int i = 0; i < 4; ++i) {
        a.WaitPolls(24);
        b.WaitPolls(24);
        a.Keys({"Control_R"});
        b.Keys({"Control_R"});
    }

    // The scout arms its self-destruct on the release of its special and
    // blows up on the third: press until the battle is over (presses made
    // before the ship has warped in are not counted), now and then with the
    // weapon key that takes the second scout in the picker.
    int presses = 0;
    const bool over = fakes::WaitFor(90s, [&] {
        if (!a.running() || !b.running())
            return true;
        if (ParseBattleEnd(a.log()).found && ParseBattleEnd(b.log()).found)
            return true;
        if (a.logged("abandoned") || b.logged("abandoned"))
            return true;  // failed: the checks below say how
        if (!ParseBattleEnd(a.log()).found) {
            a.Hold("Shift_R");
            if (++presses % 4 == 0) {
                // On a slow machine the first picker may still be open.
                a.Keys({"Control_R"});
                if (!ParseBattleEnd(b.log()).found)
                    b.Keys({"Control_R"});
            }
        }
        return false;
    });
    ASSERT_TRUE(over) << "the battle did not end" << both();
    ASSERT_TRUE(a.running() && b.running()) << "a program ended" << both();
    for (Program* p : {&a, &b}) {
        ASSERT_FALSE(p->logged("gone out of sync")) << p->name() << both();
        ASSERT_FALSE(p->logged("Reset (reason")) << p->name() << both();
        ASSERT_FALSE(p->logged("abandoned")) << p->name() << both();
    }

    const BattleEnd ea = ParseBattleEnd(a.log()), eb = ParseBattleEnd(b.log());
    ASSERT_TRUE(ea.found && eb.found) << both();
    EXPECT_EQ(ea.frame, eb.frame) << both();
    EXPECT_EQ(ea.checksum, eb.checksum) << both();
    // Each machine's player 0 is its own.
    EXPECT_EQ(ea.left0, eb.left1) << both();
    EXPECT_EQ(ea.left1, eb.left0) << both();
    EXPECT_TRUE(ea.left0 == 0 || ea.left1 == 0) << "a side has no ship left" << both();
    for (Program* p : {&a, &b}) {
        EXPECT_FALSE(p->logged("was aborted")) << p->name() << both();
        EXPECT_FALSE(p->logged("Disconnected")) << p->name() << both();
    }

    // After the battle each waits for a key, then both are back on the
    // fleet screen, still connected.
    a.Keys({"Return"});
    b.Keys({"Return"});
    a.WaitPolls(24);
    b.WaitPolls(24);
    EXPECT_TRUE(a.running() && b.running()) << both();
    EXPECT_FALSE(a.logged("Disconnected") || b.logged("Disconnected")) << both();
}

}  // namespace

}  // namespace two_programs_xvfb_test
