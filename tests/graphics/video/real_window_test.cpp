// The driver on a real X11 window: a virtual X server (Xvfb) is started for
// the test, SDL's x11 video driver opens the window on it, drawing goes
// through the draw-command queue and the pixels are read back.
#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "fakes/virtual_display.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/draw_image.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queue/renderer.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/software_gl.h"
#include "graphics/video/video_driver.h"

namespace real_window_test {

namespace {

using gfxtest::Str;

Color OutputPixel(int x, int y)
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(KMX_Renderer, &w, &h);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    SDL_RenderSetLogicalSize(KMX_Renderer, 0, 0);
    SDL_RenderReadPixels(KMX_Renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), w * 4);
    SDL_RenderSetLogicalSize(KMX_Renderer, WindowWidth, WindowHeight);
    const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
    return BuildColor(uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
}

// SDL's x11 video driver pointed at a virtual display for one test; the
// environment it changed is put back when it goes.
struct X11Environment {
    std::string savedDriver;
    bool hadDriver;
    explicit X11Environment(const std::string& display)
    {
        const char* old = std::getenv("SDL_VIDEODRIVER");
        hadDriver = old != nullptr;
        savedDriver = old ? old : "";
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~X11Environment()
    {
        unsetenv("DISPLAY");
        if (hadDriver)
            setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
        else
            unsetenv("SDL_VIDEODRIVER");
    }
    X11Environment(const X11Environment&) = delete;
    X11Environment& operator=(const X11Environment&) = delete;
};

// What a test that opened the graphics on the window closes again.
void CloseTheWindow()
{
    KMX_DiscardDrawQueue();
    KMX_CloseGraphics();
    GfxFlags = 0;
    UninitColorMaps();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Each test runs on a virtual X server of its own, with SDL's x11 video
// driver pointed at it.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fakes::VirtualDisplay::installed())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup-deps installs it)";
        display_.emplace();
        ASSERT_FALSE(display_->name().empty()) << display_->failure();
        onTheDisplay_.emplace(display_->name());
    }
    void TearDown() override
    {
        onTheDisplay_.reset();
        display_.reset();
    }

#if defined(__SANITIZE_ADDRESS__)
    // SDL's X11 driver and the libraries it loads and unloads (D-Bus, X11)
    // keep allocations for the life of the process. The driver's own
    // allocations are leak-checked by the tests on the dummy video driver.
    __lsan::ScopedDisabler keptBySystemLibraries_;
#endif
    std::optional<fakes::VirtualDisplay> display_;
    std::optional<X11Environment> onTheDisplay_;

    // A 320x240 screen in a 640x480 window; true when SDL's software
    // renderer draws it (the one whose presents copy changed parts alone).
    static bool OpenSoftwareWindow(int flags = 0)
    {
        ScreenWidth = 320;
        ScreenHeight = 240;
        ResolutionFactor = 0;
        InitColorMaps();
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        int windowType = 2;
        KMX_OpenGraphics(1, flags, nullptr, 640, 480, &ResolutionFactor, &windowType);
        SDL_RendererInfo info;
        EXPECT_EQ(SDL_GetRendererInfo(KMX_Renderer, &info), 0);
        return std::string(info.name) == "software";
    }
    // Sixteen stripes over the whole screen.
    static void QueueStripes()
    {
        for (int i = 0; i < 16; ++i) {
            const Rect stripe{{int16_t(i * 20), 0}, {20, 240}};
            KMX_QueueRect(&stripe, BuildColor(uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 7), 255),
                          DRAWMODE_DEFAULT, 0);
        }
    }
    // The window's pixels.
    static std::vector<uint32_t> WindowPixels()
    {
        std::vector<uint32_t> shown(640 * 480);
        SDL_RenderSetLogicalSize(KMX_Renderer, 0, 0);
        EXPECT_EQ(SDL_RenderReadPixels(KMX_Renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, shown.data(), 640 * 4), 0);
        SDL_RenderSetLogicalSize(KMX_Renderer, WindowWidth, WindowHeight);
        return shown;
    }
    // The window's pixels that differ from what a whole copy of the screen
    // (presented again, forced whole) makes of them; the first of them in
    // `first`.
    static int WindowPixelsUnlikeAWholeCopy(std::string& first)
    {
        const std::vector<uint32_t> shown = WindowPixels();
        KMX_SwapBuffers(2);
        const std::vector<uint32_t> whole = WindowPixels();
        int wrong = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            if ((shown[i] | 0xFF) != (whole[i] | 0xFF) && wrong++ == 0)
                first = std::to_string(i % 640) + "," + std::to_string(i / 640);
        return wrong;
    }
    // The window's pixels that differ from the screen scaled up twice; the
    // first of them in `first`.
    static int WindowPixelsUnlikeTheScreen(std::string& first)
    {
        std::vector<uint32_t> shown(640 * 480);
        SDL_RenderSetLogicalSize(KMX_Renderer, 0, 0);
        EXPECT_EQ(SDL_RenderReadPixels(KMX_Renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, shown.data(), 640 * 4), 0);
        SDL_RenderSetLogicalSize(KMX_Renderer, WindowWidth, WindowHeight);
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const uint32_t p = shown[size_t(y) * 640 + size_t(x)];
                const Color want = gfxtest::At(KMX_GetScreenSurface(0), x / 2, y / 2);
                const Color got = BuildColor(uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), 255);
                if (Str(got) != Str(want) && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + Str(got) + " for " + Str(want);
            }
        return wrong;
    }
};

TEST_F(RealWindow, QueuedDrawingShowsInAnX11Window)
{
    ScreenWidth = 320;
    ScreenHeight = 240;
    ResolutionFactor = 0;
    InitColorMaps();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    int windowType = 2;
    KMX_OpenGraphics(1, 0, nullptr, 320, 240, &ResolutionFactor, &windowType);
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

    const Color red = BuildColor(255, 0, 0, 255);
    const Rect r{{20, 30}, {10, 5}};
    KMX_QueueRect(&r, red, DRAWMODE_DEFAULT, 0);
    // A glyph drawn in green: a 3 x 3 block with its hot spot in the middle.
    uint8_t coverage[9];
    std::fill(std::begin(coverage), std::end(coverage), 255);
    const Glyph glyph = {3, 3, 4, 3, 1, 1, coverage, 3};
    KMX_DrawImage* backing = KMX_DrawImage_New_ForScreen(3, 3, 1);
    const Rect all{{0, 0}, {3, 3}};
    const Color green = BuildColor(0, 255, 0, 255);
    KMX_DrawImage_Rect(&all, green, DRAWMODE_DEFAULT, backing);
    KMX_QueueFontChar(&glyph, backing, 100, 100, MakeDrawMode(DRAWMODE_ALPHA, 255), 0);
    KMX_QueueDeleteImage(backing);
    KMX_ProcessDrawQueue();

    EXPECT_EQ(Str(gfxtest::At(KMX_GetScreenSurface(0), 25, 32)), Str(red));
    EXPECT_EQ(Str(gfxtest::At(KMX_GetScreenSurface(0), 99, 99)), Str(green));
    // Compose again without presenting (a presented buffer is undefined)
    // and read what the renderer made of the screen's texture.
    KMX_CurrentBackend->preprocess(0, 255, 255);
    KMX_CurrentBackend->screenLayer(0, 255, nullptr);
    EXPECT_EQ(Str(OutputPixel(25, 32)), Str(red));
    EXPECT_EQ(Str(OutputPixel(100, 101)), Str(green));
    EXPECT_EQ(Str(OutputPixel(19, 32)), Str(BuildColor(0, 0, 0, 255)));

    CloseTheWindow();
}

// SDL's software renderer keeps the window's picture, and a frame that
// changes a part of the screen copies that part alone: after each change
// (at odd places, on the edges, a single pixel) the window holds exactly
// the whole screen scaled up, as a whole copy would have made it.
TEST_F(RealWindow, AChangedPartPresentedAloneLeavesTheWindowAsAWholeFrameWould)
{
    if (OpenSoftwareWindow()) {
        // Stripes over the whole screen, presented whole.
        QueueStripes();
        KMX_ProcessDrawQueue();
        const struct {
            Rect r;
            Color c;
        } changes[] = {
            {{{3, 5}, {7, 9}}, BuildColor(255, 255, 255, 255)},  {{{0, 0}, {320, 1}}, BuildColor(10, 20, 30, 255)},
            {{{319, 239}, {1, 1}}, BuildColor(200, 0, 200, 255)}, {{{101, 77}, {51, 33}}, BuildColor(0, 90, 250, 255)},
            {{{0, 120}, {1, 120}}, BuildColor(250, 250, 0, 255)},
        };
        for (const auto& change : changes) {
            KMX_QueueRect(&change.r, change.c, DRAWMODE_DEFAULT, 0);
            KMX_ProcessDrawQueue();
            EXPECT_TRUE(KMX_PresentChangedOnly) << "a small change is presented alone";
            std::string first;
            EXPECT_EQ(WindowPixelsUnlikeTheScreen(first), 0)
                << "after the change at " << change.r.corner.x << "," << change.r.corner.y << ", first at " << first;
        }
    }
    CloseTheWindow();
}

// A screen drawn again whole in each frame, where only a few scattered
// things differ from the frame before (twinkling stars, a sprite here and
// there, as in hyperspace): the parts around them are uploaded and copied
// alone, and the window holds exactly the whole screen scaled up, as a
// whole copy would have made it. With more scattered changes than parts,
// one box around them all.
TEST_F(RealWindow, AScreenDrawnAgainWithScatteredChangesIsPresentedInPartsAsAWholeFrameWould)
{
    // Every way of scaling the screen to the window: nearest, bilinear and
    // the software scalers. The nearest scaling is also checked against the
    // screen itself, and is the one presented in parts.
    for (const int flags : {0, int(GFX_BILINEAR), int(GFX_SCALER_BIADAPT), int(GFX_SCALER_BIADV),
                            int(GFX_SCALER_TRISCAN), int(GFX_SCALER_HQ)}) {
        SCOPED_TRACE("video flags " + std::to_string(flags));
        if (OpenSoftwareWindow(flags)) {
            QueueStripes();
            KMX_ProcessDrawQueue();
            // The scattered dots of each frame; the dots of the frame before
            // are gone again.
            const int frames[] = {1, 12, 30, 12, 200, 0};
            int before = 0;
            uint32_t seed = 12345;
            for (const int count : frames) {
                QueueStripes();
                // Dots on a grid 20 pixels apart, of 1 to 3 pixels, in colours
                // the stripes do not have.
                for (int i = 0; i < count; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    const int cell = int((seed >> 8) % (16 * 12));
                    const int size = 1 + int((seed >> 20) % 3);
                    const Rect dot{{int16_t(cell % 16 * 20 + 3), int16_t(cell / 16 * 20 + 5)},
                                   {int16_t(size), int16_t(size)}};
                    KMX_QueueRect(&dot, BuildColor(255, uint8_t(seed >> 3), 255, 255), DRAWMODE_DEFAULT, 0);
                }
                KMX_ProcessDrawQueue();
                if (count + before > 0 && flags == 0) {
                    EXPECT_TRUE(KMX_PresentChangedOnly);
                    EXPECT_GE(KMX_PresentParts, 1);
                    EXPECT_LE(KMX_PresentParts, count + before) << "a part for each dot at most";
                }
                before = count;
                std::string first;
                if (flags == 0) {
                    EXPECT_EQ(WindowPixelsUnlikeTheScreen(first), 0)
                        << "after " << count << " dots (" << KMX_PresentParts << " parts), first at " << first;
                }
                EXPECT_EQ(WindowPixelsUnlikeAWholeCopy(first), 0)
                    << "after " << count << " dots (" << KMX_PresentParts << " parts), first at " << first;
            }
        }
        CloseTheWindow();
    }
}

// On an X server whose GL is a software rasterizer (Xvfb's is), the default
// renderer is SDL's software one, and it shows what is drawn; a driver asked
// for by name is kept as it is.
TEST_F(RealWindow, ASoftwareRasterizerGivesWayToTheSoftwareRendererUnlessOneIsNamed)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const struct {
        const char* requested;
        const char* expected;
    } cases[] = {{nullptr, "software"}, {"opengl", "opengl"}, {"software", "software"}};
    for (const auto& c : cases) {
        SDL_Window* window = SDL_CreateWindow("test", 0, 0, 64, 48, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        int index = -1;
        for (int i = 0; c.requested && i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == c.requested)
                index = i;
        }
        SDL_Renderer* first = c.requested && index < 0 ? nullptr : SDL_CreateRenderer(window, index, 0);
        if (!first) {
            SDL_DestroyWindow(window);
            continue;  // no GL on this server at all
        }
        SDL_Renderer* renderer = KMX_AvoidSoftwareGl(window, first, c.requested);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SDL_RendererInfo info;
        ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
        EXPECT_STREQ(info.name, c.expected) << (c.requested ? c.requested : "the default");
        SDL_SetRenderDrawColor(renderer, 200, 10, 20, 255);
        SDL_RenderClear(renderer);
        uint32_t pixel = 0;
        const SDL_Rect one{5, 5, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA8888, &pixel, 4), 0) << SDL_GetError();
        EXPECT_EQ(pixel, 0xC80A14FFu) << info.name;
        SDL_RenderPresent(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Without a window manager full screen cannot be had: the window stays a
// window and the log says so once. The full-screen key toggles what the
// player asked for, so its next press asks for the window and says
// nothing, and asking for full screen again is not told twice.
TEST_F(RealWindow, FullScreenRefusedIsToldOnceAndTheNextToggleAsksForTheWindow)
{
    ScreenWidth = 320;
    ScreenHeight = 240;
    ResolutionFactor = 0;
    InitColorMaps();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::string refused = "Warning: full screen is not available";
    LogCapture log;
    int windowType = 2;
    KMX_OpenGraphics(1, GFX_FULLSCREEN_DESKTOP, nullptr, 640, 480, &ResolutionFactor, &windowType);
    EXPECT_EQ(log.count(refused), 1u) << log.text();
    EXPECT_EQ(SDL_GetWindowFlags(KMX_Window) & SDL_WINDOW_FULLSCREEN, 0u);
    EXPECT_NE(GfxFlags & GFX_FULLSCREEN_DESKTOP, 0u) << "the asked-for full screen is kept";

    KMX_ReinitVideo(1, GfxFlags & ~uint32_t(GFX_FULLSCREEN_DESKTOP), 640, 480, &ResolutionFactor, &windowType);
    EXPECT_EQ(log.count(refused), 1u) << "asking for the window says nothing\n" << log.text();
    EXPECT_EQ(GfxFlags & GFX_FULLSCREEN_DESKTOP, 0u);

    KMX_ReinitVideo(1, GfxFlags | GFX_FULLSCREEN_DESKTOP, 640, 480, &ResolutionFactor, &windowType);
    EXPECT_EQ(log.count(refused), 1u) << log.text();
    EXPECT_NE(GfxFlags & GFX_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(SDL_GetWindowFlags(KMX_Window) & SDL_WINDOW_FULLSCREEN, 0u);
    CloseTheWindow();
}

}  // namespace

}  // namespace real_window_test
