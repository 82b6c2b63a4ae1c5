// Driver selection and start-up with the real SDL (dummy device) and silent
// drivers, the fallback where no device exists, and index translation.
#include "media/sound/audio_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/runtime/log.h"
#include "core/runtime/tasks.h"
#include "fakes/thread_system_fixture.h"
#include "media/sound/audio_sources.h"
#include "media/sound/mixer.h"

namespace audio_driver_test {

namespace {

// The fixture brings up threads and the task system, then each test starts a driver and judges it
// by the global driver table, the log and the sources. A driver that cannot be had is replaced by
// another, and the start still returns 0, so the driver id tells which one runs. The wrapper tests
// need no running driver: one swaps a fake table into g_audioDriver, the other only queries format
// data.
class AudioDriverTest : public fakes::ThreadSystemTest {
protected:
    void SetUp() override
    {
        ThreadSystemTest::SetUp();
        SetLogLevel(log_Debug);
        InitTaskSystem();
    }
    void TearDown() override
    {
        StopAudioDriver();
        StopAudioDriver();  // safe twice
        // Pending threads have to be gone before the task system and the thread system under them
        // are shut down.
        EXPECT_TRUE(fakes::WaitFor([] { return Thread_pendingCount() == 0; }));
        UninitTaskSystem();
        // The variable belongs to the whole process, so the test that names a missing driver would
        // otherwise spoil the later ones.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ThreadSystemTest::TearDown();
    }
};

TEST_F(AudioDriverTest, SoundNoneStartsTheSilentDriver)
{
    EXPECT_EQ(StartAudioDriver(audio_DRIVER_NOSOUND, audio_QUALITY_MEDIUM), 0);
    EXPECT_EQ(g_audioDriver.driverId, audio_DRIVER_NOSOUND);
    EXPECT_EQ(g_audioDriverStarted, 1);
    EXPECT_NE(Logged().find("Using nosound audio driver."), std::string::npos);
    for (const AudioSource& s : g_audioSources) {
        EXPECT_TRUE(audio_IsSource(s.handle));
        EXPECT_NE(s.streamMutex, nullptr);
    }
    // Starts at a value that cannot be mistaken for an answer from the driver.
    int32_t state = -1;
    audio_GetSourcei(g_audioSources[0].handle, audio_SOURCE_STATE, &state);
    EXPECT_EQ(state, audio_INITIAL);  // reported as an index
    EXPECT_EQ(mixer_GetFrequency(), 22050u);
}

TEST_F(AudioDriverTest, MixSdlOpensTheDeviceByQuality)
{
    struct Case {
        int driver, quality;
        const char* expect;
    } cases[] = {
        {audio_DRIVER_MIXSDL, audio_QUALITY_HIGH, "at 44100 Hz 16 bit stereo, 4096 samples"},
        {audio_DRIVER_MIXSDL, audio_QUALITY_LOW, "at 22050 Hz 16 bit stereo, 2048 samples"},
        {audio_DRIVER_OPENAL, audio_QUALITY_MEDIUM, "OpenAL driver not compiled in, so using MixSDL"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartAudioDriver(c.driver, c.quality), 0);
        EXPECT_EQ(g_audioDriver.driverId, audio_DRIVER_MIXSDL);
        // The expected texts differ between the cases, so a line logged by an earlier pass cannot
        // satisfy a later one.
        EXPECT_NE(Logged().find(c.expect), std::string::npos) << c.expect;
        StopAudioDriver();
        EXPECT_TRUE(fakes::WaitFor([] { return Thread_pendingCount() == 0; }));
    }
}

TEST_F(AudioDriverTest, NoAudioDeviceFallsBackToTheSilentDriver)
{
    // Set before the start because SDL reads the variable when its audio subsystem is initialised.
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    EXPECT_EQ(StartAudioDriver(audio_DRIVER_MIXSDL, audio_QUALITY_MEDIUM), 0);
    EXPECT_EQ(g_audioDriver.driverId, audio_DRIVER_NOSOUND);
    EXPECT_NE(Logged().find("Couldn't initialize audio subsystem"), std::string::npos);
    EXPECT_NE(Logged().find("falling back to the nosound audio driver"), std::string::npos);
}

// A driver table that records what reaches it.
struct Recorded {
    int32_t property = 0;
    int32_t value = 0;
    int32_t format = 0;
} g_recorded;

TEST(AudioDriverWrappers, IndexesAreTranslatedValuesAreNot)
{
    // The table is global and no fixture restores it. The checks below are EXPECTs, which do not
    // leave the function, so the restoring line at the end is reached even after a failure.
    const AudioDriverOps saved = g_audioDriver;
    AudioDriverOps fake{};
    // The offset tells a translated index from a raw one: index 3 arrives as 1003.
    for (int i = 0; i < audio_ENUM_SIZE; ++i)
        fake.enumValues[i] = 1000 + i;
    // Only these three entries are filled in, so the test may call only their wrappers. They
    // report through g_recorded and need no captures.
    fake.Sourcef = [](audio_Object, int32_t p, float) { g_recorded.property = p; };
    fake.Sourcei = [](audio_Object, int32_t p, int32_t v) {
        g_recorded.property = p;
        g_recorded.value = v;
    };
    fake.BufferData = [](audio_Object, int32_t f, const void*, uint32_t, uint32_t) { g_recorded.format = f; };
    g_audioDriver = fake;
    audio_Sourcef(1, audio_GAIN, 0.5f);
    EXPECT_EQ(g_recorded.property, 1000 + audio_GAIN);
    // The value is itself a valid index on purpose; if it were translated too, it would arrive as
    // 1000 + audio_LOOPING.
    audio_Sourcei(1, audio_BUFFER, audio_LOOPING);
    EXPECT_EQ(g_recorded.property, 1000 + audio_BUFFER);
    EXPECT_EQ(g_recorded.value, audio_LOOPING);  // a value passes as it is
    audio_BufferData(1, audio_FORMAT_STEREO8, "", 1, 8000);
    EXPECT_EQ(g_recorded.format, 1000 + audio_FORMAT_STEREO8);
    g_audioDriver = saved;
}

TEST(AudioDriverWrappers, FormatInfo)
{
    struct Case {
        int index;
        bool ok;
        int channels, bytes;
    } cases[] = {{audio_FORMAT_MONO16, true, 1, 2},  {audio_FORMAT_STEREO16, true, 2, 2},
                 {audio_FORMAT_MONO8, true, 1, 1},   {audio_FORMAT_STEREO8, true, 2, 1},
                 {audio_SIZE, false, -1, -1},        {audio_ENUM_SIZE, false, -1, -1}};
    for (const auto& c : cases) {
        // A refused index must leave both outputs alone, hence the -1 expected in the last two
        // cases. Bytes are counted per channel: 16-bit stereo gives 2 and 2, not 4.
        int channels = -1, bytes = -1;
        EXPECT_EQ(audio_GetFormatInfo(c.index, &channels, &bytes), c.ok) << c.index;
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(bytes, c.bytes);
    }
}

}  // namespace

}  // namespace audio_driver_test
