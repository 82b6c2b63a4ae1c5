// The silent driver's clock in the mixer, on a manual clock: the sources
// advance by the time that passed, the wait ends at the buffer someone needs,
// and a source that starts is not charged for the time before it played.
#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/timing.h"
#include "fakes/manual_clock.h"
#include "media/sound/mixer.h"

namespace mixer_fake_clock_test {

namespace {

int g_playHookCalls;
void CountPlayHook(void) { ++g_playHookCalls; }

struct MixerFakeClock : testing::Test {
    fakes::ManualClock clock{1000};
    // 100 ms of mono 8-bit sound at 22050 Hz: 2205 frames, 84 ticks.
    std::vector<uint8_t> tenth = std::vector<uint8_t>(2205, 128);

    void SetUp() override
    {
        g_playHookCalls = 0;
        mixer_Init(22050, MIX_FORMAT_MONO8, MIX_QUALITY_NONE, MIX_FAKE_DATA);
        mixer_FakeClockEnable(true);
        mixer_SetPlayHook(CountPlayHook);
    }
    void TearDown() override
    {
        mixer_SetPlayHook(nullptr);
        mixer_Uninit();
    }
    // A source with `count` buffers of a tenth of a second queued.
    mixer_Object Queued(int count)
    {
        mixer_Object s = 0;
        mixer_GenSources(1, &s);
        for (int i = 0; i < count; ++i) {
            mixer_Object b = 0;
            mixer_GenBuffers(1, &b);
            mixer_BufferData(b, MIX_FORMAT_MONO8, tenth.data(), uint32_t(tenth.size()), 22050);
            mixer_SourceQueueBuffers(s, 1, &b);
        }
        return s;
    }
    int32_t Get(mixer_Object s, uint32_t property)
    {
        int32_t v = -1;
        mixer_GetSourcei(s, property, &v);
        return v;
    }
    void RunAfterMs(uint32_t ms)
    {
        clock.advanceMs(ms);
        mixer_FakeRunTo(TimeCount_now());
    }
};

TEST_F(MixerFakeClock, WaitsForHalfTheQueueOrEachBufferAndRunsOnTheClock)
{
    EXPECT_EQ(mixer_FakeTicksUntilDue(), -1);  // nothing plays: no wake-up
    mixer_Object s = Queued(4);
    mixer_SourcePlay(s);
    EXPECT_EQ(g_playHookCalls, 1);
    // Half the queue (two buffers, 168 ticks), and a tick for the clock's
    // whole ticks.
    EXPECT_EQ(mixer_FakeTicksUntilDue(), 169);
    // Each buffer wanted (subtitles): the first buffer's end.
    mixer_SetEachBufferWanted(true);
    EXPECT_EQ(g_playHookCalls, 2);  // the driver's task works out its wait anew
    EXPECT_EQ(mixer_FakeTicksUntilDue(), 85);
    RunAfterMs(99);
    EXPECT_EQ(Get(s, MIX_BUFFERS_PROCESSED), 0);
    RunAfterMs(1);
    EXPECT_EQ(Get(s, MIX_BUFFERS_PROCESSED), 1);
    mixer_SetEachBufferWanted(false);
    EXPECT_EQ(g_playHookCalls, 2);
    // Three buffers left: the second of them ends past half the queue.
    EXPECT_EQ(mixer_FakeTicksUntilDue(), 169);
    RunAfterMs(300);
    EXPECT_EQ(Get(s, MIX_BUFFERS_PROCESSED), 4);
    // Played out: due at once, so that the next run stops it; then nothing
    // is due.
    EXPECT_EQ(mixer_FakeTicksUntilDue(), 1);
    RunAfterMs(2);
    EXPECT_EQ(Get(s, MIX_SOURCE_STATE), int32_t(MIX_STOPPED));
    EXPECT_EQ(mixer_FakeTicksUntilDue(), -1);
}

TEST_F(MixerFakeClock, TheQueueEndComesBeforeAPass)
{
    // A sound shorter than a pass (78 ticks) is due at its own end.
    mixer_Object shortOne = Queued(1);
    mixer_SourcePlay(shortOne);
    EXPECT_EQ(mixer_FakeTicksUntilDue(), 85);
    RunAfterMs(50);
    EXPECT_EQ(mixer_FakeTicksUntilDue(), 43);  // 42 ticks left
    RunAfterMs(50);
    EXPECT_EQ(Get(shortOne, MIX_BUFFERS_PROCESSED), 1);
}

TEST_F(MixerFakeClock, ASourceIsNotChargedForTimeBeforeItPlayed)
{
    // Ten seconds with nothing playing move no one.
    RunAfterMs(10000);
    mixer_Object first = Queued(10);  // a second
    mixer_SourcePlay(first);
    RunAfterMs(50);
    EXPECT_EQ(Get(first, MIX_BUFFERS_PROCESSED), 0);
    // Half a second without a run, then a second source starts: the first
    // is brought up to now before the second joins.
    clock.advanceMs(500);
    mixer_Object second = Queued(1);
    mixer_SourcePlay(second);
    EXPECT_EQ(Get(first, MIX_BUFFERS_PROCESSED), 5);
    EXPECT_EQ(Get(second, MIX_BUFFERS_PROCESSED), 0);
    RunAfterMs(99);
    EXPECT_EQ(Get(second, MIX_BUFFERS_PROCESSED), 0);
    RunAfterMs(1);
    EXPECT_EQ(Get(second, MIX_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(Get(first, MIX_BUFFERS_PROCESSED), 6);
}

int g_bufferDoneCalls;

TEST_F(MixerFakeClock, ARunThatStopsAPlayedOutSourceTellsLikeAFinishedBuffer)
{
    // The stream decoder waits for these under the silent driver: the end
    // of a stream must reach it as its last buffer does.
    g_bufferDoneCalls = 0;
    mixer_SetBufferDoneHook([] { ++g_bufferDoneCalls; });
    mixer_Object s = Queued(1);
    mixer_SourcePlay(s);
    RunAfterMs(100);
    EXPECT_EQ(g_bufferDoneCalls, 1);  // the buffer finished
    EXPECT_EQ(Get(s, MIX_SOURCE_STATE), int32_t(MIX_PLAYING));
    RunAfterMs(2);
    EXPECT_EQ(Get(s, MIX_SOURCE_STATE), int32_t(MIX_STOPPED));
    EXPECT_EQ(g_bufferDoneCalls, 2);  // the source stopped
    RunAfterMs(100);
    EXPECT_EQ(g_bufferDoneCalls, 2);  // nothing plays, nothing to tell
    mixer_SetBufferDoneHook(nullptr);
}

TEST_F(MixerFakeClock, OffItLeavesPlayAlone)
{
    mixer_FakeClockEnable(false);
    mixer_Object first = Queued(2);
    mixer_SourcePlay(first);
    clock.advanceMs(500);
    mixer_Object second = Queued(1);
    mixer_SourcePlay(second);
    EXPECT_EQ(Get(first, MIX_BUFFERS_PROCESSED), 0);
}

}  // namespace

}  // namespace mixer_fake_clock_test
