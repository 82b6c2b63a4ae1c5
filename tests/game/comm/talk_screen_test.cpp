// The dialogue screen comes in by a crossfade from the screen as it was when
// the talk began, not from an older picture on the transition screen (the
// intro's last slide).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "fakes/queued_screens_fixture.h"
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

namespace talk_screen_test {

namespace {

using TalkScreen = fakes::QueuedScreensTest;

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

}  // namespace talk_screen_test
