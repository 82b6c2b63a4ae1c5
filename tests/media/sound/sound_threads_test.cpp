// The sound library with its threads running: the stream decoder task, the
// silent driver's playback task and the SDL audio callback against the game
// thread's calls. Run under the thread sanitizer too (tests/tsan_suites.txt).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <string>

#include "core/runtime/log.h"
#include "core/runtime/tasks.h"
#include "core/runtime/threads.h"
#include "core/runtime/timing.h"
#include "core/text/string_table.h"
#include "fakes/thread_system_fixture.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_stream.h"
#include "media/sound/music_speech.h"
#include "media/sound/nosound_driver.h"
#include "media/sound/sound_engine.h"
#include "media/sound/stream_decoder_task.h"
#include "media/sound/track_player.h"
#include "sound_test_support.h"

namespace sound_threads_test {

namespace {

using namespace soundtest;

std::atomic<int> g_ended;
void CountEnd(AudioSample*) { g_ended.fetch_add(1); }

class SoundThreadsTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        InitLog(15);
        SetLogLevel(log_Warning);
        InitThreadSystem();
        InitTaskSystem();
        g_ended = 0;
    }
    void TearDown() override
    {
        StopAudioDriver();
        EXPECT_TRUE(fakes::WaitFor([] { return Thread_pendingCount() == 0; }));
        UninitTaskSystem();
        UninitThreadSystem();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SetLogExitBox(false, false);
        SoundTest::TearDown();
    }
    // Plays a short file on the music source and waits for its end.
    void PlayToTheEnd(uint32_t rate, double seconds)
    {
        WavSpec spec;
        spec.rate = rate;
        dir.write("m.wav", Wav(spec, Ramp16(static_cast<uint32_t>(rate * seconds))));
        SoundDecoder* d = SoundDecoder_Load(g_contentDir, "m.wav", 4096, 0, 0);
        ASSERT_NE(d, nullptr);
        AudioStreamCallbacks cb{};
        cb.onStreamEnd = CountEnd;
        AudioSample* sample = AudioSample_create(d, 4, &cb);
        auto* handle = new MusicHandle(sample);
        StartMusicStream(handle, false, 1);
        // Meanwhile the game thread keeps asking and steering.
        const bool ended = fakes::WaitFor([&] {
            (void)IsMusicStreamPlaying(MUSIC_ANY);
            (void)GetMusicStreamPosition();
            ApplyMusicVolume(100);
            return g_ended.load() == 1;
        });
        if (!ended) {
            // Where the stream stood: tells a stalled mixer from a stalled
            // decoder task.
            int32_t state = 0, queued = 0, processed = 0;
            audio_GetSourcei(g_audioSources[MUSIC_SOURCE].handle, audio_SOURCE_STATE, &state);
            audio_GetSourcei(g_audioSources[MUSIC_SOURCE].handle, audio_BUFFERS_QUEUED, &queued);
            audio_GetSourcei(g_audioSources[MUSIC_SOURCE].handle, audio_BUFFERS_PROCESSED, &processed);
            ADD_FAILURE() << "the stream did not end: source state " << state << ", queued " << queued
                          << ", processed " << processed << ", decoder state " << d->state;
        }
        EXPECT_FALSE(IsMusicStreamPlaying(handle));
        HaltMusicStream(handle);
        AudioSample_destroy(sample);
        SoundDecoder_Free(d);
        delete handle;
    }
};

TEST_F(SoundThreadsTest, SilentDriverPlaysAStreamToItsEnd)
{
    StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_MEDIUM);
    PlayToTheEnd(22050, 0.4);
    EXPECT_EQ(g_ended.load(), 1);
}

// With nothing playing, the silent driver's task and the stream decoder
// wait for work instead of passing at a fixed pace; a stream that starts
// wakes both, and they serve it to its end.
TEST_F(SoundThreadsTest, SilentDriverTasksSleepUntilSomethingPlays)
{
    const uint32_t mixerBefore = noSound_passCount(), decoderBefore = StreamDecoder_passCount();
    StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_MEDIUM);
    // Each task makes its first pass, finds nothing and waits.
    ASSERT_TRUE(fakes::WaitFor(
        [&] { return noSound_passCount() > mixerBefore && StreamDecoder_passCount() > decoderBefore; }));
    const uint32_t mixerPasses = noSound_passCount(), decoderPasses = StreamDecoder_passCount();
    // However long nothing plays, neither passes again (the old loops made
    // about three passes in this time).
    SDL_Delay(300);
    EXPECT_EQ(noSound_passCount(), mixerPasses);
    EXPECT_EQ(StreamDecoder_passCount(), decoderPasses);

    PlayToTheEnd(22050, 0.4);
    EXPECT_EQ(g_ended.load(), 1);
    EXPECT_GT(noSound_passCount(), mixerPasses);
    EXPECT_GT(StreamDecoder_passCount(), decoderPasses);

    // An effect wakes the silent driver's task alone, which plays it out.
    WavSpec spec;
    dir.write("sfx/a.wav", Wav(spec, Ramp16(2205)));
    dir.write("sfx/bank.snd", "a.wav\n");
    SoundBank* bank = LoadSoundBankFromFile("sfx/bank.snd");
    ASSERT_NE(bank, nullptr);
    PlaySoundOnChannel(0, &bank->entries[0], SfxPosition{false, 0, 0}, nullptr, 1);
    EXPECT_TRUE(fakes::WaitFor([] { return !IsSoundChannelBusy(0); }));
    ReleaseSoundBank(bank);
    // Stopping the driver ends both waits.
}

// A fade still running when the driver stops ends with it: the next start
// has nothing to fade, and its decoder task sleeps until something plays.
TEST_F(SoundThreadsTest, AFadeRunningWhenTheDriverStopsDoesNotOutliveIt)
{
    StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_MEDIUM);
    ASSERT_TRUE(SetMusicStreamFade(static_cast<int32_t>(ONE_SECOND * 600), 0));
    StopAudioDriver();

    const uint32_t decoderBefore = StreamDecoder_passCount();
    StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_MEDIUM);
    ASSERT_TRUE(fakes::WaitFor([&] { return StreamDecoder_passCount() > decoderBefore; }));
    const uint32_t decoderPasses = StreamDecoder_passCount();
    SDL_Delay(300);
    EXPECT_EQ(StreamDecoder_passCount(), decoderPasses);
}

TEST_F(SoundThreadsTest, SdlCallbackMixesWhileTheGameQueues)
{
    StartAudioDriver(audio_DRIVER_MIXSDL, audio_QUALITY_HIGH);
    ASSERT_EQ(g_audioDriver.driverId, audio_DRIVER_MIXSDL);
    WavSpec spec;
    dir.write("sfx/a.wav", Wav(spec, Ramp16(400)));
    dir.write("sfx/bank.snd", "a.wav\na.wav\n");
    SoundBank* bank = LoadSoundBankFromFile("sfx/bank.snd");
    ASSERT_NE(bank, nullptr);
    for (int i = 0; i < 50; ++i) {
        PlaySoundOnChannel(static_cast<uint16_t>(i % 5), &bank->entries[i % 2], SfxPosition{true, i, -i}, nullptr, 1);
        SetSoundChannelVolume(i % 5, i * 5, 1);
        (void)IsAnySoundPlaying();
    }
    PlayToTheEnd(44100, 0.3);
    StopAllEffectChannels();
    ReleaseSoundBank(bank);
}

// The second subtitle shows 200 ms into the track, while it still plays:
// the silent driver finishes the speech buffers as they play, not only at
// the end of the track.
TEST_F(SoundThreadsTest, SpeechTrackPlaysOutUnderTheSilentDriver)
{
    StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_LOW);
    WavSpec spec;
    dir.write("v.wav", Wav(spec, Ramp16(3200)));  // 0.4 s
    SpliceTrack("v.wav", "One.\nTwo.", "200", nullptr);
    const uint32_t start = SDL_GetTicks();
    BeginTrackPlayback();
    uint32_t firstShownAt = 0, secondShownAt = 0;
    EXPECT_TRUE(fakes::WaitFor([&] {
        const char* shown = GetCurrentSubtitle();
        (void)GetTrackProgress(100);
        const bool streaming = IsSourceStreaming(SPEECH_SOURCE);
        if (shown && streaming && std::string(shown) == "One." && !firstShownAt)
            firstShownAt = SDL_GetTicks() - start + 1;
        if (shown && streaming && std::string(shown) == "Two." && !secondShownAt)
            secondShownAt = SDL_GetTicks() - start + 1;
        return !streaming;
    }));
    EXPECT_EQ(GetCurrentSubtitle(), nullptr);
    EXPECT_NE(firstShownAt, 0u) << "the first subtitle shows";
    ASSERT_NE(secondShownAt, 0u) << "the second subtitle shows while the track plays";
    EXPECT_GE(secondShownAt, 190u) << "not before its time";
    DiscardTrack();
}

// Waits until the stream decoder has made no pass for 150 ms (at most
// fifteen seconds).
bool DecoderFallsAsleep()
{
    uint32_t seen = StreamDecoder_passCount();
    for (int i = 0; i < 100; ++i) {
        SDL_Delay(150);
        const uint32_t now = StreamDecoder_passCount();
        if (now == seen)
            return true;
        seen = now;
    }
    return false;
}

// While nothing streams and no fade runs, the stream decoder task sleeps
// until something wakes it: resuming a paused stream, seeking in it, and a
// fade each do, and the stream plays to its end, the fade to its volume.
TEST_F(SoundThreadsTest, TheSleepingDecoderWakesForAResumeASeekAndAFade)
{
    StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_MEDIUM);
    WavSpec spec;
    spec.rate = 22050;
    dir.write("m.wav", Wav(spec, Ramp16(22050)));  // 1 s: more than a queue of 4 buffers
    enum Wake { RESUME, SEEK };
    for (const Wake wake : {RESUME, SEEK}) {
        g_ended = 0;
        SoundDecoder* d = SoundDecoder_Load(g_contentDir, "m.wav", 4096, 0, 0);
        ASSERT_NE(d, nullptr);
        AudioStreamCallbacks cb{};
        cb.onStreamEnd = CountEnd;
        AudioSample* sample = AudioSample_create(d, 4, &cb);
        auto* handle = new MusicHandle(sample);
        StartMusicStream(handle, false, 1);
        SuspendMusicStream(handle);
        // The decoder finds nothing streaming and goes to sleep: the passes
        // the start and the pause asked for end (on a busy machine they may
        // come late), and then it stays asleep.
        EXPECT_TRUE(DecoderFallsAsleep());
        const uint32_t passes = StreamDecoder_passCount();
        SDL_Delay(500);
        EXPECT_LE(StreamDecoder_passCount(), passes + 1) << "the decoder polls";
        if (wake == RESUME)
            ResumeMusicStream(handle);
        else
            SeekMusicStream(handle, 100);
        EXPECT_TRUE(fakes::WaitFor([] { return g_ended.load() == 1; }))
            << (wake == RESUME ? "resumed" : "sought") << ": the stream plays to its end";
        HaltMusicStream(handle);
        AudioSample_destroy(sample);
        SoundDecoder_Free(d);
        delete handle;
    }
    // A fade with nothing streaming.
    const uint8_t savedVolume = GetMusicVolume();
    ApplyMusicVolume(200);
    // The decoder goes to sleep again.
    EXPECT_TRUE(DecoderFallsAsleep());
    // Polling at its idle pause, it would make five passes in half a second;
    // a buffer the driver finishes late may still wake it once.
    const uint32_t asleep = StreamDecoder_passCount();
    SDL_Delay(500);
    EXPECT_LE(StreamDecoder_passCount(), asleep + 1) << "the decoder polls";
    ASSERT_TRUE(SetMusicStreamFade(84, 10));
    EXPECT_TRUE(fakes::WaitFor([] { return GetMusicVolume() == 10; })) << "the fade runs to its end";
    ApplyMusicVolume(savedVolume);
}

// The music fades out, the game waits for the fade's end, pauses or stops
// the music and sets its volume back at once: the volume set stands, and
// the music goes on at it. The decoder task makes the fade's last step at
// its first pass after the fade's end, which nearly always comes after the
// game's set; that step must not land.
TEST_F(SoundThreadsTest, AVolumeSetAtOnceAfterAFadeStands)
{
    StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_MEDIUM);
    WavSpec spec;
    spec.rate = 22050;
    dir.write("m.wav", Wav(spec, Ramp16(22050)));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "m.wav", 4096, 0, 0);
    ASSERT_NE(d, nullptr);
    AudioSample* sample = AudioSample_create(d, 4, nullptr);
    auto* handle = new MusicHandle(sample);
    const uint8_t savedVolume = GetMusicVolume();
    ApplyMusicVolume(160);
    StartMusicStream(handle, true, 1);
    enum Then { PAUSE, STOP };
    for (int round = 0; round < 16; ++round) {
        const Then then = round % 2 ? STOP : PAUSE;
        SCOPED_TRACE(testing::Message() << "round " << round << (then == PAUSE ? ", paused" : ", stopped"));
        Thread_sleepUntil(StartMusicFade(0, 84));
        if (then == PAUSE)
            SuspendMusicStream(handle);
        else
            HaltMusicStream(handle);
        ApplyMusicVolume(160);
        // The music goes on, and the decoder makes its passes.
        const uint32_t passes = StreamDecoder_passCount();
        if (then == PAUSE)
            ResumeMusicStream(handle);
        else
            StartMusicStream(handle, true, 1);
        ASSERT_TRUE(fakes::WaitFor([&] { return StreamDecoder_passCount() >= passes + 3; }));
        EXPECT_EQ(int(GetMusicVolume()), 160);
    }
    // A fade that runs to its end still reaches its volume.
    Thread_sleepUntil(StartMusicFade(20, 84));
    EXPECT_TRUE(fakes::WaitFor([] { return GetMusicVolume() == 20; }));
    // A volume re-applied (the volume scale changed) leaves a running fade be.
    StartMusicFade(120, 168);
    ApplyMusicVolume();
    EXPECT_TRUE(fakes::WaitFor([] { return GetMusicVolume() == 120; }));
    HaltMusicStream(handle);
    AudioSample_destroy(sample);
    SoundDecoder_Free(d);
    delete handle;
    ApplyMusicVolume(savedVolume);
}

// The whole chain, heard: a tone in a sound bank, played through the mixer
// and the SDL driver into SDL's disk device, and checked in the capture.
TEST_F(SoundThreadsTest, DiskDeviceHearsTheTone)
{
    const std::string capture = dir / "capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    g_effectsVolumeScale = 1.0f;
    const double kFreq = 1000.0, kSeconds = 0.3, kAmplitude = 20000.0;
    std::vector<int16_t> tone(static_cast<size_t>(22050 * kSeconds));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * M_PI * kFreq * i / 22050.0)));
    WavSpec spec;
    spec.rate = 22050;
    dir.write("sfx/tone.wav", Wav(spec, Pcm16(tone)));
    dir.write("sfx/tone.snd", "tone.wav\n");

    StartAudioDriver(audio_DRIVER_MIXSDL, audio_QUALITY_HIGH);
    ASSERT_EQ(g_audioDriver.driverId, audio_DRIVER_MIXSDL);
    SoundBank* bank = LoadSoundBankFromFile("sfx/tone.snd");
    ASSERT_NE(bank, nullptr);
    PlaySoundOnChannel(0, &bank->entries[0], SfxPosition{false, 0, 0}, nullptr, 1);
    EXPECT_TRUE(fakes::WaitFor([] { return !IsSoundChannelBusy(0); }));
    SDL_Delay(250);  // a few more device buffers of silence
    ReleaseSoundBank(bank);
    StopAudioDriver();
    unsetenv("SDL_DISKAUDIOFILE");

    // The capture: 16-bit stereo at 44100 Hz.
    const std::vector<int16_t> raw = ReadRaw16(capture);
    ASSERT_GT(raw.size(), 44100u);
    size_t first = raw.size(), last = 0;
    for (size_t i = 0; i < raw.size(); i += 2) {
        if (std::abs(raw[i]) > 200) {
            first = std::min(first, i / 2);
            last = i / 2;
        }
    }
    ASSERT_LT(first, last);
    const double heard = (last - first + 1) / 44100.0;
    EXPECT_NEAR(heard, kSeconds, 0.01);
    // Level: the source gain is 0.75 of the effect volume, on both channels.
    double sumSquares = 0;
    int crossings = 0;
    for (size_t f = first; f < last; ++f) {
        EXPECT_EQ(raw[2 * f], raw[2 * f + 1]);
        sumSquares += double(raw[2 * f]) * raw[2 * f];
        if ((raw[2 * f] < 0) != (raw[2 * f + 2] < 0))
            ++crossings;
    }
    const double rms = std::sqrt(sumSquares / (last - first));
    EXPECT_NEAR(rms, kAmplitude * 0.75 / std::sqrt(2.0), kAmplitude * 0.75 * 0.03);
    const double frequency = crossings / 2.0 / heard;
    EXPECT_NEAR(frequency, kFreq, kFreq * 0.02);
}

}  // namespace

}  // namespace sound_threads_test
