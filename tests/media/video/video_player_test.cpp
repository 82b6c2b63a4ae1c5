#include "media/video/video_player.h"

#include <SDL.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/content/content_fixture.h"
#include "core/runtime/tasks.h"
#include "core/runtime/threads.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "fakes/manual_clock.h"
#include "graphics/frames/color_map.h"
#include "graphics/queue/renderer.h"
#include "graphics/video/video_driver.h"
#include "media/sound/audio_driver.h"
#include "media/video/rizira_decoder.h"
#include "media/video/video_decoder.h"
#include "media/video/video_resource.h"
#include "video/video_encoder.h"

namespace video_player_test {

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Frame f: grey level 4 + 4f everywhere, so a shown frame names itself.
std::vector<VideoPicture> Counting(int frames)
{
    std::vector<VideoPicture> out;
    for (int f = 0; f < frames; ++f) {
        VideoPicture p(16, 8);
        for (auto& g : p.grey)
            g = uint8_t(4 + 4 * (f % 7));
        out.push_back(p);
    }
    return out;
}

// The player on SDL's dummy video driver with the software renderer (this
// thread renders), and the silent audio driver playing the sound tracks.
class VideoPlayerTest : public contenttest::ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        saved[0] = ScreenWidth, saved[1] = ScreenHeight, saved[2] = ResolutionFactor;
        ScreenWidth = 320, ScreenHeight = 240, ResolutionFactor = 0;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        InitColorMaps();
        int windowType = 2;
        KMX_OpenGraphics(1, 0, "software", 640, 480, &ResolutionFactor, &windowType);
        InitThreadSystem();
        InitTaskSystem();
        ASSERT_TRUE(InitVideoPlayer());
    }
    void TearDown() override
    {
        StopCurrentVideo();
        StopAudioDriver();
        UninitVideoPlayer();
        UninitTaskSystem();
        UninitThreadSystem();
        KMX_DiscardDrawQueue();
        KMX_CloseGraphics();
        UninitColorMaps();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ScreenWidth = saved[0], ScreenHeight = saved[1], ResolutionFactor = saved[2];
        ContentTest::TearDown();
    }

    EncodedVideo writeVideo(const std::string& base, const std::vector<VideoPicture>& frames)
    {
        EncodedVideo v = EncodeVideo(frames, {});
        dir.write(base + ".duk", Bytes(v.duk));
        dir.write(base + ".frm", Bytes(v.frm));
        dir.write(base + ".hdr", Bytes(v.hdr));
        dir.write(base + ".tbl", Bytes(v.tbl));
        return v;
    }

    // The colour on screen 0 at (x, y) as the screen's RGB555 value.
    static uint16_t ShownAt(int x, int y)
    {
        SDL_Surface* s = KMX_GetScreenSurface(0);
        const uint32_t p = static_cast<const uint32_t*>(s->pixels)[size_t(y) * size_t(s->pitch / 4) + size_t(x)];
        uint8_t r, g, b;
        SDL_GetRGB(p, s->format, &r, &g, &b);
        return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }

    int saved[3] = {};
};

TEST_F(VideoPlayerTest, SyncedVideoPlaysToItsEndWithItsSoundTrack)
{
    ASSERT_EQ(StartAudioDriver(audio_DRIVER_NOSOUND, 0), 0);
    const EncodedVideo coded = writeVideo("movie", Counting(5));
    VideoInstance* v = LoadVideo("movie.duk");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->width, 16);
    ASSERT_TRUE(KMX_PlayVideo(v, (ScreenWidth - 16) / 2, (ScreenHeight - 8) / 2));
    EXPECT_TRUE(v->decoder->audioSynced);
    ASSERT_NE(v->soundTrack, nullptr) << "the container's own sound, through its VidEre decoder";
    const uint32_t start = SDL_GetTicks();
    int lastShown = -1, distinct = 0;
    while (AdvanceVideo(v) && SDL_GetTicks() - start < 10000) {
        if (v->shownFrame != lastShown) {
            lastShown = v->shownFrame;
            ++distinct;
            ASSERT_GE(lastShown, 1);
            // The decoder stands after the frame it made: frame shownFrame - 1 is in the image.
            EXPECT_EQ(ShownAt(152 + 3, 116 + 2), coded.decoded[size_t(lastShown - 1)][2 * 16 + 3]) << lastShown;
        }
        SDL_Delay(2);
    }
    EXPECT_LT(SDL_GetTicks() - start, 10000u) << "the video ended";
    EXPECT_FALSE(IsVideoPlaying(v));
    EXPECT_GE(distinct, 2);
    EXPECT_TRUE(FreeVideo(v));
}

// A container cut short: its sound track fails part way and never reaches
// the last frame. The synced picture ends with it instead of waiting.
TEST_F(VideoPlayerTest, SyncedVideoEndsWhenItsSoundTrackFails)
{
    ASSERT_EQ(StartAudioDriver(audio_DRIVER_NOSOUND, 0), 0);
    const EncodedVideo coded = writeVideo("cut", Counting(120));  // 8 seconds when whole
    dir.write("cut.duk", Bytes(coded.duk).substr(0, coded.duk.size() / 4));
    VideoInstance* v = LoadVideo("cut.duk");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(KMX_PlayVideo(v, 0, 0));
    ASSERT_TRUE(v->decoder->audioSynced);
    const uint32_t start = SDL_GetTicks();
    while (AdvanceVideo(v) && SDL_GetTicks() - start < 20000)
        SDL_Delay(2);
    EXPECT_FALSE(IsVideoPlaying(v));
    EXPECT_LT(SDL_GetTicks() - start, 6000u) << "the picture waited for a sound track that had stopped";
    EXPECT_TRUE(FreeVideo(v));
}

TEST_F(VideoPlayerTest, SyncWindowOnTheTestClock)
{
    writeVideo("movie", Counting(40));
    fakes::ManualClock clock;
    VideoInstance* v = LoadVideo("movie.duk");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(VideoPlayer_Place(v, 0, 0));
    ASSERT_EQ(VideoDecoder_Decode(v->decoder), 1);
    v->playing = 1;
    v->frameTime = TimeCount_now();
    const int32_t w = int32_t(v->decoder->interframeWait);  // 68 ms

    // The first frame: nothing shown yet and the audio at frame 0 is within
    // the window. The decoder stands after the frame it made (frame 0).
    v->soundFrame = 0;
    ASSERT_TRUE(AdvanceVideo(v));
    EXPECT_EQ(v->shownFrame, 1);
    EXPECT_EQ(v->framesAhead, 0);

    // The picture 3 frames ahead of the audio waits 2/3 + 3/6 of a frame.
    v->shownFrame = 10;
    v->framesAhead = 0;
    VideoDecoder_SeekFrame(v->decoder, 11);
    v->soundFrame = 8;
    clock.advanceMs(100);
    TimeCount now = TimeCount_now();
    ASSERT_TRUE(AdvanceVideo(v));
    EXPECT_EQ(v->framesAhead, 3);
    EXPECT_EQ(v->frameTime - now, TimeCount((3 * w / 6 + w - w / 3) * 840 / 1000));
    EXPECT_TRUE(AdvanceVideo(v)) << "not due yet: nothing happens";
    EXPECT_EQ(v->shownFrame, 11);

    // Nine frames apart: the picture jumps to the audio's frame.
    clock.advanceMs(1000);
    v->soundFrame = 30;
    ASSERT_TRUE(AdvanceVideo(v));
    EXPECT_EQ(v->framesAhead, 0);
    EXPECT_EQ(v->shownFrame, 31) << "frame 30 decoded, so the decoder stands after it";

    // The audio at the end stops playback.
    clock.advanceMs(1000);
    v->soundFrame = 40;
    EXPECT_FALSE(AdvanceVideo(v));
    EXPECT_FALSE(IsVideoPlaying(v));
    EXPECT_TRUE(FreeVideo(v));
}

TEST_F(VideoPlayerTest, UnsyncedVideoLoopsAtItsLoopFrame)
{
    writeVideo("movie", Counting(8));
    fakes::ManualClock clock;
    VideoInstance* v = LoadVideo("movie.duk");
    ASSERT_NE(v, nullptr);
    v->decoder->audioSynced = 0;
    v->loopFrame = 4;
    v->loopTo = 0;
    ASSERT_TRUE(VideoPlayer_Place(v, 0, 0));
    ASSERT_EQ(VideoDecoder_Decode(v->decoder), 1);
    v->playing = 1;
    std::vector<int> shown;
    for (int i = 0; i < 12; ++i) {
        clock.advanceMs(68);
        ASSERT_TRUE(AdvanceVideo(v));
        shown.push_back(v->shownFrame);
    }
    // The decoder's current frame is one ahead of the picture it made: at
    // "frame" 4 the picture of frame 3 is up, and the video goes back to 0.
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_TRUE(FreeVideo(v));
}

TEST_F(VideoPlayerTest, ClipsStartFromResourcesAndFailCleanly)
{
    ASSERT_EQ(StartAudioDriver(audio_DRIVER_NOSOUND, 0), 0);
    writeVideo("movie", Counting(3));
    VideoResourceInfo* info = ParseVideoResource("movie.duk");
    VideoClip* clip = StartVideoClip(info);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(IsVideoClipPlaying(clip));
    EXPECT_EQ(GetCurrentVideo(), clip->video);
    StopVideoClip(clip);
    EXPECT_EQ(GetCurrentVideo(), nullptr);
    FreeVideoResourceInfo(info);

    info = ParseVideoResource("missing.duk");
    EXPECT_EQ(StartVideoClip(info), nullptr);
    FreeVideoResourceInfo(info);
    EXPECT_FALSE(IsVideoClipPlaying(nullptr));
    EXPECT_FALSE(AdvanceCurrentVideo());
    EXPECT_EQ(GetCurrentVideoPosition(), 0u);
}

}  // namespace

}  // namespace video_player_test
