// The mixer's sources and buffers: handles, queues, states and refusals.
#include "media/sound/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "fakes/log_capture.h"
#include "media/sound/mixer_records.h"

namespace mixer_test {

namespace {

// Drives sources and buffers through their handles and watches states, errors and log messages,
// not sound. A buffer goes from filled to queued, playing and processed, and returns to filled
// when it is unqueued or cut off by a stop. The fixture opens a mono 16-bit mixer with one source,
// and the tests queue buffers, play, and mix a chosen number of samples to move the queue to an
// exact point. The records behind the handles are read directly where the public calls do not show
// enough.
struct MixerTest : testing::Test {
    void SetUp() override
    {
        SetLogLevel(5);
        mixer_Init(44100, MIX_FORMAT_MONO16, MIX_QUALITY_NONE, 0);
        mixer_GenSources(1, &src);
    }
    void TearDown() override
    {
        mixer_Uninit();
        SetLogLevel(4);
    }

    // The data has the output's rate and format, so one mixed sample uses up one frame. With the
    // default 4 frames, mixing 6 samples finishes one buffer and half of the next.
    std::vector<mixer_Object> Buffers(int n, uint32_t frames = 4)
    {
        std::vector<mixer_Object> out(n);
        mixer_GenBuffers(n, out.data());
        std::vector<int16_t> data(frames, 1000);
        for (mixer_Object b : out)
            mixer_BufferData(b, MIX_FORMAT_MONO16, data.data(), frames * 2, 44100);
        return out;
    }
    int32_t Geti(mixer_Object s, uint32_t prop)
    {
        // Starts at a value that no count or state expected here uses, so a refused read cannot
        // pass for a real zero.
        int32_t v = -1;
        mixer_GetSourcei(s, prop, &v);
        return v;
    }
    // Uses the record without a null check, so the handle must belong to a live buffer.
    uint32_t BufState(mixer_Object b) { return mixer_FindBuffer(b)->state; }
    void Mix(int samples)
    {
        std::vector<int16_t> out(samples);
        mixer_MixChannels(nullptr, reinterpret_cast<uint8_t*>(out.data()), samples * 2);
    }

    mixer_Object src = 0;
    LogCapture log;
};

// Follows a queue of 12 frames to its end, taking one finished buffer out on the way.
TEST_F(MixerTest, QueuePlaysOutAndUnqueues)
{
    auto bufs = Buffers(3);
    mixer_SourceQueueBuffers(src, 3, bufs.data());
    EXPECT_EQ(Geti(src, MIX_BUFFERS_QUEUED), 3);
    EXPECT_EQ(Geti(src, MIX_BUFFER), static_cast<int32_t>(bufs[0]));
    mixer_SourcePlay(src);
    Mix(6);  // buffer 0 done, buffer 1 half
    EXPECT_EQ(BufState(bufs[0]), MIX_BUF_PROCESSED);
    EXPECT_EQ(BufState(bufs[1]), MIX_BUF_PLAYING);
    EXPECT_EQ(BufState(bufs[2]), MIX_BUF_QUEUED);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_PROCESSED), 1);

    // The playing buffer cannot be taken.
    mixer_Object out[2] = {};
    // The first of the two could be taken, but the request is refused as a whole: the next call
    // still gets buffer 0.
    mixer_SourceUnqueueBuffers(src, 2, out);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_OPERATION);
    EXPECT_TRUE(log.contains("mixer_SourceUnqueueBuffers(): active buffer attempted"));
    mixer_SourceUnqueueBuffers(src, 1, out);
    EXPECT_EQ(mixer_GetError(), MIX_NO_ERROR);
    EXPECT_EQ(out[0], bufs[0]);
    EXPECT_EQ(BufState(bufs[0]), MIX_BUF_FILLED);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_PROCESSED), 0);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_QUEUED), 2);

    // Six frames are left, two in buffer 1 and four in buffer 2, so 20 samples run past the end
    // and stop the source. Stopping this way leaves both buffers queued as processed.
    Mix(20);
    EXPECT_EQ(Geti(src, MIX_SOURCE_STATE), static_cast<int32_t>(MIX_STOPPED));
    EXPECT_EQ(Geti(src, MIX_BUFFERS_PROCESSED), 2);

    // More than are queued: refused without a message.
    const size_t lines = log.text().size();
    // Only two buffers are still queued. The log's length is compared because this refusal must
    // stay quiet, unlike the one for an active buffer.
    mixer_Object many[3];
    mixer_SourceUnqueueBuffers(src, 3, many);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_OPERATION);
    EXPECT_EQ(log.text().size(), lines);
}

// The stream decoder sleeps until the mixer says a buffer has finished.
std::atomic<int> g_bufferDoneCalls{0};

TEST_F(MixerTest, BufferDoneHookRunsOnlyAfterAMixThatFinishedABuffer)
{
    // The hook is a plain function without captures, so its counter lives outside the test and has
    // to be cleared here.
    g_bufferDoneCalls = 0;
    mixer_SetBufferDoneHook([] { ++g_bufferDoneCalls; });
    auto bufs = Buffers(2);
    mixer_SourceQueueBuffers(src, 2, bufs.data());
    mixer_SourcePlay(src);
    Mix(2);  // half of buffer 0
    EXPECT_EQ(g_bufferDoneCalls.load(), 0);
    Mix(6);  // the rest of buffer 0 and all of buffer 1: one call
    EXPECT_EQ(g_bufferDoneCalls.load(), 1);
    Mix(4);  // nothing plays
    EXPECT_EQ(g_bufferDoneCalls.load(), 1);
    mixer_SetBufferDoneHook(nullptr);
}

TEST_F(MixerTest, PlayingAPlayedOutQueueStartsFromTheHead)
{
    auto bufs = Buffers(2);
    mixer_SourceQueueBuffers(src, 2, bufs.data());
    mixer_SourcePlay(src);
    Mix(10);
    ASSERT_EQ(Geti(src, MIX_SOURCE_STATE), static_cast<int32_t>(MIX_STOPPED));
    // Playing again rewinds the whole queue: the processed count falls to 0 and the buffers read
    // queued. The head reads playing only once a mix has reached it.
    mixer_SourcePlay(src);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_PROCESSED), 0);
    EXPECT_EQ(BufState(bufs[0]), MIX_BUF_QUEUED);
    Mix(2);
    EXPECT_EQ(BufState(bufs[0]), MIX_BUF_PLAYING);
}

// After 6 samples buffer 0 is finished, buffer 1 is half played and buffer 2 untouched. Stop drops
// the last two from the queue, but the finished one stays until it is unqueued.
TEST_F(MixerTest, StopReturnsUnplayedBuffersAndKeepsFinishedOnes)
{
    auto bufs = Buffers(3);
    mixer_SourceQueueBuffers(src, 3, bufs.data());
    mixer_SourcePlay(src);
    Mix(6);
    mixer_SourceStop(src);
    EXPECT_EQ(Geti(src, MIX_SOURCE_STATE), static_cast<int32_t>(MIX_STOPPED));
    EXPECT_EQ(BufState(bufs[0]), MIX_BUF_PROCESSED);
    EXPECT_EQ(BufState(bufs[1]), MIX_BUF_FILLED);
    EXPECT_EQ(BufState(bufs[2]), MIX_BUF_FILLED);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_QUEUED), 1);
    mixer_Object out = 0;
    mixer_SourceUnqueueBuffers(src, 1, &out);
    EXPECT_EQ(out, bufs[0]);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_QUEUED), 0);
    // The cut-off buffers can be queued again.
    mixer_SourceQueueBuffers(src, 2, &bufs[1]);
    EXPECT_EQ(mixer_GetError(), MIX_NO_ERROR);
}

TEST_F(MixerTest, DeletingAQueuedBufferDeletesNone)
{
    auto bufs = Buffers(2);
    // The queued buffer is the second in the list, so deleting one by one without looking at the
    // whole list first would already have lost the free one.
    mixer_SourceQueueBuffers(src, 1, &bufs[1]);
    mixer_DeleteBuffers(2, bufs.data());
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_OPERATION);
    EXPECT_TRUE(log.contains("mixer_DeleteBuffers(): attempted on queued/active buffer"));
    EXPECT_TRUE(mixer_IsBuffer(bufs[0]));
    EXPECT_TRUE(mixer_IsBuffer(bufs[1]));
}

TEST_F(MixerTest, NinthSourceReadsPlayingButStaysSilent)
{
    std::vector<mixer_Object> sources(8);
    mixer_GenSources(8, sources.data());
    // The fixture's source goes last, so the eight others have taken the slots by the time it
    // plays.
    sources.push_back(src);
    for (mixer_Object s : sources) {
        auto b = Buffers(1, 100);
        mixer_SourceQueueBuffers(s, 1, b.data());
        mixer_SourcePlay(s);
    }
    EXPECT_TRUE(log.contains("mixer_SourceActivate(): no more slots available (max=8)"));
    EXPECT_EQ(Geti(src, MIX_SOURCE_STATE), static_cast<int32_t>(MIX_PLAYING));
    // The buffers hold 100 frames, so 10 samples finish none of them and no slot comes free
    // through a played-out source.
    Mix(10);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_PROCESSED), 0);
    EXPECT_EQ(mixer_FindSource(src)->position, 0u);
}

TEST_F(MixerTest, BufferPropertyReplacesTheQueue)
{
    auto bufs = Buffers(3);
    mixer_SourceQueueBuffers(src, 2, bufs.data());
    // Setting the buffer property drops the two queued buffers, which become filled again, and
    // leaves the new one as the whole queue.
    mixer_Sourcei(src, MIX_BUFFER, static_cast<int32_t>(bufs[2]));
    EXPECT_EQ(Geti(src, MIX_BUFFERS_QUEUED), 1);
    EXPECT_EQ(BufState(bufs[0]), MIX_BUF_FILLED);
    EXPECT_EQ(BufState(bufs[2]), MIX_BUF_FILLED);  // until it plays
    mixer_SourcePlay(src);
    Mix(2);
    EXPECT_EQ(BufState(bufs[2]), MIX_BUF_PLAYING);
    // Zero empties the queue, here even while the source is playing.
    mixer_Sourcei(src, MIX_BUFFER, 0);
    EXPECT_EQ(Geti(src, MIX_BUFFERS_QUEUED), 0);
}

// Positions are in bytes, so 3 samples give 6. The 5 samples mixed during the pause add nothing,
// and one more after playing resumes gives 8.
TEST_F(MixerTest, PauseKeepsTheSlotAndPosition)
{
    auto bufs = Buffers(1, 10);
    mixer_SourceQueueBuffers(src, 1, bufs.data());
    mixer_SourcePlay(src);
    Mix(3);
    mixer_SourcePause(src);
    Mix(5);
    EXPECT_EQ(mixer_FindSource(src)->position, 6u);
    mixer_SourcePlay(src);
    Mix(1);
    EXPECT_EQ(mixer_FindSource(src)->position, 8u);
}

// The stored gain is 0.5 * 0.75 = 0.375, and reading it back undoes the scaling, so callers get
// the value they set.
TEST_F(MixerTest, GainIsStoredScaled)
{
    mixer_Sourcef(src, MIX_GAIN, 0.5f);
    EXPECT_FLOAT_EQ(mixer_FindSource(src)->gain, 0.375f);
    float g = 0;
    mixer_GetSourcef(src, MIX_GAIN, &g);
    EXPECT_FLOAT_EQ(g, 0.5f);
}

// Handles are table ids: stale, foreign or made-up values are refused
// without being dereferenced.
TEST_F(MixerTest, StaleAndForeignHandlesAreRefused)
{
    mixer_Object gone = 0;
    mixer_GenSources(1, &gone);
    // Deleting zeroes the caller's handle, so a copy is kept to stand for a holder that was not
    // told.
    mixer_Object copy = gone;
    mixer_DeleteSources(1, &gone);
    EXPECT_EQ(gone, 0u);
    mixer_Object again = 0;
    mixer_GenSources(1, &again);  // reuses the slot with a new generation
    EXPECT_NE(again, copy);
    EXPECT_FALSE(mixer_IsSource(copy));

    auto bufs = Buffers(1);
    // Each call gets the stale source handle and a live buffer handle and uses what it needs. The
    // lambdas capture nothing, which is what lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*call)(mixer_Object s, mixer_Object b);
        uint32_t error;
        const char* message;
    } cases[] = {
        {"play stale", [](mixer_Object s, mixer_Object) { mixer_SourcePlay(s); }, MIX_INVALID_NAME,
         "mixer_SourcePlay(): not a source"},
        {"play null", [](mixer_Object, mixer_Object) { mixer_SourcePlay(0); }, MIX_INVALID_NAME,
         "mixer_SourcePlay() called with null source"},
        {"buffer as source", [](mixer_Object, mixer_Object b) { mixer_SourceStop(b); }, MIX_INVALID_NAME,
         "mixer_SourceStop(): not a source"},
        {"made-up", [](mixer_Object, mixer_Object) { mixer_SourcePause(0xDEADBEEF); }, MIX_INVALID_NAME,
         "mixer_SourcePause(): not a source"},
        {"source as buffer", [](mixer_Object s, mixer_Object) { mixer_Sourcei(s, MIX_BUFFER, 0x00010001); },
         MIX_INVALID_NAME, "not a source"},
        {"bad property", [](mixer_Object, mixer_Object) {}, MIX_NO_ERROR, nullptr},
    };
    // Reading the error also clears it: the last row calls nothing and expects no error, although
    // the row before it left one.
    for (const auto& c : cases) {
        c.call(copy, bufs[0]);
        EXPECT_EQ(mixer_GetError(), c.error) << c.name;
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.name;
        }
    }
    // The source is valid from here on, so the unknown property and the null result pointer are
    // what get refused.
    mixer_Sourcei(src, 0x9999, 1);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_ENUM);
    int32_t v;
    mixer_GetSourcei(src, MIX_GAIN, nullptr);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_VALUE);
    mixer_GetSourcei(src, 0x9999, &v);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_ENUM);
    intptr_t bv;
    // A source's handle is no buffer's name either, so the buffer query refuses it in turn.
    mixer_GetBufferi(copy, MIX_SIZE, &bv);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_NAME);
}

// Music still held when the audio driver stopped outlives the mixer: its
// buffers and sources went with the mixer, and deleting them afterwards
// only clears the handles.
TEST_F(MixerTest, ObjectsDeletedAfterTheMixerClosedAreOnlyForgotten)
{
    // The mixer is closed in mid-test and then opened again, so that TearDown has an open mixer to
    // close.
    auto bufs = Buffers(2);
    mixer_Object source = src;
    mixer_Uninit();
    mixer_DeleteBuffers(2, bufs.data());
    mixer_DeleteSources(1, &source);
    EXPECT_EQ(bufs[0], 0u);
    EXPECT_EQ(bufs[1], 0u);
    EXPECT_EQ(source, 0u);
    // A mixer opened again starts with none of them.
    ASSERT_TRUE(mixer_Init(44100, MIX_FORMAT_MONO16, MIX_QUALITY_NONE, 0));
    mixer_Object fresh = 0;
    mixer_GenBuffers(1, &fresh);
    EXPECT_NE(mixer_FindBuffer(fresh), nullptr);
}

// Covers both sides of the rule: a queued buffer takes no new data, and a buffer without data
// cannot be queued.
TEST_F(MixerTest, DataCannotChangeWhileQueued)
{
    auto bufs = Buffers(1);
    mixer_SourceQueueBuffers(src, 1, bufs.data());
    int16_t d[2] = {};
    mixer_BufferData(bufs[0], MIX_FORMAT_MONO16, d, 4, 44100);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_OPERATION);
    EXPECT_TRUE(log.contains("mixer_BufferData() attempted on in-use buffer"));
    mixer_Object fresh = 0;
    mixer_GenBuffers(1, &fresh);
    mixer_SourceQueueBuffers(src, 1, &fresh);  // no data yet
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_OPERATION);
    EXPECT_TRUE(log.contains("mixer_SourceQueueBuffers: invalid buffer attempted"));
}

}  // namespace

}  // namespace mixer_test
