// The video driver's scaled back end runs the scaler the family choice
// returns, and the screen it doubles matches the scaler run on its own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "core/options/option_globals.h"
#include "fakes/log_capture.h"
#include "graphics/scalers/scaler.h"
#include "graphics/video/render_backend.h"
#include "graphics/video/video_driver.h"

namespace scaled_backend_test {

namespace {

TEST(ScaledBackend, UsesTheChosenScaler)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const int savedW = ScreenWidth, savedH = ScreenHeight, savedForced = ForcedScalePlatform;
    ScreenWidth = 32;
    ScreenHeight = 24;
    ForcedScalePlatform = 1;  // generic C on any processor
    {
        LogCapture log;
        ASSERT_EQ(KMX_ConfigureVideo(1, GFX_SCALER_HQ, 64, 48, 0), 0) << SDL_GetError();
        EXPECT_TRUE(log.contains("Screen scalers are using optimized C code")) << log.text();
    }
    EXPECT_EQ(KMX_CurrentScaler, Scale_Hq2x_C);
    EXPECT_EQ(KMX_CurrentBackend, &KMX_ScaledBackend);

    SDL_Surface* screen = KMX_GetScreenSurface(0);
    ASSERT_NE(screen, nullptr);
    SDL_FillRect(screen, nullptr, 0x20408000u);
    SDL_Rect dot{10, 7, 3, 2};
    SDL_FillRect(screen, &dot, 0xFFFFFF00u);
    KMX_ScreenLayers[0].updated = 1;
    KMX_ScreenLayers[0].updateRect = SDL_Rect{9, 6, 5, 4};
    KMX_Backend_ScreenLayerScaled(0, 255, nullptr);
    // The scaler grows a copy; the layer keeps the rectangle it was given.
    EXPECT_EQ(KMX_ScreenLayers[0].updateRect.x, 9);
    EXPECT_EQ(KMX_ScreenLayers[0].updateRect.w, 5);

    SDL_Surface* want = SDL_CreateRGBSurface(0, 64, 48, 32, 0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0);
    SDL_Rect r{9, 6, 5, 4};
    Scale_Hq2x_C(screen, want, &r);
    EXPECT_EQ(r.x, 8);  // grown by hq2x's margin: the rows below compare all of it
    EXPECT_EQ(r.w, 7);
    SDL_Surface* got = KMX_ScreenLayers[0].scaled;
    for (int y = 2 * r.y; y < 2 * (r.y + r.h); ++y)
        EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(got->pixels) + y * got->pitch + 2 * r.x * 4,
                              static_cast<uint8_t*>(want->pixels) + y * want->pitch + 2 * r.x * 4, 2 * r.w * 4),
                  0)
            << "row " << y;
    SDL_FreeSurface(want);

    KMX_CloseGraphics();
    ScreenWidth = savedW;
    ScreenHeight = savedH;
    ForcedScalePlatform = savedForced;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

}  // namespace scaled_backend_test
