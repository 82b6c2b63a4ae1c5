/*
 * Checks the SDL video driver from opening a window to composing, scaling, fading and presenting
 * frames, mostly by reading back pixels. Drawing is queued, KMX_ProcessDrawQueue carries it out on
 * the screen surfaces, and the current back end then composes those surfaces into the window.
 * Tests that count presents or watch fade colours put a recording back end in KMX_CurrentBackend
 * and set the unscaled one again afterwards. Screen size, dirty box, options and back end are
 * globals, so a test has to reset or restore what it changes before the next one runs.
 */
#include "graphics/video/video_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queue/renderer.h"
#include "graphics/queue/renderer_fixture.h"
#include "graphics/test_support.h"
#include "graphics/video/event_pump.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/scaler_table.h"

namespace video_driver_test {

namespace {

using gfxtest::Str;

const Color kRed = BuildColor(255, 0, 0, 255);

// Narrows plain ints to the 16-bit fields of Rect, so coordinates and sizes have to stay within
// -32768 to 32767.
Rect R(int x, int y, int w, int h) { return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}}; }

// The composed frame's pixel at (x, y) of the renderer's output.
Color OutputPixel(int x, int y)
{
    int w = 0, h = 0;
    // The output size is in real pixels and can differ from the logical size, so the buffer is
    // measured from it and not from WindowWidth and WindowHeight.
    SDL_GetRendererOutputSize(KMX_Renderer, &w, &h);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // A null rectangle reads the current viewport, which a logical size can shrink to a centred
    // part of the output. Scaling is therefore switched off for the read, so that x and y are true
    // output pixels, and set again for the next compose.
    SDL_RenderSetLogicalSize(KMX_Renderer, 0, 0);
    SDL_RenderReadPixels(KMX_Renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, pixels.data(), w * 4);
    SDL_RenderSetLogicalSize(KMX_Renderer, WindowWidth, WindowHeight);
    // RGBA8888 keeps red in the top byte and alpha in the lowest: opaque red reads as 0xFF0000FF,
    // and the shift by 24 gives 255. Rows follow each other without padding, so (22, 22) in a 640
    // wide output is entry 22 * 640 + 22 = 14102.
    const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
    return BuildColor(uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p));
}

// Composes screen 0 (whole) without presenting, so that it can be read back.
void ComposeMainScreen(int force)
{
    // The force value goes straight to the back end. Tests pass 0 when the dirty box already
    // covers what was drawn, and 3 when a surface was filled directly.
    KMX_CurrentBackend->preprocess(force, 255, 255);
    KMX_CurrentBackend->screenLayer(0, 255, nullptr);
}

void FillScreen(int screen, Color c) { gfxtest::Fill(KMX_GetScreenSurface(screen), c); }

// The SDL2 driver on SDL's dummy video driver with the software renderer.
class VideoDriverTest : public ::testing::Test {
protected:
    // The driver sizes its screens from these globals, so they are set before a test calls Open.
    // If SDL fails to start, the test body is skipped but TearDown still runs, and Close then does
    // nothing because opened is still false.
    void SetUp() override
    {
        savedWidth = ScreenWidth, savedHeight = ScreenHeight, savedFactor = ResolutionFactor;
        ScreenWidth = 320;
        ScreenHeight = 240;
        ResolutionFactor = 0;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        InitColorMaps();
    }
    // Closes the driver while SDL's video subsystem is still up, then undoes SetUp. The transition
    // look and the quit flag are cleared here because the fade and quit tests leave them set.
    void TearDown() override
    {
        Close();
        UninitColorMaps();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ScreenWidth = savedWidth, ScreenHeight = savedHeight, ResolutionFactor = savedFactor;
        g_optScrTransition = 0;
        QuitRequested = 0;
    }
    // ResolutionFactor is passed by address, so the driver may change the global, which TearDown
    // restores. The window type is a local, and whatever is written to it is dropped.
    void Open(uint32_t flags, const char* renderer = "software", int width = 640, int height = 480)
    {
        int windowType = 2;
        KMX_OpenGraphics(1, int(flags), renderer, width, height, &ResolutionFactor, &windowType);
        opened = true;
    }
    // Does nothing unless Open ran, so it may be called twice. The queue is emptied before the
    // graphics close, so that no waiting command is left to run on screens that are gone.
    void Close()
    {
        if (!opened)
            return;
        KMX_DiscardDrawQueue();
        KMX_CloseGraphics();
        opened = false;
    }
    int savedWidth = 0, savedHeight = 0, savedFactor = 0;
    bool opened = false;
};

TEST_F(VideoDriverTest, OpensScreensInTheScreenFormat)
{
    Open(0);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(KMX_Renderer, &info), 0);
    EXPECT_STREQ(info.name, "software");
    for (int i = 0; i < 3; ++i) {
        SDL_Surface* s = KMX_GetScreenSurface(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->w, 320);
        EXPECT_EQ(s->h, 240);
        EXPECT_EQ(s->format->Rmask, 0xFF000000u);
        EXPECT_EQ(s->format->Bmask, 0x0000FF00u);
        // Screens hold red in the top byte, blue in bits 8 to 15, and leave the low byte unused.
        // The conversion surface has the same low byte as alpha.
        EXPECT_EQ(s->format->Amask, 0u);
        EXPECT_NE(KMX_ScreenLayers[i].texture, nullptr);
    }
    // Slots 3 and 4 are second names for the surfaces of screens 2 and 0. Code that frees or
    // replaces surfaces through this array has to treat each pair as one surface.
    EXPECT_EQ(KMX_ScreenSurfaces[3], KMX_ScreenSurfaces[2]);
    EXPECT_EQ(KMX_ScreenSurfaces[4], KMX_ScreenSurfaces[0]);
    EXPECT_EQ(KMX_FormatConvSurface->format->Amask, 0x000000FFu);
    EXPECT_EQ(KMX_FpsSurface, nullptr);
    EXPECT_EQ(KMX_CurrentBackend, &KMX_UnscaledBackend);
    EXPECT_STREQ(SDL_GetWindowTitle(KMX_Window), "Vantorix v0.8.5 Brimhold");
    // The window opened at resolution factor 0 has the plain title; passing 1 as the last argument
    // puts "HD" into it.
    char title[64];
    KMX_FormatWindowTitle(title, sizeof title, 1);
    EXPECT_STREQ(title, "Vantorix v0.8.5 HD Brimhold");
}

TEST_F(VideoDriverTest, UnknownRenderDriverFallsBackToTheDefault)
{
    // The capture has to exist before Open, since both messages are written while the driver looks
    // for a renderer.
    LogCapture log;
    Open(0, "no such renderer");
    EXPECT_TRUE(log.contains("Skipping render driver \"software\""));
    EXPECT_TRUE(log.contains("Render driver \"no such renderer\" not available, using system default"));
    EXPECT_NE(KMX_Renderer, nullptr);
}

TEST(PictureSizeForWindow, FillsTheWindowOrKeepsFourToThree)
{
    // With 4:3 kept, the tighter side decides. In 1000 x 600 the height does: 600 * 4 / 3 = 800,
    // which fits. In 640 x 900 the width does: 640 * 3 / 4 = 480.
    EXPECT_EQ(KMX_PictureSizeForWindow(1000, 600, false), (KMX_Size{1000, 600}));
    EXPECT_EQ(KMX_PictureSizeForWindow(1000, 600, true), (KMX_Size{800, 600}));
    EXPECT_EQ(KMX_PictureSizeForWindow(640, 900, true), (KMX_Size{640, 480}));
    EXPECT_EQ(KMX_PictureSizeForWindow(1280, 960, true), (KMX_Size{1280, 960}));
    // Sizes of zero or below must not give a negative picture. The expected height of 0 is what 1
    // * 3 / 4 comes to in whole numbers.
    EXPECT_EQ(KMX_PictureSizeForWindow(0, -5, true), (KMX_Size{1, 0}));
}

// A window resized by its user: the renderer scales the screen to the new
// size, keeping 4:3 when asked to; full screen is left alone.
TEST_F(VideoDriverTest, ResizedWindowScalesThePicture)
{
    // The fixture does not save this option, so the test puts it back itself.
    const int32_t savedKeep = g_optKeepAspectRatio;
    Open(0, "software", 640, 480);
    EXPECT_TRUE(SDL_GetWindowFlags(KMX_Window) & SDL_WINDOW_RESIZABLE);
    for (const bool keep : {false, true}) {
        g_optKeepAspectRatio = keep;
        SDL_SetWindowSize(KMX_Window, 1000, 600);
        // SDL_SetWindowSize changes the window and leaves an event; the driver adapts its logical
        // size when the pump handles that event.
        KMX_PumpEvents();
        int w = 0, h = 0;
        SDL_RenderGetLogicalSize(KMX_Renderer, &w, &h);
        EXPECT_EQ(w, keep ? 800 : 1000) << keep;
        EXPECT_EQ(h, 600) << keep;
        EXPECT_EQ(WindowWidth, w);
        EXPECT_EQ(WindowHeight, h);
        // Back to the starting size, so that the next round's 1000 x 600 is a real change again
        // and raises a new resize event.
        SDL_SetWindowSize(KMX_Window, 640, 480);
        KMX_PumpEvents();
    }
    g_optKeepAspectRatio = savedKeep;
}

TEST_F(VideoDriverTest, QueuedDrawingReachesTheWindow)
{
    Open(0);
    // Doubled, this block covers window pixels 20 to 27 both ways. So (22, 22) lies inside it,
    // while (18, 18) belongs to screen pixel (9, 9), just outside.
    const Rect r = R(10, 10, 4, 4);
    KMX_QueueRect(&r, kRed, DRAWMODE_DEFAULT, 0);
    KMX_ProcessDrawQueue();
    EXPECT_EQ(Str(gfxtest::At(KMX_GetScreenSurface(0), 11, 11)), Str(kRed));
    ComposeMainScreen(0);
    // The 320 x 240 screen fills the 640 x 480 window.
    EXPECT_EQ(Str(OutputPixel(22, 22)), Str(kRed));
    EXPECT_EQ(Str(OutputPixel(18, 18)), Str(BuildColor(0, 0, 0, 255)));
}

TEST_F(VideoDriverTest, ReconfigurationKeepsScreensUnlessTheirHeightChanges)
{
    Open(0);
    SDL_Surface* before = KMX_GetScreenSurface(0);
    // A marker pixel: finding it after the re-initialisation shows that the surface kept its
    // contents as well as its address.
    gfxtest::Put(before, 3, 3, kRed);
    ASSERT_EQ(KMX_ReinitVideo(1, GFX_BILINEAR, 800, 600, &ResolutionFactor, nullptr), 0);
    EXPECT_EQ(KMX_GetScreenSurface(0), before);
    EXPECT_EQ(Str(gfxtest::At(before, 3, 3)), Str(kRed));
    EXPECT_EQ(KMX_CurrentBackend, &KMX_UnscaledBackend) << "0x008 alone only filters";
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "1");
    EXPECT_EQ(WindowWidth, 800);
    int w = 0, h = 0;
    SDL_GetWindowSize(KMX_Window, &w, &h);
    EXPECT_EQ(w, 800);

    // A new screen height makes the driver replace its surfaces. Screen 0 is fetched again from
    // here on, because the pointer in before may no longer be valid, and slot 4 has to follow to
    // the new surface.
    ScreenHeight = 200;
    ASSERT_EQ(KMX_ReinitVideo(1, GFX_SHOW_FPS, 640, 400, &ResolutionFactor, nullptr), 0);
    EXPECT_EQ(KMX_GetScreenSurface(0)->h, 200);
    EXPECT_EQ(KMX_ScreenSurfaces[4], KMX_GetScreenSurface(0));
    ASSERT_NE(KMX_FpsSurface, nullptr);
    // The unscaled back end's frame rate strip is a sixteenth of the screen's width, 320 >> 4 =
    // 20. With a scaler it is 640 wide, as the scaled test checks.
    EXPECT_EQ(KMX_FpsSurface->w, 320 >> 4);
    // GFX_BILINEAR is absent from the new flags, so the filter hint must go back to "0" and not
    // linger from the first re-initialisation.
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "0");
}

// A mode change queued to the renderer for a larger screen (a higher
// resolution factor) leaves the dirty box clamped to the new screen, so
// drawing past the old screen's edge is uploaded.
TEST_F(VideoDriverTest, QueuedModeChangeClampsTheDirtyBoxToTheNewScreen)
{
    Open(0);
    EXPECT_EQ(KMX_DirtyBox.widthLimit, 320);
    ScreenWidth = 640;
    ScreenHeight = 480;
    // This merely queues the change; the dirty box limits move from 320 to 640 when
    // KMX_ProcessDrawQueue runs it. The new screen size has to be in the globals by then.
    KMX_QueueReinitVideo(1, 0, 1280, 960);
    KMX_ProcessDrawQueue();
    EXPECT_EQ(KMX_DirtyBox.widthLimit, 640);
    EXPECT_EQ(KMX_DirtyBox.heightLimit, 480);
    ASSERT_EQ(KMX_GetScreenSurface(0)->w, 640);
    // Lies wholly outside the old 320 x 240 screen. With the old limits the dirty box could not
    // reach the expected right edge 600 + 10 = 610 and bottom edge 400 + 10 = 410.
    const Rect r = R(600, 400, 10, 10);
    KMX_QueueRect(&r, kRed, DRAWMODE_DEFAULT, 0);
    KMX_ProcessDrawQueue();
    ASSERT_TRUE(KMX_DirtyBox.valid);
    EXPECT_EQ(KMX_DirtyBox.box.corner.x + KMX_DirtyBox.box.extent.width, 610);
    EXPECT_EQ(KMX_DirtyBox.box.corner.y + KMX_DirtyBox.box.extent.height, 410);
}

TEST_F(VideoDriverTest, BothFullscreenFlagsGiveDesktopFullscreen)
{
    Open(0);
    ASSERT_EQ(KMX_ReinitVideo(1, GFX_FULLSCREEN_DESKTOP | GFX_FULLSCREEN_EXCLUSIVE, 640, 480, &ResolutionFactor,
                              nullptr),
              0);
    // SDL's desktop full screen mask contains the bit of exclusive full screen, so the masked
    // flags are compared with the whole mask. A test for non-zero would also pass for exclusive
    // mode.
    EXPECT_EQ(SDL_GetWindowFlags(KMX_Window) & SDL_WINDOW_FULLSCREEN_DESKTOP, Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // 700 x 500 differs from the earlier 640 x 480, so the check below can tell the requested size
    // from an old one merely restored.
    ASSERT_EQ(KMX_ReinitVideo(1, 0, 700, 500, &ResolutionFactor, nullptr), 0);
    EXPECT_EQ(SDL_GetWindowFlags(KMX_Window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(KMX_Window, &w, &h);
    EXPECT_EQ(w, 700) << "back in a window of the requested size";
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(VideoDriverTest, ScaledBackEndDoublesTheShownScreens)
{
    Open(GFX_SCALER_HQ | GFX_SHOW_FPS);
    EXPECT_EQ(KMX_CurrentBackend, &KMX_ScaledBackend);
    EXPECT_NE(KMX_CurrentScaler, nullptr);
    EXPECT_EQ(KMX_ScreenLayers[0].scaled->w, 640);
    EXPECT_EQ(KMX_ScreenLayers[1].texture, nullptr) << "screen 1 is never shown";
    EXPECT_EQ(KMX_FpsSurface->w, 640);
    // Screen pixels 100 to 101 by 50 to 51 become window pixels 200 to 203 by 100 to 103. The
    // points compared below are taken inside that block, plus (198, 98), which comes from screen
    // pixel (99, 49) outside it.
    const Rect r = R(100, 50, 2, 2);
    KMX_QueueRect(&r, kRed, DRAWMODE_DEFAULT, 0);
    KMX_ProcessDrawQueue();
    ComposeMainScreen(0);
    // What is shown is the chosen scaler's picture of screen 0 (hq2x keeps
    // its own rounding, so not exactly the red drawn).
    SDL_Surface* screen = KMX_GetScreenSurface(0);
    // Uses the screen's own pixel format, so that the scaler writes here under the same layout as
    // its source.
    SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, screen->w * 2, screen->h * 2, 32, screen->format->format);
    SDL_Rect whole{0, 0, screen->w, screen->h};
    // Scalers take the rectangle by pointer and may change it, hence a local copy of the whole
    // screen.
    KMX_CurrentScaler(screen, expected, &whole);
    for (const auto& [x, y] : {std::pair{201, 101}, std::pair{200, 100}, std::pair{203, 103}, std::pair{198, 98}})
        EXPECT_EQ(Str(OutputPixel(x, y)), Str(gfxtest::At(expected, x, y))) << x << "," << y;
    EXPECT_GT(OutputPixel(201, 101).r, 200) << "the red block is shown doubled";
    EXPECT_LT(OutputPixel(198, 98).r, 50);
    SDL_FreeSurface(expected);

    // Without a scaler flag the driver must return to the unscaled back end and drop the doubled
    // surface, leaving its pointer null.
    ASSERT_EQ(KMX_ReinitVideo(1, 0, 640, 480, &ResolutionFactor, nullptr), 0);
    EXPECT_EQ(KMX_CurrentBackend, &KMX_UnscaledBackend);
    EXPECT_EQ(KMX_ScreenLayers[0].scaled, nullptr);
}

// A scaler with a margin of one pixel: it rewrites the grown rectangle.
void GrowingScaler(SDL_Surface* source, SDL_Surface* dest, SDL_Rect* rect)
{
    // The origin moves first, because the width and height limits are worked out from the new x
    // and y. A dirty (10, 10) of 1 x 1 becomes (9, 9) of 3 x 3. At the left edge x stays 0 while
    // the width still grows by 2, so one pixel there covers columns 0 to 2.
    rect->x = std::max(0, rect->x - 1);
    rect->y = std::max(0, rect->y - 1);
    rect->w = std::min(source->w - rect->x, rect->w + 2);
    rect->h = std::min(source->h - rect->y, rect->h + 2);
    for (int y = rect->y; y < rect->y + rect->h; ++y)
        for (int x = rect->x; x < rect->x + rect->w; ++x) {
            const Color c = gfxtest::At(source, x, y);
            // One source pixel fills a 2 x 2 block: (11, 10) goes to columns 22 and 23, rows 20
            // and 21.
            const SDL_Rect block{2 * x, 2 * y, 2, 2};
            SDL_FillRect(dest, &block, SDL_MapRGB(dest->format, c.r, c.g, c.b));
        }
}

TEST_F(VideoDriverTest, ScaledBackEndUploadsTheMarginTheScalerRewrote)
{
    const KMX_ScalerTable saved = KMX_Scalers;
    // Open picks its scaler through this hook, so the table is changed before it and restored
    // straight after; the driver keeps the function it was given.
    KMX_Scalers.prepPlatform = [](uint32_t, const SDL_PixelFormat*) -> ScalerFunc { return GrowingScaler; };
    Open(GFX_SCALER_BIADAPT);
    KMX_Scalers = saved;
    // (11, 10) changes without being drawn through the queue; only the
    // scaler's margin around the dirty (10, 10) carries it to the window.
    const Color green = BuildColor(0, 255, 0, 255);
    gfxtest::Put(KMX_GetScreenSurface(0), 10, 10, kRed);
    gfxtest::Put(KMX_GetScreenSurface(0), 11, 10, green);
    // With no clip and an emptied box, adding one point leaves exactly (10, 10) dirty. The green
    // neighbour stays unmarked, which is the whole point of the test.
    KMX_DirtyBox_SetClip(nullptr);
    KMX_DirtyBox_Reset();
    KMX_DirtyBox_AddPoint(10, 10);
    ComposeMainScreen(0);
    EXPECT_EQ(Str(OutputPixel(20, 20)), Str(kRed));
    EXPECT_EQ(Str(OutputPixel(23, 21)), Str(green)) << "the grown margin was not uploaded";
}

// Swaps with nothing new drawn (a fade runs on) scale and upload the
// rectangle last set again, as it was set: the scaler's margin is not added
// to it once more at every swap.
SDL_Rect g_scaledRect;
// A scaler is a plain function pointer with no room for state, so the calls are recorded in
// globals.
int g_scalerCalls;
void RecordingGrowingScaler(SDL_Surface* source, SDL_Surface* dest, SDL_Rect* rect)
{
    // Copied before the call, since GrowingScaler enlarges the same rectangle in place: (40, 30,
    // 1, 1) would read (39, 29, 3, 3) afterwards.
    g_scaledRect = *rect;
    ++g_scalerCalls;
    GrowingScaler(source, dest, rect);
}

TEST_F(VideoDriverTest, ScaledBackEndUpdateRectangleDoesNotGrowOverSwaps)
{
    const KMX_ScalerTable saved = KMX_Scalers;
    KMX_Scalers.prepPlatform = [](uint32_t, const SDL_PixelFormat*) -> ScalerFunc { return RecordingGrowingScaler; };
    Open(GFX_SCALER_BIADAPT);
    KMX_Scalers = saved;
    gfxtest::Put(KMX_GetScreenSurface(0), 40, 30, kRed);
    KMX_DirtyBox_SetClip(nullptr);
    KMX_DirtyBox_Reset();
    KMX_DirtyBox_AddPoint(40, 30);
    // This swap takes up the dirty point and sets the layer's rectangle. Emptying the box and the
    // counter afterwards means that the five swaps below have nothing new to draw and are counted
    // alone.
    KMX_SwapBuffers(1);
    KMX_DirtyBox_Reset();
    g_scalerCalls = 0;
    for (int swap = 0; swap < 5; ++swap) {
        KMX_SwapBuffers(1);
        // The scaler has to work on a copy of this rectangle. Handed the layer's own, it would
        // leave 3 x 3 after one swap and 5 x 5 after two, and would scale and upload more at each
        // frame.
        const SDL_Rect& kept = KMX_ScreenLayers[0].updateRect;
        EXPECT_EQ(std::vector<int>({kept.x, kept.y, kept.w, kept.h}), std::vector<int>({40, 30, 1, 1}))
            << "the layer's rectangle after swap " << swap;
        EXPECT_EQ(std::vector<int>({g_scaledRect.x, g_scaledRect.y, g_scaledRect.w, g_scaledRect.h}),
                  std::vector<int>({40, 30, 1, 1}))
            << "the rectangle handed to the scaler at swap " << swap;
    }
    EXPECT_EQ(g_scalerCalls, 5) << "the layer stays marked for upload";
    ComposeMainScreen(0);
    EXPECT_EQ(Str(OutputPixel(80, 60)), Str(kRed));
}

// The software renderer refuses custom blend modes; the 'pc' fade's grey
// arithmetic is then done on the composed frame and gives the same colours.
TEST_F(VideoDriverTest, PcFadeWorksWithoutCustomBlendModes)
{
    Open(0);
    // This mode means the frame's colour minus the source colour. The renderer has to refuse it
    // here, or the cases below would not reach the arithmetic done on the composed frame.
    const SDL_BlendMode custom = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                                            SDL_BLENDOPERATION_REV_SUBTRACT, SDL_BLENDFACTOR_ONE,
                                                            SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_MAXIMUM);
    ASSERT_NE(SDL_SetRenderDrawBlendMode(KMX_Renderer, custom), 0) << "this renderer takes custom modes";
    // The last row traced: 230 + min(40, 175) = 270, held at 255, then 255 - 40 = 215. Without the
    // hold at white the result would be 230 again, so the order of adding and subtracting matters.
    const struct {
        uint8_t operation, darkening, level, grey;
        int want;
    } cases[] = {
        {SDL_BLENDOPERATION_REV_SUBTRACT, 0, 40, 100, 60},   // darker by the level
        {SDL_BLENDOPERATION_REV_SUBTRACT, 0, 200, 100, 0},   // down to black
        {SDL_BLENDOPERATION_ADD, 0, 30, 100, 130},           // brighter by the level
        {SDL_BLENDOPERATION_ADD, 0, 200, 100, 255},          // up to white
        {SDL_BLENDOPERATION_REV_SUBTRACT, 1, 40, 230, 215},  // add min(level, 175), then subtract
    };
    for (const auto& c : cases) {
        FillScreen(0, BuildColor(c.grey, c.grey, c.grey, 255));
        // FillScreen writes to the surface directly, so the compose is forced. It also puts a
        // fresh grey frame under each case, as colorLayer changes the frame that is already
        // composed.
        ComposeMainScreen(3);
        KMX_CurrentBackend->colorLayer(c.operation, c.darkening, 0, c.level, nullptr);
        const Color got = OutputPixel(100, 100);
        EXPECT_EQ(got.r, c.want) << int(c.operation) << " " << int(c.darkening) << " " << int(c.level);
        EXPECT_EQ(got.g, c.want);
        EXPECT_EQ(got.b, c.want);
    }
}

// Which fade colour a swap lays over the screens.
TEST_F(VideoDriverTest, SwapChoosesTheFadeColourByLook)
{
    Open(0);
    KMX_CurrentBackend = &gfxtest::kRecordingBackend;
    KMX_DirtyBox_Reset();
    // The recorded strings give the four values handed to the colour layer. For look 2 the first
    // is SDL's blend operation, 3 for reverse subtract and 1 for add, the second the darkening
    // flag and the last the level. For look 0 they are a plain colour.
    const struct {
        int look;
        int fade;
        std::vector<std::string> colours;  // over two swaps at this fade
    } cases[] = {
        {2, FadeToBlack, {"color 3 1 0 255", "color 3 0 0 255"}},  // darkening only while it moves
        {2, FadeToWhite, {"color 1 0 0 255", "color 1 0 0 255"}},
        {0, FadeToBlack, {"color 0 0 0 255", "color 0 0 0 255"}},
        {0, FadeToWhite, {"color 255 255 255 255", "color 255 255 255 255"}},
    };
    for (const auto& c : cases) {
        g_optScrTransition = c.look;
        // A duration of 0 puts the fade at its end by the first swap, so both swaps show level
        // 255. The darkening flag alone differs, 1 on the first and 0 once the fade stands still.
        StartScreenFade(c.fade, 0);
        gfxtest::g_backend = gfxtest::BackendRecord{};
        KMX_SwapBuffers(0);
        KMX_SwapBuffers(0);
        std::vector<std::string> colours;
        for (const std::string& call : gfxtest::g_backend.calls)
            if (call.rfind("color", 0) == 0)
                colours.push_back(call);
        EXPECT_EQ(colours, c.colours) << c.look << " " << c.fade;
        // Ending the fade still needs one swap to show the screens without the colour. The record
        // is cleared after that one, so that the next swap, with no fade and nothing dirty, must
        // not present.
        StartScreenFade(FadeToNormal, 0);
        KMX_SwapBuffers(0);  // one more frame after the fade ends
        gfxtest::g_backend = gfxtest::BackendRecord{};
        KMX_SwapBuffers(0);
        EXPECT_EQ(gfxtest::g_backend.presents(), 0) << "nothing changed";
    }
    // The real back end is put back before TearDown, so that the driver does not close with the
    // recording one in place.
    KMX_CurrentBackend = &KMX_UnscaledBackend;
}

// A frame that draws the very pixels the window already shows (a still
// view drawn again) is not presented; one that changes a pixel, or a forced
// swap, is.
TEST_F(VideoDriverTest, AnUnchangedDirtyBoxIsNotPresentedAgain)
{
    Open(0);
    KMX_CurrentBackend = &gfxtest::kRecordingBackend;
    SDL_Surface* main = KMX_ScreenSurfaces[0];
    ASSERT_NE(main, nullptr);
    // Gives the whole screen a known colour. The forced swap below shows it, and later frames are
    // compared with it.
    SDL_FillRect(main, nullptr, SDL_MapRGB(main->format, 10, 20, 30));
    gfxtest::g_backend = gfxtest::BackendRecord{};
    KMX_SwapBuffers(3);  // the whole screen shown
    EXPECT_EQ(gfxtest::g_backend.presents(), 1);

    // Draws one block in the given red, marks just that block dirty and swaps without force. It
    // returns how many presents that swap made, since the record is cleared right before it.
    const auto frame = [&](uint8_t red) {
        KMX_DirtyBox_Reset();
        SDL_Rect r{40, 30, 50, 20};
        SDL_FillRect(main, &r, SDL_MapRGB(main->format, red, 20, 30));
        KMX_DirtyBox_AddArea(r.x, r.y, r.w, r.h);
        gfxtest::g_backend = gfxtest::BackendRecord{};
        KMX_SwapBuffers(0);
        return gfxtest::g_backend.presents();
    };
    // Red 10 matches the background already shown, so the box is dirty but its pixels are not new.
    EXPECT_EQ(frame(10), 0) << "the same pixels were presented again";
    EXPECT_EQ(frame(200), 1) << "a change was not presented";
    EXPECT_EQ(frame(200), 0);
    // Red 10 was on screen two changes ago. The comparison has to be with the frame last shown,
    // which had 200, and not with the first one.
    EXPECT_EQ(frame(10), 1) << "the way back was not presented";

    gfxtest::g_backend = gfxtest::BackendRecord{};
    KMX_SwapBuffers(1);
    EXPECT_EQ(gfxtest::g_backend.presents(), 1) << "a forced swap was skipped";
    KMX_DirtyBox_Reset();
    KMX_CurrentBackend = &KMX_UnscaledBackend;
}

TEST_F(VideoDriverTest, ReinitQueuedByTheRendererThreadIntoAFullRingDoesNotDeadlock)
{
    Open(0);
    std::atomic<bool> done{false};
    // A deadlocked main thread can never report a failure, so a second thread ends the process
    // after 2000 waits of 10 ms, about 20 seconds. _Exit skips destructors and exit handlers,
    // which could themselves wait on the stuck thread.
    std::thread watchdog([&] {
        for (int i = 0; i < 2000 && !done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done.load()) {
            std::fprintf(stderr, "deadlocked: the renderer thread waited for its own broadcast\n");
            std::_Exit(3);
        }
    });
    LogCapture log;
    SetLogLevel(log_Debug);
    // An open batch holds the commands back, so the DCQ_MAX - 1 rectangles pile up in the ring.
    // The re-initialisation queued next then meets the overload, with no other thread to drain the
    // ring for it.
    BeginDrawBatch();
    const Rect r = R(0, 0, 1, 1);
    for (int i = 0; i < DCQ_MAX - 1; ++i)
        KMX_QueueRect(&r, kRed, DRAWMODE_DEFAULT, 0);
    KMX_QueueReinitVideo(1, 0, 400, 300);  // as the fullscreen hot key does
    EndDrawBatch();
    KMX_ProcessDrawQueue();
    // Set before the join, which would otherwise last until the watchdog ended the process. The
    // checks come after the join, so a failing one cannot leave the thread running.
    done = true;
    watchdog.join();
    EXPECT_TRUE(log.contains("DCQ overload"));
    EXPECT_EQ(WindowWidth, 400) << "the queued re-initialisation ran";
    EXPECT_EQ(KMX_DCQ_FullSize(), 0);
    SetLogLevel(log_Error);
}

// The handler is a lambda without captures, as a plain function pointer needs, so it collects
// event types in a global.
std::vector<uint32_t> g_handled;

TEST_F(VideoDriverTest, PumpHandsEventsToInputAndNotesQuit)
{
    Open(0);
    KMX_InputEventHandler = [](const SDL_Event* e) { g_handled.push_back(e->type); };
    // Opening the window can leave events of its own. They are gathered and thrown away so that
    // the handler sees just the two pushed below.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    g_handled.clear();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event into the queue, so the same variable can be changed and
    // pushed again.
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    KMX_PumpEvents();
    KMX_InputEventHandler = nullptr;
    EXPECT_EQ(g_handled, (std::vector<uint32_t>{SDL_KEYDOWN, SDL_QUIT}));
    // A quit event does two things: it reaches the input handler like the key press, and it sets
    // the flag.
    EXPECT_EQ(QuitRequested.load(), 1);

    // An exposed window is presented again at once.
    KMX_CurrentBackend = &gfxtest::kRecordingBackend;
    gfxtest::g_backend = gfxtest::BackendRecord{};
    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    KMX_PumpEvents();
    KMX_CurrentBackend = &KMX_UnscaledBackend;
    // Stops the test here if nothing was recorded, because the next line reads the first call.
    // "pre 2" shows that the exposed window is composed with force 2.
    ASSERT_FALSE(gfxtest::g_backend.calls.empty());
    EXPECT_EQ(gfxtest::g_backend.calls[0], "pre 2");
}

}  // namespace

}  // namespace video_driver_test
