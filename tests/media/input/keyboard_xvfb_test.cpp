// A real keyboard: an X server (Xvfb) with a window of ours, and xdotool
// typing into it through the XTEST extension. The events come through SDL's
// x11 driver and the input layer into the cells and the text ring. Skipped
// only when Xvfb cannot start on this machine.
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "fakes/virtual_display.h"
#include "input_events_support.h"
#include "key_config_fixture.h"

// SDL's x11 driver opens the session bus, whose library keeps a buffer to
// process exit; that is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace keyboard_xvfb_test {

using namespace inputtest;

namespace {

using Clock = std::chrono::steady_clock;

class KeyboardUnderXvfb : public KeyConfigTest {
protected:
    void SetUp() override
    {
        KeyConfigTest::SetUp();
        if (server.name().empty())
            GTEST_SKIP() << server.failure();
        const char* old = std::getenv("SDL_VIDEODRIVER");
        oldDriver = old ? old : "";
        const char* oldDisplay = std::getenv("DISPLAY");
        this->oldDisplay = oldDisplay ? oldDisplay : "";
        setenv("DISPLAY", server.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        videoUp = true;
        window = SDL_CreateWindow("input test", 0, 0, 200, 100, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();

        Content("menu.key", "up.1 = STRING:key Up\nselect.1 = STRING:key Return\n");
        Init();
        // Let the window map, then give it the keyboard.
        Pump(std::chrono::milliseconds(200), [] { return false; });
        ASSERT_EQ(Xdotool("search --sync --name '^input test$' windowfocus --sync"), 0);
    }
    void TearDown() override
    {
        if (window)
            SDL_DestroyWindow(window);
        if (videoUp)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Put back what was there, also nothing: a driver left at x11 sends
        // the next test's video to this server, gone by then.
        if (!oldDriver.empty())
            setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        if (!oldDisplay.empty())
            setenv("DISPLAY", oldDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
        KeyConfigTest::TearDown();
    }

    int Xdotool(const std::string& args)
    {
        std::string cmd = "DISPLAY=" + server.name() + " timeout 10 xdotool " + args + " >/dev/null 2>&1";
        return std::system(cmd.c_str());
    }

    // Hands SDL's events to the input layer until `done` or the time is up.
    template <typename Done>
    bool Pump(std::chrono::milliseconds limit, Done done)
    {
        auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                HandleInputEvent(&e);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    fakes::VirtualDisplay server{"320x240x24"};
    std::string oldDriver, oldDisplay;
    bool videoUp = false;
    SDL_Window* window = nullptr;
};

TEST_F(KeyboardUnderXvfb, RealKeyPressesReachTheCells)
{
    constexpr auto kWait = std::chrono::seconds(5);
    ControlState& up = cells.menu[5];
    ASSERT_EQ(Xdotool("keydown Up"), 0);
    EXPECT_TRUE(Pump(kWait, [&] { return Held(up) == 1; })) << up.load();
    ASSERT_EQ(Xdotool("keyup Up"), 0);
    EXPECT_TRUE(Pump(kWait, [&] { return Held(up) == 0; })) << up.load();
    EXPECT_TRUE(Latched(up));
    EXPECT_EQ(cells.menu[9].load(), 0);

    // In text mode the keys type text.
    BeginTextInput();
    std::u32string typed;
    ASSERT_EQ(Xdotool("type --delay 20 ok"), 0);
    EXPECT_TRUE(Pump(kWait, [&] {
        while (uint32_t ch = PopTextInputChar())
            typed += static_cast<char32_t>(ch);
        return typed.size() >= 2;
    }));
    EXPECT_EQ(typed, U"ok");
    EndTextInput();
}

}  // namespace

}  // namespace keyboard_xvfb_test
