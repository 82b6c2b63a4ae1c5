// The dialogue screen comes in by a crossfade from the screen as it was when
// the talk began, not from an older picture on the transition screen (the
// intro's last slide).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "fakes/thread_system_fixture.h"
#include "game/comm/comm_session.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/color_map.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/queue/command_ring.h"
#include "graphics/queue/dirty_box.h"
#include "graphics/queue/draw_queue.h"
#include "graphics/queue/renderer.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/video_driver.h"

namespace {

class TalkScreen : public fakes::ThreadSystemTest {
protected:
    void SetUp() override
    {
        fakes::ThreadSystemTest::SetUp();
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        std::copy(std::begin(KMX_ScreenSurfaces), std::end(KMX_ScreenSurfaces), savedSurfaces_);
        ScreenWidth = 32;
        ScreenHeight = 24;
        for (SDL_Surface*& s : KMX_ScreenSurfaces)
            s = nullptr;
        for (int i = 0; i < 3; ++i)
            KMX_ScreenSurfaces[i] =
                SDL_CreateRGBSurface(0, ScreenWidth, ScreenHeight, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0);
        openedQueue_ = !KMX_DCQ_IsOpen();
        KMX_DCQ_Init();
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
        fakes::ThreadSystemTest::TearDown();
    }
    static uint32_t Pixel(int screen, int x, int y)
    {
        SDL_Surface* s = KMX_ScreenSurfaces[screen];
        return static_cast<uint32_t*>(s->pixels)[y * s->w + x];
    }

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

TEST_F(TalkScreen, TheCrossfadeStartsFromTheScreenAsTheTalkBegan)
{
    // The flight screen is up; the transition screen still holds the last
    // slide of the intro.
    SDL_FillRect(KMX_ScreenSurfaces[0], nullptr, SDL_MapRGB(KMX_ScreenSurfaces[0]->format, 0, 80, 0));
    SDL_FillRect(KMX_ScreenSurfaces[2], nullptr, SDL_MapRGB(KMX_ScreenSurfaces[2]->format, 0, 0, 200));
    BeginTalkScreenBatch();
    EndDrawBatch();
    KMX_ProcessDrawQueue();
    for (auto [x, y] : {std::pair{0, 0}, std::pair{16, 12}, std::pair{31, 23}})
        EXPECT_EQ(Pixel(2, x, y), Pixel(0, x, y)) << x << "," << y;
}

}  // namespace
