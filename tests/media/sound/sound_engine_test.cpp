// The sound engine: effects and their positions, sound banks as
// resources, music handles, positions and the resume table.
#include "media/sound/sound_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "core/resources/resource_index.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_stream.h"
#include "media/sound/mixer_records.h"
#include "sound_test_support.h"

namespace sound_engine_test {

namespace {

using namespace soundtest;

// Fixture for effect channels, sound banks and music. Each test starts the library itself, because
// some need real stereo mixing and others the default fake output. TearDown resets the options and
// the quit flag even when a test stopped early at an ASSERT. No task runs, so sound advances only
// through Mix() and the engine's own calls.
class SoundEngineTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        SetLogLevel(5);
        InstallAudioResTypes();
        g_optPositionalSfx = 1;
        g_optMusicResume = 0;
        g_effectsVolumeScale = 1.0f;
        g_musicVolumeScale = 1.0f;
    }
    void TearDown() override
    {
        // The music has to stop while the sources and the fade mutex still exist; the base class
        // destroys them.
        HaltMusicStream(MUSIC_ANY);
        ForgetMusicPositions();
        SoundTest::TearDown();
        SetLogLevel(4);
        g_optPositionalSfx = 0;
        g_optMusicResume = 0;
        QuitRequested = 0;
    }
    MixerSource* Mixer(int source) { return mixer_FindSource(g_audioSources[source].handle); }
    // A bank of n one-line entries over short tones.
    void WriteBank(const std::string& path, int lines)
    {
        WavSpec spec;
        dir.write("sfx/tone.wav", Wav(spec, Ramp16(64)));
        std::string bank;
        for (int i = 0; i < lines; ++i)
            bank += "tone.wav   comment\n";
        dir.write(path, bank);
    }

    fakes::ManualClock clock;
    LogCapture log;
};

TEST_F(SoundEngineTest, EffectPositions)
{
    StartSound(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_NONE, 0);
    // An offset of 160 is a distance of 1. The expected gains follow 1/distance, doubled on one
    // side and 0 on the other when the sound is fully left or right: 40 is 0.25, kept at 0.5, so
    // the right side gets 1 / 0.5 * 2 = 4.
    struct Case {
        bool positional;
        int x, y;
        float left, right;
    } cases[] = {
        {false, 300, 300, 1, 1},  // not positional: (0, 0, -1)
        {true, 40, 0, 0, 4},      // 0.25 pushed out to 0.5 on the right
        {true, 0, 0, 2, 2},       // at the listener: straight ahead at 0.5
        {true, -320, 0, 1, 0},    // 2 to the left
        {true, 0, 160, 1, 1},     // 1 below
    };
    for (const auto& c : cases) {
        SetSoundChannelPosition(2, SfxPosition{c.positional, c.x, c.y});
        EXPECT_FLOAT_EQ(Mixer(2)->leftGain, c.left) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(Mixer(2)->rightGain, c.right) << c.x << "," << c.y;
    }
}

TEST_F(SoundEngineTest, BankResourcePlaysOnAChannel)
{
    StartSound(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_NONE, 0);
    WriteBank("sfx/menu.snd", 3);
    Res_define("sounds.menu", "SNDRES:sfx/menu.snd");
    SoundBank* bank = AcquireSoundBank("sounds.menu");
    ASSERT_NE(bank, nullptr);
    EXPECT_FALSE(Res_isLoaded("sounds.menu"));  // detached: the caller owns it
    ASSERT_EQ(bank->count, 3u);
    AudioSample** cell = GetSoundBankSample(&bank->entries[1]);
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR((*cell)->length, 64 / 8000.0, 1e-6);
    EXPECT_EQ((*cell)->decoder, nullptr);

    // With positions on, this sound would be silent on the left, as an x of 40 is fully to the
    // right.
    g_optPositionalSfx = 0;
    int owner;
    PlaySoundOnChannel(1, &bank->entries[1], SfxPosition{true, 40, 0}, &owner, 2);
    EXPECT_TRUE(IsSoundChannelBusy(1));
    EXPECT_EQ(GetChannelOwner(1), &owner);
    EXPECT_FLOAT_EQ(Mixer(1)->leftGain, 1.0f);  // positions are off
    EXPECT_TRUE(IsAnySoundPlaying());
    Mix(4 * 64 * 6);  // 64 frames at 8000 Hz are ~353 output frames
    EXPECT_FALSE(IsSoundChannelBusy(1));

    // A NULL entry only stops the channel.
    PlaySoundOnChannel(1, &bank->entries[1], SfxPosition{}, &owner, 2);
    StringEntry empty{};
    PlaySoundOnChannel(1, &empty, SfxPosition{}, &owner, 2);
    EXPECT_FALSE(IsSoundChannelBusy(1));
    EXPECT_EQ(GetChannelOwner(1), nullptr);

    // This channel is still playing when the bank goes. Its source must give up the sample pointer
    // as well, or the pointer would outlive the sample.
    PlaySoundOnChannel(3, &bank->entries[0], SfxPosition{}, nullptr, 2);
    EXPECT_TRUE(ReleaseSoundBank(bank));  // stops the channel playing it
    EXPECT_FALSE(IsSoundChannelBusy(3));
    EXPECT_EQ(g_audioSources[3].sample, nullptr);
    EXPECT_FALSE(ReleaseSoundBank(nullptr));
}

TEST_F(SoundEngineTest, WaitingForIdleChannelsEndsOnAQuitRequest)
{
    StartSound(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_NONE, 0);
    WriteBank("sfx/w.snd", 1);
    SoundBank* bank = LoadSoundBankFromFile("sfx/w.snd");
    ASSERT_NE(bank, nullptr);
    PlaySoundOnChannel(4, &bank->entries[0], SfxPosition{}, nullptr, 1);
    ASSERT_TRUE(IsSoundChannelBusy(4));
    // Without a task the sound on channel 4 stays busy for good, so a wait that ignored the flag
    // would hang the test.
    QuitRequested = 1;
    WaitSoundChannelIdle(4);   // nothing mixes here: only the quit ends it
    WaitSoundChannelIdle(-1);
    // Cleared so that the last wait can return only because the channels are idle.
    QuitRequested = 0;
    StopAllEffectChannels();
    WaitSoundChannelIdle(-1);  // idle already
    EXPECT_FALSE(IsAnySoundPlaying());
    ReleaseSoundBank(bank);
}

TEST_F(SoundEngineTest, BankHoldsAtMost256Sounds)
{
    StartSound();
    WriteBank("sfx/big.snd", 300);
    Res_define("sounds.big", "SNDRES:sfx/big.snd");
    SoundBank* bank = AcquireSoundBank("sounds.big");
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->count, 256u);
    ReleaseSoundBank(bank);
    // A blank line and a missing file leave nothing to load, and a bank without a single sound
    // comes back as NULL, not as an empty bank.
    dir.write("sfx/bad.snd", "   \nmissing.wav\n");
    Res_define("sounds.bad", "SNDRES:sfx/bad.snd");
    EXPECT_EQ(AcquireSoundBank("sounds.bad"), nullptr);
    EXPECT_TRUE(log.contains("_GetSoundBankData: bad line"));
    EXPECT_TRUE(log.contains("_GetSoundBankData(): couldn't load sfx/missing.wav"));
}

TEST_F(SoundEngineTest, MusicHandlesAndWildcard)
{
    StartSound();
    WavSpec spec;
    spec.rate = 1000;
    dir.write("music/a.wav", Wav(spec, Ramp16(90700)));  // 90.7 s
    dir.write("music/b.wav", Wav(spec, Ramp16(2000)));
    Res_define("music.a", "MUSICRES:music/a.wav");
    MusicHandle* a = AcquireMusic("music.a");
    MusicHandle* b = LoadMusicFromFile("music/b.wav");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((*a)->bufferCount, 64u);
    EXPECT_EQ(AcquireMusic("music.none"), nullptr);

    StartMusicStream(a, false, 1);
    EXPECT_TRUE(IsMusicStreamPlaying(a));
    EXPECT_TRUE(IsMusicStreamPlaying(MUSIC_ANY));
    EXPECT_FALSE(IsMusicStreamPlaying(b));
    HaltMusicStream(b);  // not current: nothing happens
    EXPECT_TRUE(IsMusicStreamPlaying(a));
    EXPECT_STREQ(GetMusicStreamFile(), "music/a.wav");

    // Positions are whole seconds of what was decoded: at most 90000.
    SeekMusicStream(a, 90500);
    // Decoding now stands somewhere from 90.5 s to the end at 90.7 s, and either way the part
    // below a second is cut off.
    EXPECT_EQ(GetMusicStreamPosition(), 90000u);
    HaltMusicStream(MUSIC_ANY);
    EXPECT_FALSE(IsMusicStreamPlaying(MUSIC_ANY));
    EXPECT_EQ(g_currentMusic, nullptr);
    EXPECT_EQ(GetMusicStreamPosition(), 0u);
    EXPECT_TRUE(ReleaseMusic(a));
    EXPECT_TRUE(ReleaseMusic(b));
    EXPECT_FALSE(ReleaseMusic(nullptr));
}

TEST_F(SoundEngineTest, FadeWhileQuittingSetsTheVolumeAtOnce)
{
    StartSound();
    ApplyMusicVolume(100);
    QuitRequested = 1;
    // The manual clock stands still between the two calls, so the times can be compared exactly.
    EXPECT_EQ(StartMusicFade(30, 840), TimeCount_now());
    EXPECT_EQ(GetMusicVolume(), 30);
    QuitRequested = 0;
    // The time returned is one tick after the 840 of the fade. No task steps the fade here, so the
    // volume stays at 30 for the gain below: 30 / 255 * 0.5, about 0.059.
    EXPECT_EQ(StartMusicFade(0, 840), TimeCount_now() + 841);
    // No argument re-applies the volume with the current scale.
    g_musicVolumeScale = 0.5f;
    ApplyMusicVolume();
    float gain = 0;
    mixer_GetSourcef(g_audioSources[MUSIC_SOURCE].handle, MIX_GAIN, &gain);
    EXPECT_NEAR(gain, 30 / 255.0 * 0.5, 1e-6);
}

TEST_F(SoundEngineTest, ResumeTableByOption)
{
    StartSound();
    WavSpec spec;
    spec.rate = 1000;
    dir.write("music/r.wav", Wav(spec, Ramp16(20000)));
    MusicHandle* m = LoadMusicFromFile("music/r.wav");
    ASSERT_NE(m, nullptr);
    StartMusicStream(m, false, 1);
    g_optMusicResume = 1;
    RememberMusicPosition();
    // The position counts decoded audio: starting the stream already queued the whole 20 s, so it
    // reads 20000 ms although nothing has been mixed.
    EXPECT_EQ(GetRememberedMusicPosition(), 20000u);
    EXPECT_TRUE(CanResumeMusic());
    // 300000 * 1000 / 840 is 357142 ms once the division drops its fraction, slightly under 300000
    // ticks. The extra 10 ms, about 8 ticks, carries the clock past the limit.
    clock.advanceMs(300000 * 1000 / 840 + 10);  // 300000 ticks later
    EXPECT_FALSE(CanResumeMusic());
    g_optMusicResume = 2;
    EXPECT_TRUE(CanResumeMusic());
    g_optMusicResume = 0;
    EXPECT_FALSE(CanResumeMusic());
    EXPECT_EQ(GetRememberedMusicPosition(), 0u);
    // Back to option 1, because under option 0 the position reads as 0 anyway and the clearing
    // would not show.
    g_optMusicResume = 1;
    ForgetMusicPositions();
    EXPECT_EQ(GetRememberedMusicPosition(), 0u);
    HaltMusicStream(m);
    ReleaseMusic(m);
}

}  // namespace

}  // namespace sound_engine_test
