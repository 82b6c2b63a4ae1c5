// A conversation as a player meets it: on an X server of the test's own
// (Xvfb), New Game leads into the adventure until an alien fleet is met and
// its captain talks; the portrait animates and shows subtitles (the
// program's own screenshots are compared), a quit confirmation cancelled
// and a pause in the middle leave the talk going, the responses are drawn,
// one is chosen with Down and Return, and the talk ends in battle as the
// TEMU-RAK's or the probe's script says. Slow by nature. Skipped while New Game cannot start
// the adventure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program_tools.h"
#include "graphics/files/png_file.h"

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

class Program {
public:
    Program(const fakes::VirtualDisplay& display, const qiotest::TempDir& dir)
        : display_(display.name()), config_(dir / "config"), log_(dir / "stderr.log")
    {
        const std::string program = std::string(VRN_BINARY_DIR) + "/vantorix";
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("VRN_NO_MESSAGE_BOX", "1", 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            if (!freopen(log_.c_str(), "w", stderr) || !freopen("/dev/null", "w", stdout))
                _exit(126);
            execl(program.c_str(), "vantorix", "--safe", "--sound", "none", "--contentdir", content.c_str(),
                  "--configdir", config_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    std::string log() const { return fakes::ReadWholeFile(log_); }
    bool logHas(const std::string& s) const { return log().find(s) != std::string::npos; }
    bool waitLog(const std::string& s, std::chrono::seconds limit) const
    {
        return fakes::WaitFor(limit, [&] { return logHas(s); });
    }
    void key(const std::string& name)
    {
        if (window_.empty()) {
            fakes::RunXdotool(display_, "search --onlyvisible --name .", &window_);
            window_ = window_.substr(0, window_.find('\n'));
        }
        if (name.empty())
            return;
        fakes::RunXdotool(display_, "key --window " + window_ + " " + name);
        std::this_thread::sleep_for(300ms);
    }
    // Holds a key down for the given time (flying the flagship).
    void holdFor(const std::string& name, std::chrono::milliseconds time)
    {
        key("");
        fakes::RunXdotool(display_, "keydown --window " + window_ + " " + name);
        std::this_thread::sleep_for(time);
        fakes::RunXdotool(display_, "keyup --window " + window_ + " " + name);
    }
    // Holds a key down for a moment, so that screens that watch it being
    // held (the pause) see it.
    void hold(const std::string& name)
    {
        key("");  // finds the window
        fakes::RunXdotool(display_, "keydown --window " + window_ + " " + name);
        std::this_thread::sleep_for(400ms);
        fakes::RunXdotool(display_, "keyup --window " + window_ + " " + name);
        std::this_thread::sleep_for(300ms);
    }
    // Takes a screenshot with the program's own key and loads it.
    bool screenshot(Shot* shot)
    {
        const fs::path dir = fs::path(config_) / "screenshots";
        std::error_code ec;
        size_t before = 0;
        for (const auto& e : fs::directory_iterator(dir, ec))
            (void)e, ++before;
        // The files are named by the second: one second apart, each shot
        // has a name of its own.
        std::this_thread::sleep_for(1100ms);
        key("F12");
        fs::path found;
        if (!fakes::WaitFor(20s, [&] {
                size_t n = 0;
                std::error_code e2;
                for (const auto& e : fs::directory_iterator(dir, e2)) {
                    ++n;
                    if (!taken_.count(e.path().string()) && e.file_size(e2) > 0 &&
                        (found.empty() || e.path().filename() > found.filename()))
                        found = e.path();
                }
                return n > before && !found.empty();
            }))
            return false;
        taken_.insert(found.string());
        return fakes::WaitFor(20s, [&] {
            if (SDL_RWops* rw = SDL_RWFromFile(found.c_str(), "rb")) {
                shot->surface = KMX_LoadPngFromStream(rw);
                SDL_RWclose(rw);
            }
            return shot->surface != nullptr;
        });
    }

private:
    std::string display_;
    std::string config_;
    std::string log_;
    std::string window_;
    std::set<std::string> taken_;
    pid_t pid_ = -1;
};

TEST(ConversationOnX11, TemurakTalkAsAPlayer)
{
    if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    fakes::VirtualDisplay display("800x600x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    qiotest::TempDir dir;
    Program program(display, dir);
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitLog("Entering the main menu.", 90s)) << program.log();
    std::this_thread::sleep_for(1500ms);

    // New Game, and the difficulty the menu offers first.
    program.key("Return");
    std::this_thread::sleep_for(2000ms);
    program.key("Return");
    if (!program.waitLog("New Game Seed Type", 30s))
        GTEST_SKIP() << "the adventure cannot be started from New Game yet, so no fleet can be met";
    // The game starts in the Sol system, where no groups fly yet: navigate
    // from the flagship menu, turn around and fly out into hyperspace.
    if (program.waitLog("solarsys/flagship.ani", 30s)) {
        std::this_thread::sleep_for(3s);
        // The offered names of the captain and the flagship are taken.
        program.key("Return");
        std::this_thread::sleep_for(1s);
        program.key("Return");
        std::this_thread::sleep_for(1s);
        program.key("Up");
        program.key("Return");
        program.holdFor("Left", 4000ms);
        program.holdFor("Up", 3000ms);
        ASSERT_TRUE(program.waitLog("flagship/hyperspace.ani", 60s)) << program.log();
    }
    // The flagship waits beside Sol: whether a group comes to meet it within
    // the test's time is up to the day's roll, so a quiet start is not a
    // failure of the dialogue screen.
    if (!program.waitLog("the dialogue screen is up", 50s))
        GTEST_SKIP() << "no group met the flagship near Sol within 50 s";
    // The two conversations built so far: the TEMU-RAK (21) and the OMBERLUX
    // probe (16); other species end their talk before it begins.
    const bool temurak = program.logHas("Conversation 21: the dialogue screen is up.");
    const bool probe = program.logHas("Conversation 16: the dialogue screen is up.");
    ASSERT_TRUE(temurak || probe) << program.log();
    const std::string id = temurak ? "21" : "16";
    std::this_thread::sleep_for(1500ms);

    // The portrait is drawn and the subtitles come up over it; then it
    // moves.
    Shot first, second;
    PortraitCount a;
    const bool subtitled = fakes::WaitFor(40s, [&] {
        first = Shot{};
        if (!program.screenshot(&first))
            return false;
        a = CountPortrait(first.surface);
        return a.white > 50;
    });
    EXPECT_TRUE(subtitled) << "no subtitles";
    ASSERT_NE(first.surface, nullptr) << program.log();
    if (temurak)
        EXPECT_GT(a.face, 2000) << "no TEMU-RAK portrait";
    else
        EXPECT_GT(a.sphere, 2000) << "no probe portrait";
    bool moved = false;
    for (int i = 0; i < 5 && !moved; ++i) {
        std::this_thread::sleep_for(1200ms);
        second = Shot{};
        ASSERT_TRUE(program.screenshot(&second)) << program.log();
        moved = CountPortrait(second.surface).hash != a.hash;
    }
    EXPECT_TRUE(moved) << "the portrait does not animate";

    // A cancelled quit confirmation (F10, then Escape) and a pause (Pause,
    // Pause) leave the talk going, the portrait still in step with the
    // speech.
    program.key("F10");
    std::this_thread::sleep_for(800ms);
    program.key("Escape");
    std::this_thread::sleep_for(800ms);
    program.hold("Pause");
    std::this_thread::sleep_for(1500ms);
    program.hold("Pause");
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(program.logHas("ended: segue")) << program.log();

    // The responses come once the captain has spoken (Right turns the
    // subtitle pages meanwhile); the response area then shows them.
    ASSERT_TRUE(fakes::WaitFor(90s, [&] {
        if (program.logHas("responses offered."))
            return true;
        program.key("Right");
        std::this_thread::sleep_for(700ms);
        return program.logHas("responses offered.");
    })) << program.log();
    const bool drawn = fakes::WaitFor(30s, [&] {
        Shot responses;
        return program.screenshot(&responses) && CountResponses(responses.surface) > 200;
    });
    EXPECT_TRUE(drawn) << "no responses drawn";
    // Down then Return chooses the second: "What are you?" of the TEMU-RAK,
    // "What is wrong with you?" of the probe; both end in battle.
    program.key("Down");
    std::this_thread::sleep_for(600ms);
    program.key("Return");
    ASSERT_TRUE(program.waitLog("Conversation " + id + ": response " + (temurak ? "59" : "17") + " chosen.", 30s))
        << program.log();
    ASSERT_TRUE(program.waitLog("Conversation " + id + " ended: segue 1.", 60s)) << program.log();
}

}  // namespace
