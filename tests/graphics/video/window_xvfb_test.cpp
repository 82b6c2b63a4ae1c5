// The program's window as a person meets it, on an X server of the test's
// own (Xvfb) without a window manager: -r sets the size of the window and
// the picture fills it, the window can be resized with the picture scaled
// to the new size, and full screen, which nothing here can grant, falls back
// to a window with a word in the log.
// Slow by nature (each start takes some seconds).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/qio/qio_fixtures.h"
#include "fakes/virtual_display.h"
#include "fakes/x_program.h"

namespace window_xvfb_test {

namespace {

using namespace std::chrono_literals;

// The window's size as the X server has it ("Geometry: WxH").
std::string Geometry(fakes::XProgram& program, const std::string& window)
{
    std::string out;
    program.xdotool("getwindowgeometry " + window, &out);
    const size_t at = out.find("Geometry: ");
    if (at == std::string::npos)
        return "";
    const size_t end = out.find('\n', at);
    return out.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
}

// How many quarters of the picture hold something not black: the menu is
// drawn over all of it, not only a corner.
int LitQuarters(SDL_Surface* s)
{
    int lit = 0;
    for (int qy = 0; qy < 2; ++qy)
        for (int qx = 0; qx < 2; ++qx) {
            bool any = false;
            for (int y = qy * s->h / 2; y < (qy + 1) * s->h / 2 && !any; y += 2)
                for (int x = qx * s->w / 2; x < (qx + 1) * s->w / 2 && !any; x += 2) {
                    const auto* p =
                        static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
                    uint8_t r, g, b;
                    SDL_GetRGB(*reinterpret_cast<const uint32_t*>(p), s->format, &r, &g, &b);
                    any = r > 40 || g > 40 || b > 40;
                }
            lit += any;
        }
    return lit;
}

class WindowOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fakes::VirtualDisplay::installed() || !fakes::XdotoolInstalled())
            GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/setup-deps installs them)";
    }
    // Starts the program and waits for the main menu to show.
    void Start(fakes::VirtualDisplay& display, std::vector<std::string> args)
    {
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        program_ = std::make_unique<fakes::XProgram>(display.name(), dir_.path(), std::move(args));
        ASSERT_TRUE(program_->started());
        ASSERT_TRUE(program_->waitForLog("Entering the main menu.", 90s)) << program_->logTail();
        std::this_thread::sleep_for(2000ms);  // the menu fades in
        window_ = program_->window();
        ASSERT_FALSE(window_.empty()) << program_->logTail();
    }
    qiotest::TempDir dir_;
    std::unique_ptr<fakes::XProgram> program_;
    std::string window_;
};

TEST_F(WindowOnX11, ResolutionSetsTheWindowAndAResizedWindowScalesThePicture)
{
    fakes::VirtualDisplay display("1600x1200x24");
    Start(display, {"-w", "-r", "1280x960"});
    fakes::XProgram& program = *program_;
    EXPECT_EQ(Geometry(program, window_), "1280x960") << program.logTail();
    SDL_Surface* big = program.screenshot();
    ASSERT_NE(big, nullptr) << program.logTail();
    EXPECT_EQ(big->w, 1280);
    EXPECT_EQ(big->h, 960);
    EXPECT_EQ(LitQuarters(big), 4);
    SDL_FreeSurface(big);

    std::this_thread::sleep_for(1000ms);  // screenshots are named by the second
    program.xdotool("windowsize " + window_ + " 800 450");
    ASSERT_TRUE(fakes::WaitFor(10s, [&] { return Geometry(program, window_) == "800x450"; }));
    std::this_thread::sleep_for(500ms);
    SDL_Surface* small = program.screenshot();
    ASSERT_NE(small, nullptr) << program.logTail();
    EXPECT_EQ(small->w, 800) << "the picture fills the resized window";
    EXPECT_EQ(small->h, 450);
    EXPECT_EQ(LitQuarters(small), 4);
    SDL_FreeSurface(small);
    EXPECT_FALSE(program.ended()) << program.logTail();
}

TEST_F(WindowOnX11, FullScreenWithoutAWindowManagerFallsBackToAWindow)
{
    fakes::VirtualDisplay display("1280x960x24");
    Start(display, {});  // full screen is the default
    fakes::XProgram& program = *program_;
    EXPECT_EQ(program.count("Warning: full screen is not available"), 1) << program.logTail();
    EXPECT_EQ(Geometry(program, window_), "640x480");
    SDL_Surface* shot = program.screenshot();
    ASSERT_NE(shot, nullptr) << program.logTail();
    EXPECT_EQ(shot->w, 640) << "the whole picture in the window, not a corner of a bigger one";
    EXPECT_EQ(shot->h, 480);
    EXPECT_EQ(LitQuarters(shot), 4);
    SDL_FreeSurface(shot);
}

// The X server going away under the program (its session ended, say) ends
// the program at once with a word in the log, rather than leaving it
// looping on the broken connection.
TEST_F(WindowOnX11, TheProgramEndsWhenTheXServerGoes)
{
    auto display = std::make_unique<fakes::VirtualDisplay>("800x600x24");
    Start(*display, {"-w"});
    fakes::XProgram& program = *program_;
    display.reset();  // the X server ends
    EXPECT_TRUE(fakes::WaitFor(30s, [&] { return program.ended(); })) << "the program runs on" << program.logTail();
    EXPECT_EQ(program.count("The connection to the X server is lost; the program ends."), 1) << program.logTail();
}

}  // namespace

}  // namespace window_xvfb_test
