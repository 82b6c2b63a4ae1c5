// A test fixture for drawing that goes through the draw-command queue onto
// small screens: three 32x24 screen surfaces in place of the process's, the
// queue open with this thread its consumer, colour maps and the screen fade
// ready, and a render back end that shows nothing. Everything it replaced is
// put back afterwards.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "fakes/thread_system_fixture.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queue/renderer.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/video_driver.h"

namespace fakes {

class QueuedScreensTest : public ThreadSystemTest {
public:
    // Screens of another size for a test that draws a whole view.
    explicit QueuedScreensTest(int width = 32, int height = 24) : width_(width), height_(height) {}

protected:
    void SetUp() override
    {
        ThreadSystemTest::SetUp();
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        std::copy(std::begin(KMX_ScreenSurfaces), std::end(KMX_ScreenSurfaces), savedSurfaces_);
        ScreenWidth = width_;
        ScreenHeight = height_;
        for (SDL_Surface*& s : KMX_ScreenSurfaces)
            s = nullptr;
        for (int i = 0; i < 3; ++i)
            KMX_ScreenSurfaces[i] =
                SDL_CreateRGBSurface(0, ScreenWidth, ScreenHeight, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
        // The queue of the process, emptied, with this thread its consumer.
        openedQueue_ = !KMX_DCQ_IsOpen();
        KMX_DCQ_Init();
        // The renderer's fades and presenting: colour maps if the process
        // has none yet, and a back end that shows nothing.
        madeColorMaps_ = ColorMapsLock() == nullptr;
        if (madeColorMaps_)
            InitColorMaps();
        madeFade_ = !ScreenFadeReady();
        if (madeFade_)
            InitScreenFade();
        savedBackend_ = KMX_CurrentBackend;
        KMX_CurrentBackend = &kSilentBackend;
        KMX_DirtyBox_SetLimits(ScreenWidth, ScreenHeight);
    }
    void TearDown() override
    {
        KMX_DiscardDrawQueue();
        KMX_CurrentBackend = savedBackend_;
        if (madeFade_)
            UninitScreenFade();
        if (madeColorMaps_)
            UninitColorMaps();
        if (openedQueue_)
            KMX_DCQ_Uninit();
        for (int i = 0; i < 3; ++i)
            SDL_FreeSurface(KMX_ScreenSurfaces[i]);
        std::copy(std::begin(savedSurfaces_), std::end(savedSurfaces_), KMX_ScreenSurfaces);
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        KMX_DirtyBox_SetLimits(ScreenWidth, ScreenHeight);
        KMX_DirtyBox_Reset();
        ThreadSystemTest::TearDown();
    }
    // Draws through a graphics context of its own onto screen 0, clipped to
    // `clip` (none: the whole screen).
    void DrawOnScreen(const Rect* clip)
    {
        context_ = CreateGraphicsContext();
        SetGraphicsContext(context_);
        int16_t w = 0, h = 0;
        screen_ = CreateScreenDrawable(0, &w, &h);
        SetForegroundFrame(GetFirstFrame(screen_));
        SetClipRect(clip);
    }
    // Lets go of that context and drawing, and of what the queue still holds.
    void StopDrawingOnScreen()
    {
        KMX_DiscardDrawQueue();
        SetGraphicsContext(nullptr);
        ForgetForegroundFrame();
        DestroyGraphicsContext(context_);
        DeleteDrawable(screen_);
        context_ = nullptr;
        screen_ = nullptr;
    }
    static SDL_Surface* screen(int n) { return KMX_ScreenSurfaces[n]; }
    static uint32_t Pixel(int n, int x, int y)
    {
        SDL_Surface* s = KMX_ScreenSurfaces[n];
        return static_cast<uint32_t*>(s->pixels)[y * s->w + x];
    }

    GraphicsContext* context_ = nullptr;  // DrawOnScreen's
    Drawable* screen_ = nullptr;

private:
    int width_, height_;
    int savedWidth_ = 0, savedHeight_ = 0;
    SDL_Surface* savedSurfaces_[std::size(KMX_ScreenSurfaces)] = {};
    bool openedQueue_ = false;
    bool madeColorMaps_ = false;
    bool madeFade_ = false;
    const KMX_RenderBackend* savedBackend_ = nullptr;
    static constexpr KMX_RenderBackend kSilentBackend = {
        [](int, int, int) {}, [](int) {}, [](const SDL_Rect*) {}, [](int, uint8_t, const SDL_Rect*) {},
        [](uint8_t, uint8_t, uint8_t, uint8_t, const SDL_Rect*) {}};
};

}  // namespace fakes
