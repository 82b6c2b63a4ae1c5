// Streams driven one task pass at a time with the manual clock: playing
// out, looping, pausing, seeking, fades and the oscilloscope.
#include "media/sound/audio_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "media/sound/audio_sample.h"
#include "media/sound/music_speech.h"
#include "media/sound/stream_scope.h"
#include "sound_test_support.h"

namespace audio_stream_test {

namespace {

using namespace soundtest;

int g_streamEnds;
void CountEnd(AudioSample*) { ++g_streamEnds; }

class StreamTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        SetLogLevel(5);
        StartSound();  // silent mixer: 22050 Hz mono 8-bit, no data
        g_streamEnds = 0;
    }
    void TearDown() override
    {
        for (int s : {MUSIC_SOURCE, SPEECH_SOURCE})
            StopStream(s);
        if (sample_)
            AudioSample_destroy(sample_);
        SoundDecoder_Free(decoder_);
        SoundTest::TearDown();
        SetLogLevel(4);
    }

    // A sample over a mono 16-bit file of `frames` frames at `rate`.
    AudioSample* Sample(uint32_t frames, uint32_t rate = 22050, uint32_t buffers = 4, std::string pcm = "")
    {
        WavSpec spec;
        spec.rate = rate;
        dir.write("s.wav", Wav(spec, pcm.empty() ? Ramp16(frames) : pcm));
        decoder_ = SoundDecoder_Load(g_contentDir, "s.wav", 4096, 0, 0);
        EXPECT_NE(decoder_, nullptr);
        AudioStreamCallbacks cb{};
        cb.onStreamEnd = CountEnd;
        sample_ = AudioSample_create(decoder_, buffers, &cb);
        return sample_;
    }
    // One round: the playback consumes `bytes` of output, then the task
    // runs one pass.
    void Round(int bytes = 2048)
    {
        Mix(bytes);
        StreamDecoder_runPass();
    }

    fakes::ManualClock clock;
    LogCapture log;
    SoundDecoder* decoder_ = nullptr;
    AudioSample* sample_ = nullptr;
};

TEST_F(StreamTest, StreamPlaysOutAndFinishesOnce)
{
    // 20000 frames: 10 buffers of 2048 frames through a ring of 4.
    PlayStream(Sample(20000), MUSIC_SOURCE, false, false, true);
    EXPECT_TRUE(IsSourceStreaming(MUSIC_SOURCE));
    for (int i = 0; i < 30 && IsSourceStreaming(MUSIC_SOURCE); ++i)
        Round();
    EXPECT_FALSE(IsSourceStreaming(MUSIC_SOURCE));
    EXPECT_EQ(g_streamEnds, 1);
    EXPECT_EQ(log.count("StreamDecoderTaskFunc(): finished playing s.wav"), 1u);
    EXPECT_EQ(decoder_->position, 40000u);  // every byte was decoded
    Round();
    EXPECT_EQ(g_streamEnds, 1);
}

TEST_F(StreamTest, SmallFileFinishesAndAnUnderrunRestarts)
{
    // Fits into the first buffer: finished once that buffer is processed.
    PlayStream(Sample(1000), MUSIC_SOURCE, false, false, true);
    Round();
    Round();
    EXPECT_FALSE(IsSourceStreaming(MUSIC_SOURCE));
    EXPECT_EQ(log.count("finished playing s.wav"), 1u);
    StopStream(MUSIC_SOURCE);
    AudioSample_destroy(sample_);
    SoundDecoder_Free(decoder_);
    sample_ = nullptr;
    decoder_ = nullptr;

    // The driver source halted with data still queued: played again.
    PlayStream(Sample(20000), MUSIC_SOURCE, false, false, true);
    audio_SourcePause(g_audioSources[MUSIC_SOURCE].handle);
    StreamDecoder_runPass();
    EXPECT_TRUE(log.contains("StreamDecoderTaskFunc(): buffer underrun playing s.wav"));
    int32_t state = 0;
    audio_GetSourcei(g_audioSources[MUSIC_SOURCE].handle, audio_SOURCE_STATE, &state);
    EXPECT_EQ(state, audio_PLAYING);
}

TEST_F(StreamTest, LoopingStreamRunsUntilStopped)
{
    PlayStream(Sample(3000), MUSIC_SOURCE, true, false, true);
    for (int i = 0; i < 40; ++i)
        Round();
    EXPECT_TRUE(IsSourceStreaming(MUSIC_SOURCE));
    EXPECT_EQ(decoder_->state, SOUNDDECODER_OK);
    EXPECT_EQ(g_streamEnds, 0);
    StopStream(MUSIC_SOURCE);
    EXPECT_FALSE(IsSourceStreaming(MUSIC_SOURCE));
}

TEST_F(StreamTest, PauseIsLeftOutOfTheElapsedTime)
{
    PlayStream(Sample(20000), SPEECH_SOURCE, false, false, true);
    const TimeCount start = g_audioSources[SPEECH_SOURCE].startTime;
    PauseStream(SPEECH_SOURCE);
    EXPECT_FALSE(IsSourceStreaming(SPEECH_SOURCE));
    clock.advanceMs(5000);
    ResumeStream(SPEECH_SOURCE);
    EXPECT_EQ(g_audioSources[SPEECH_SOURCE].startTime, start + 5 * ONE_SECOND);
    EXPECT_TRUE(IsSourceStreaming(SPEECH_SOURCE));
}

TEST_F(StreamTest, SeekKeepsTheTimeline)
{
    PlayStream(Sample(44100), MUSIC_SOURCE, false, false, true);  // 2 s
    clock.advanceMs(300);
    SeekStream(MUSIC_SOURCE, 1000);
    EXPECT_EQ(TimeCount_now() - g_audioSources[MUSIC_SOURCE].startTime, ONE_SECOND);
    EXPECT_TRUE(IsSourceStreaming(MUSIC_SOURCE));
    EXPECT_EQ(GetStreamTime(MUSIC_SOURCE), 1000u);  // 1.x s decoded ahead, whole seconds
    EXPECT_FLOAT_EQ(GetStreamLength(MUSIC_SOURCE), 2000.0f);
}

TEST_F(StreamTest, MusicFadeIsLinearAndStops)
{
    ApplyMusicVolume(160);
    ASSERT_TRUE(SetMusicStreamFade(840, 0));
    clock.advanceMs(500);
    StreamDecoder_runPass();
    EXPECT_EQ(GetMusicVolume(), 80);
    clock.advanceMs(250);
    StreamDecoder_runPass();
    EXPECT_EQ(GetMusicVolume(), 40);
    clock.advanceMs(1000);
    StreamDecoder_runPass();
    EXPECT_EQ(GetMusicVolume(), 0);
    ApplyMusicVolume(200);
    StreamDecoder_runPass();  // the fade is over
    EXPECT_EQ(GetMusicVolume(), 200);
    EXPECT_FALSE(SetMusicStreamFade(-5, 10));
}

TEST_F(StreamTest, OscilloscopeStepsAndScales)
{
    ResetScopeScale();
    std::vector<int16_t> pcm(2000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(i * 35 > 32000 ? 32000 : i * 35);
    PlayStream(Sample(0, 44100, 4, Pcm16(pcm)), MUSIC_SOURCE, false, true, true);
    uint8_t points[50];
    ASSERT_TRUE(GraphForegroundStream(points, 50, 200, false));
    // Music steps 4 x 44100 / 11025 = 16 frames a point; scale 28000 / 50.
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(points[k], 100 + k) << k;
    // Heights below 4 draw a flat trace instead of dividing by zero.
    for (int h : {0, 1, 2, 3}) {
        uint8_t tiny[8] = {};
        EXPECT_TRUE(GraphForegroundStream(tiny, 8, h, false));
        for (uint8_t y : tiny)
            EXPECT_LT(y, h > 0 ? h : 1) << h;
    }
    // Asked for speech while none plays: nothing to graph.
    EXPECT_FALSE(GraphForegroundStream(points, 50, 200, true));
    StopStream(MUSIC_SOURCE);
    EXPECT_FALSE(GraphForegroundStream(points, 50, 200, false));
}

TEST_F(StreamTest, BufferTagsFindTheirBuffer)
{
    AudioSample* s = Sample(100, 22050, 3);
    EXPECT_EQ(AudioSample_findBufferTag(s, s->buffers[1]), nullptr);
    int a, b;
    EXPECT_TRUE(AudioSample_tagBuffer(s, s->buffers[1], &a));
    EXPECT_TRUE(AudioSample_tagBuffer(s, s->buffers[1], &b));  // the same tag again
    AudioBufferTag* tag = AudioSample_findBufferTag(s, s->buffers[1]);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->data, &b);
    EXPECT_TRUE(AudioSample_tagBuffer(s, s->buffers[0], &a));
    EXPECT_TRUE(AudioSample_tagBuffer(s, s->buffers[2], &a));
    EXPECT_FALSE(AudioSample_tagBuffer(s, 12345, &a));  // all taken
    AudioBufferTag_clear(tag);
    EXPECT_EQ(AudioSample_findBufferTag(s, s->buffers[1]), nullptr);
}

}  // namespace

}  // namespace audio_stream_test
