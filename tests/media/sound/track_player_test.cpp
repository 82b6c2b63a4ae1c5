// The speech track player: subtitle pages and timing, splicing clips with
// timestamps, playback through the stream task one pass at a time, seeks,
// nudges and page jumps.
#include "media/sound/track_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/memory.h"
#include "fakes/log_capture.h"
#include "fakes/manual_clock.h"
#include "media/sound/audio_stream.h"
#include "media/sound/sound_kernel_hooks.h"
#include "media/sound/subtitle_pages.h"
#include "sound_test_support.h"

namespace track_player_test {

namespace {

using namespace soundtest;

// Copies the pages into strings and releases each one with HFree, since SplitSubtitlePages hands
// their memory to the caller. Run times are appended without clearing the vector, so one vector
// can gather the times of several calls.
std::vector<std::string> Pages(const char* text, std::vector<int32_t>* times = nullptr)
{
    char* pages[MAX_TRACK_PAGES];
    int32_t runTimes[MAX_TRACK_PAGES];
    const int n = SplitSubtitlePages(text, pages, runTimes);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.emplace_back(pages[i]);
        if (times)
            times->push_back(runTimes[i]);
        HFree(pages[i]);
    }
    return out;
}

// A page cut after a word gets "..." and the next page starts with it, while a page that ends in
// punctuation gets no marks. The marks do not count towards the time: "Hello there my friend" has
// 21 characters, hence 21 x 80 = 1680, and "how are you" has 11, whose 880 is raised to 1000.
TEST(SubtitlePages, ContinuationMarksAndDefaultTiming)
{
    std::vector<int32_t> times;
    EXPECT_EQ(Pages("Hello there my friend\nhow are you", &times),
              (std::vector<std::string>{"Hello there my friend...", "...how are you"}));
    EXPECT_EQ(times, (std::vector<int32_t>{1680, 1000}));  // 21 x 80; at least 1000
    EXPECT_EQ(Pages("Hi,\r\n\r\nthere.\n"), (std::vector<std::string>{"Hi,", "there."}));
    EXPECT_EQ(Pages("word\n"), (std::vector<std::string>{"word..."}));
    times.clear();
    Pages("abcdefghijklmnopqrstuvwxyz1234", &times);
    EXPECT_EQ(times, (std::vector<int32_t>{2400}));
    std::string sixty;
    for (int i = 0; i < 60; ++i)
        sixty += "line.\n";
    // Sixty lines come back as 50 pages; the rest are dropped.
    EXPECT_EQ(Pages(sixty.c_str()).size(), 50u);
}

// The sound flags hook is a plain function without arguments, so the tests pass the value through
// this global.
uint8_t g_soundFlags;
uint8_t ReadSoundFlags(void) { return g_soundFlags; }

// With smooth scrolling and no speech the page time follows the text speed;
// it is computed in ticks and given in milliseconds like every run time.
TEST(SubtitlePages, SmoothScrollTimingIsInMilliseconds)
{
    SoundKernelHooks hooks{};
    hooks.soundFlags = ReadSoundFlags;
    SoundKernelHooks_install(hooks);
    g_optSmoothScroll = 2;
    std::vector<int32_t> times;
    g_soundFlags = 0;
    Pages("abcd", &times);  // 4 x 840 / 16 = 210 ticks
    g_soundFlags = 4;
    Pages("abcdefghijklmnopqrstuvwxyz012345", &times);  // min(1680, (26880 + 13440) / 32) = 1260 ticks
    // A second has 840 ticks, so 210 ticks are 250 ms and 1260 ticks are 1500 ms. The 1000 ms
    // minimum of the default timing does not apply here.
    EXPECT_EQ(times, (std::vector<int32_t>{250, 1500}));
    // The option, the flags and the hooks are globals that outlive the test, and the default
    // timing checked above depends on them.
    g_optSmoothScroll = 0;
    g_soundFlags = 0;
    SoundKernelHooks_install(SoundKernelHooks{});
}

TEST(SubtitlePages, PageTimeByTextSpeed)
{
    SoundKernelHooks hooks{};
    hooks.soundFlags = ReadSoundFlags;
    SoundKernelHooks_install(hooks);
    // The time is asked for with true and the pause with false. For flags 1 the whole is 40320 /
    // 12 = 3360, shown as 1680 of scrolling and 1680 of pause. For flags 4 it is 40320 / 32 =
    // 1260, below 1680, so the scrolling shortens and no pause is left.
    struct Case {
        uint8_t flags;
        uint32_t length;
        uint32_t time, pause;
    } cases[] = {
        {0, 32, 1680, 0},               // k = 0: length x 840 / 16, no pause
        {1, 32, 1680, (26880 + 13440) / 12 - 1680},
        {4, 32, (26880 + 13440) / 32, 0},  // the faster time wins
        {0x0C, 32, (26880 + 13440) / 32, 0},  // only the low three bits count
    };
    for (const auto& c : cases) {
        g_soundFlags = c.flags;
        EXPECT_EQ(SubtitlePageTime(c.length, true), c.time) << int(c.flags);
        EXPECT_EQ(SubtitlePageTime(c.length, false), c.pause) << int(c.flags);
    }
    SoundKernelHooks_install(SoundKernelHooks{});
}

// Zeros and entries that are not numbers are skipped, line ends and repeated commas are passed
// over, but a list that starts with a comma gives nothing.
TEST(SubtitlePages, TimestampLists)
{
    struct Case {
        const char* text;
        std::vector<uint32_t> want;
    } cases[] = {
        {"1500,2200", {1500, 2200}},
        {"1500\r\n,,2200;900", {1500, 2200}},
        {",1500", {}},
        {"0,abc,300", {300}},
        {"12345678901234567890123456789012,40", {40}},  // 32 characters: no number
        {"", {}},
    };
    for (const auto& c : cases) {
        uint32_t out[49];
        const int n = ParseTimestamps(c.text, out, 49);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.want) << c.text;
    }
    std::string many;
    for (int i = 1; i <= 60; ++i)
        many += std::to_string(i) + ",";
    uint32_t out[49];
    // The count stops at the capacity passed in. 49 cuts divide a clip into 50 pieces, as many as
    // the page limit above.
    EXPECT_EQ(ParseTimestamps(many.c_str(), out, 49), 49);
}

std::vector<int> g_pageCalls;
void PageCallback(int arg) { g_pageCalls.push_back(arg); }

// Plays tracks without a running stream task: the test moves the clock and the passes itself, so
// positions and page turns are exact and repeatable.
class TrackTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        SetLogLevel(5);
        StartSound();
        g_pageCalls.clear();
    }
    void TearDown() override
    {
        // The track holds decoders, so it is discarded while the sound system is still up.
        DiscardTrack();
        SoundTest::TearDown();
        SetLogLevel(4);
    }
    // A clip of `seconds` at 8000 Hz, mono 16-bit.
    void Clip(const char* name, double seconds)
    {
        WavSpec spec;
        dir.write(name, Wav(spec, Ramp16(static_cast<uint32_t>(seconds * 8000))));
    }
    std::vector<float> ChunkLengths()
    {
        std::vector<float> out;
        for (TrackChunk* c = GetFirstTrackChunk(); c; c = c->next)
            out.push_back(c->decoder->length);
        return out;
    }
    // Mixes first, which uses up queued sound, then runs one decoder pass that can refill what was
    // used.
    void Round()
    {
        Mix(2048);
        StreamDecoder_runPass();
    }

    fakes::ManualClock clock;
    LogCapture log;
};

// Timestamps are the lengths of the pages, not positions in the clip: 1500 and 2200 take 3.7 s of
// the 5 s, and the last page gets the remaining 1.3 s.
TEST_F(TrackTest, TimestampsCutTheClipIntoPageChunks)
{
    Clip("voice.wav", 5.0);
    SpliceTrack("voice.wav", "One.\nTwo.\nThree.", "1500,2200", PageCallback);
    std::vector<float> lengths = ChunkLengths();
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_FLOAT_EQ(lengths[0], 1.5f);
    EXPECT_FLOAT_EQ(lengths[1], 2.2f);
    EXPECT_NEAR(lengths[2], 1.3f, 1e-4);
    TrackChunk* c = GetFirstTrackChunk();
    EXPECT_STREQ(GetChunkSubtitle(c), "One.");
    EXPECT_FLOAT_EQ(c->next->start, 1.5f);
    EXPECT_STREQ(GetChunkSubtitle(FindNextPageChunk(c)), "Two.");
    EXPECT_STREQ(GetChunkSubtitle(c->next->next), "Three.");
    EXPECT_EQ(FindTrackFirstChunkIndex(0), 0);
    EXPECT_EQ(FindTrackFirstChunkIndex(1), 3);  // none: the chunk count
    EXPECT_EQ(FindSubtitleChunkIndex(c->next->text), 1);
    // The lookup compares pointers, not text, and for an unknown one gives the index of the last
    // of the three chunks.
    EXPECT_EQ(FindSubtitleChunkIndex("not a chunk's pointer"), 2);
}

TEST_F(TrackTest, TimestampMismatches)
{
    Clip("voice.wav", 5.0);
    SpliceTrack("voice.wav", "One.\nTwo.\nThree.", "1000", PageCallback);
    EXPECT_TRUE(log.contains("SpliceTrack(): number of timestamps doesn't match number of pages!"));
    EXPECT_EQ(ChunkLengths().size(), 2u);  // the third page is not shown
    // Without this the next splice would add to the existing track instead of starting a new one.
    DiscardTrack();
    // Timestamps beyond the number of pages still cut the clip: 1 s, 1 s and the remaining 3 s
    // make three chunks for one page.
    SpliceTrack("voice.wav", "Only one.", "1000,1000", PageCallback);
    std::vector<float> lengths = ChunkLengths();
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_NEAR(lengths[2], 3.0f, 1e-4);  // the last runs to the clip's end
}

TEST_F(TrackTest, PlaybackTurnsPagesAsTheAudioPlays)
{
    Clip("voice.wav", 3.0);
    SpliceTrack("voice.wav", "One.\nTwo.\nThree.", "1000,1000", PageCallback);
    BeginTrackPlayback();
    EXPECT_EQ(g_trackLength, 3u * ONE_SECOND);
    EXPECT_STREQ(GetCurrentSubtitle(), "One.");
    EXPECT_EQ(GetPlayingTrackNumber(), 1);
    std::vector<std::string> seen{"One."};
    // The round limit keeps a stream that never ends from hanging the test.
    for (int i = 0; i < 200 && IsSourceStreaming(SPEECH_SOURCE); ++i) {
        Round();
        const char* now = GetCurrentSubtitle();
        if (now && seen.back() != now)
            seen.emplace_back(now);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"One.", "Two.", "Three."}));
    // One call for each page, the first included.
    EXPECT_EQ(g_pageCalls, (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(IsSourceStreaming(SPEECH_SOURCE));
    EXPECT_EQ(GetCurrentSubtitle(), nullptr);  // played out
    // The second page starts after 1000 ms, which at 8000 Hz is sample 8000.
    EXPECT_TRUE(log.contains("Switching to stream voice.wav at pos 8000"));
}

TEST_F(TrackTest, ProgressNudgesAndJumps)
{
    Clip("voice.wav", 4.0);
    SpliceTrack("voice.wav", "One.\nTwo.", "2000", PageCallback);
    BeginTrackPlayback();
    clock.advanceMs(2000);
    EXPECT_EQ(GetTrackProgress(100), 50u);

    // Near the start a backward nudge seeks to 0 and restarts the stream.
    SeekTrack(168);
    // Stopped by hand so that the check below shows the nudge itself starting the stream again.
    StopStream(SPEECH_SOURCE);
    NudgeTrackBackward();
    EXPECT_TRUE(IsSourceStreaming(SPEECH_SOURCE));
    // The playing position is the current time minus the source's start time; the manual clock
    // stands still, so it is exactly 0.
    EXPECT_EQ(TimeCount_now() - g_audioSources[SPEECH_SOURCE].startTime, 0u);
    EXPECT_STREQ(GetCurrentSubtitle(), "One.");

    JumpTrackToNextPage();
    EXPECT_STREQ(GetCurrentSubtitle(), "Two.");
    EXPECT_EQ(TimeCount_now() - g_audioSources[SPEECH_SOURCE].startTime, 2u * ONE_SECOND);
    JumpTrackToPreviousPage();
    EXPECT_STREQ(GetCurrentSubtitle(), "One.");
    JumpTrackToNextPage();
    JumpTrackToNextPage();  // past the last page: the speech ends
    EXPECT_FALSE(IsSourceStreaming(SPEECH_SOURCE));
    EXPECT_EQ(GetCurrentSubtitle(), nullptr);
}

// Text joins the open page until a line break starts a new one, so one page can span several
// chunks: the first covers a.wav, b.wav and the silence.
TEST_F(TrackTest, MultiTrackAndAppendedSubtitles)
{
    Clip("a.wav", 2.0);
    Clip("b.wav", 1.0);
    SpliceTrack("a.wav", "First.", nullptr, PageCallback);
    const char* clips[] = {"b.wav", "missing.wav", nullptr};
    SpliceMultiTrack(clips, " And more.");
    std::vector<float> lengths = ChunkLengths();
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_FLOAT_EQ(lengths[2], 0.24f);  // a missing clip is a short silence
    EXPECT_STREQ(GetChunkSubtitle(GetFirstTrackChunk()), "First. And more.");
    // The next phrase continues that page.
    SpliceTrack("b.wav", "Still.\nNext page.", nullptr, PageCallback);
    TrackChunk* c = GetFirstTrackChunk();
    EXPECT_STREQ(GetChunkSubtitle(c), "First. And more.Still.");
    // Appending subtitles to the current clip loads its next piece with the
    // new page's run time.
    SpliceTrack(nullptr, " More.\nAnother page here", nullptr, PageCallback);
    int pagesSeen = 0;
    // Counts pages rather than chunks, as only the chunk that opens a page has pageStart set.
    for (TrackChunk* p = GetFirstTrackChunk(); p; p = p->next)
        pagesSeen += p->pageStart;
    EXPECT_EQ(pagesSeen, 3);
    TrackChunk* last = GetFirstTrackChunk();
    while (last->next)
        last = last->next;
    EXPECT_STREQ(GetChunkSubtitle(last), "Another page here");
    SpliceMultiTrack(nullptr, nullptr);
    EXPECT_TRUE(log.contains("SpliceMultiTrack(): no track text"));
}

// Shows which calls need a track and what the queries answer without one. A clip that exists but
// cannot be decoded adds no chunk, unlike a missing one.
TEST_F(TrackTest, SplicingWithoutATrack)
{
    SpliceTrack(nullptr, "text", nullptr, nullptr);
    EXPECT_TRUE(log.contains("SpliceTrack(): Tried to append a subtitle, but no current track"));
    const char* clips[] = {"a.wav", nullptr};
    SpliceMultiTrack(clips, "x");
    EXPECT_TRUE(log.contains("SpliceMultiTrack(): Cannot be called before SpliceTrack()"));
    dir.write("bad.wav", "garbage");
    SpliceTrack("bad.wav", "Hello.", nullptr, nullptr);
    EXPECT_TRUE(log.contains("SpliceTrack(): couldn't load bad.wav"));
    EXPECT_EQ(GetFirstTrackChunk(), nullptr);
    EXPECT_EQ(FindSubtitleChunkIndex(nullptr), -1);
    EXPECT_EQ(FindTrackFirstChunkIndex(0), 0);
    EXPECT_EQ(GetTrackProgress(100), 0u);
    // A missing clip still shows its subtitle for the page's run time.
    SpliceTrack("missing.wav", "Hello.", nullptr, nullptr);
    ASSERT_NE(GetFirstTrackChunk(), nullptr);
    EXPECT_STREQ(SoundDecoder_GetName(GetFirstTrackChunk()->decoder), "Null");
    // "Hello." has 6 characters, 6 x 80 = 480 ms, raised to the minimum of 1000 ms.
    EXPECT_FLOAT_EQ(GetFirstTrackChunk()->decoder->length, 1.0f);
}

}  // namespace

}  // namespace track_player_test
