// A real window: an X server of the test's own (Xvfb), SDL's x11 driver,
// text in the generated game font drawn through the draw-command queue,
// and the program's own screenshot call writing the PNG file whose pixels
// are checked against the screen.
#include <gtest/gtest.h>
#include <sanitizer/lsan_interface.h>

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/content/content_dirs.h"
#include "core/qio/qio_fixtures.h"
#include "core/resources/resource_index.h"
#include "fakes/virtual_display.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/files/png_file.h"
#include "graphics/files/screenshot.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queue/renderer.h"
#include "graphics/test_support.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"
#include "graphics/video/video_driver.h"

// SDL's X11 driver opens a D-Bus connection that the D-Bus library keeps
// for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace screenshot_xvfb_test {

namespace {

using gfxtest::At;
using gfxtest::Str;

// How many threads the process has.
int ThreadCount()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir))
            n += e->d_name[0] != '.';
        closedir(dir);
    }
    return n;
}

TEST(ScreenshotOnX11, TextInTheGameFontReachesThePngFile)
{
    if (!fakes::VirtualDisplay::installed())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup-deps installs it)";
#if defined(__SANITIZE_ADDRESS__)
    // SDL's X11 driver and the libraries it loads and unloads keep
    // allocations for the life of the process.
    __lsan::ScopedDisabler keptBySystemLibraries;
#endif
    fakes::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << display.failure();
    const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
    const std::string savedDriver = oldDriver ? oldDriver : "";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const int threadsBefore = ThreadCount();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");

    // The generated content's game font.
    ASSERT_EQ(OpenContentRepository(), 0);
    Res_uninit();
    Res_initTypes();
    RegisterGfxResourceTypes();
    MountContentDir((std::string(VRN_BINARY_DIR) + "/content").c_str(), nullptr, "");
    ASSERT_GT(LoadResourceIndexes(g_contentDir), 0);
    Font* font = static_cast<Font*>(LoadGfxResource("font.kelvast"));
    ASSERT_NE(font, nullptr);

    // A 320x240 screen in a window of twice its size.
    ScreenWidth = 320;
    ScreenHeight = 240;
    ResolutionFactor = 0;
    InitColorMaps();
    int windowType = 2;
    // The software renderer: GL drivers keep allocations past their unloading.
    KMX_OpenGraphics(1, 0, "software", 640, 480, &ResolutionFactor, &windowType);

    GraphicsContext* context = CreateGraphicsContext();
    GraphicsContext* oldContext = SetGraphicsContext(context);
    int16_t w, h;
    Drawable* screen = CreateScreenDrawable(0, &w, &h);
    SetForegroundFrame(GetFirstFrame(screen));
    Font* oldFont = SelectFont(font);
    KMX_QueueRect(nullptr, Color{0, 0, 64, 255}, DRAWMODE_DEFAULT, 0);
    SetForegroundColor(Color{255, 255, 0, 255});
    const TextRun run{{20, 40}, "Vantorix HELLO", ALIGN_LEFT, 0xFFFF};
    const Rect textRect = MeasureTextRun(&run);
    DrawTextRun(&run);
    KMX_ProcessDrawQueue();

    // The text is on the screen: yellow inside its rectangle, nothing
    // outside.
    SDL_Surface* surface = KMX_GetScreenSurface(0);
    ASSERT_NE(surface, nullptr);
    int yellow = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const Color c = At(surface, x, y);
            const bool inside = x >= textRect.corner.x && x < textRect.corner.x + textRect.extent.width &&
                                y >= textRect.corner.y && y < textRect.corner.y + textRect.extent.height;
            if (c.r > 200 && c.g > 200 && c.b < 60) {
                ++yellow;
                EXPECT_TRUE(inside) << x << "," << y;
            }
        }
    EXPECT_GT(yellow, 40);

    // The screenshot: the renderer's output size, the screen's pixels.
    qiotest::TempDir dir;
    const std::string path = dir / "shot.png";
    ASSERT_TRUE(KMX_CaptureScreenshot(path.c_str()));
    // SDL's software renderer draws and presents on this thread: no
    // OpenGL behind the window's surface, no rasterizer threads.
    EXPECT_EQ(ThreadCount(), threadsBefore);
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    SDL_Surface* shot = KMX_LoadPngFromStream(rw);
    SDL_RWclose(rw);
    ASSERT_NE(shot, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(KMX_Renderer, &ow, &oh);
    EXPECT_EQ(shot->w, ow);
    EXPECT_EQ(shot->h, oh);
    EXPECT_EQ(ow, 640);
    int mismatches = 0;
    for (int y = 0; y < 240; y += 3)
        for (int x = 0; x < 320; x += 1) {
            Color s = At(surface, x, y);
            s.a = 255;
            mismatches += Str(At(shot, 2 * x, 2 * y)) != Str(s);
        }
    EXPECT_EQ(mismatches, 0);
    SDL_FreeSurface(shot);

    SelectFont(oldFont);
    SetForegroundFrame(nullptr);
    SetGraphicsContext(oldContext);
    DestroyGraphicsContext(context);
    DeleteDrawable(screen);
    DeleteFont(font);
    KMX_DiscardDrawQueue();
    KMX_CloseGraphics();
    UninitColorMaps();
    // The video goes with this test's X server: a later test must not find
    // SDL still talking to a display that is gone.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("DISPLAY");
    if (savedDriver.empty())
        unsetenv("SDL_VIDEODRIVER");
    else
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    Res_uninit();
    CloseStartupDirs();
    CloseContentRepository();
}

}  // namespace

}  // namespace screenshot_xvfb_test
