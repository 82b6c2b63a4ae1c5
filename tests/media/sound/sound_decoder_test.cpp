// The decoder registry and the generic decoder: limits, looping, silence
// for missing files, decoding whole files and the table of types.
#include "media/sound/sound_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "media/sound/memory_decoders.h"
#include "sound_test_support.h"

namespace sound_decoder_test {

namespace {

using soundtest::Ramp16;
using soundtest::SoundTest;
using soundtest::Wav;
using soundtest::WavSpec;

// Fixture for loading, decoding and registering by hand. The base class supplies the content
// directory and a sound library without tasks, so sound is decoded only where a test asks for it.
// Error paths are checked through the captured log, with the level raised for the test.
class DecoderTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        SetLogLevel(5);
        StartSound();
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        SetLogLevel(4);
    }
    LogCapture log;
};

TEST_F(DecoderTest, MissingFileWithRunTimeGivesSilence)
{
    // The negative run time counts by its size: -240 gives 240 ms of silence.
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "speech/missing.ogg", 4096, 500, -240);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(SoundDecoder_GetName(d), "Null");
    EXPECT_FLOAT_EQ(d->length, 0.24f);
    EXPECT_EQ(d->format, audio_FORMAT_MONO16);
    EXPECT_EQ(d->frequency, 11025u);
    uint32_t total = 0;
    // 5292 bytes do not fit one 4096-byte buffer, so the silence takes more than one pass; a
    // return of 0 marks the end.
    for (uint32_t n; (n = SoundDecoder_Decode(d)) > 0;) {
        const auto* p = static_cast<const uint8_t*>(d->buffer);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(p[i], 0);
        total += n;
    }
    EXPECT_EQ(total, 2646u * 2);  // 0.24 s x 11025 frames of 2 bytes
    SoundDecoder_Free(d);
    // Without a run time a missing file is an error.
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "missing.wav", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("SoundDecoder_Load(): missing.wav does not exist"));
}

TEST_F(DecoderTest, ExtensionsAreCaseSensitive)
{
    dir.write("loud.WAV", Wav({}, Ramp16(10)));
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "loud.WAV", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("SoundDecoder_Load(): Unsupported file type (WAV)"));
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "noext", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("SoundDecoder_Load(): Unknown file type (noext)"));
}

TEST_F(DecoderTest, StartAndRunTimeLimitTheSound)
{
    WavSpec spec;
    spec.rate = 1000;
    dir.write("ten.wav", Wav(spec, Ramp16(10000)));  // 10 s
    // Start and run time are in milliseconds: at 1000 Hz a start of 1000 is frame 1000, and a run
    // of 2000 puts the end at frame 3000, which is itself not played.
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "ten.wav", 4096, 1000, 2000);
    ASSERT_NE(d, nullptr);
    EXPECT_FLOAT_EQ(d->length, 2.0f);
    EXPECT_EQ(d->startSample, 1000u);
    EXPECT_EQ(d->endSample, 3000u);
    std::vector<int16_t> got;
    // The buffer has room for 2048 frames, so all 2000 can arrive in the same call that sets EOF.
    // The data is therefore taken before the state is tested again.
    while (d->state == SOUNDDECODER_OK) {
        const uint32_t n = SoundDecoder_Decode(d);
        const auto* p = static_cast<const int16_t*>(d->buffer);
        got.insert(got.end(), p, p + n / 2);
    }
    EXPECT_EQ(d->state, SOUNDDECODER_EOF);
    ASSERT_EQ(got.size(), 2000u);
    EXPECT_EQ(got.front(), 1000);
    EXPECT_EQ(got.back(), 2999);
    SoundDecoder_Free(d);
}

TEST_F(DecoderTest, TimeCountsFromTheStart)
{
    WavSpec spec;
    spec.rate = 1000;
    dir.write("t.wav", Wav(spec, Ramp16(4000)));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "t.wav", 2000, 500, 0);  // 1000 frames a buffer
    ASSERT_NE(d, nullptr);
    SoundDecoder_Decode(d);
    EXPECT_FLOAT_EQ(SoundDecoder_GetTime(d), 1.0f);
    SoundDecoder_Seek(d, 2000);
    EXPECT_FLOAT_EQ(SoundDecoder_GetTime(d), 2.0f);
    SoundDecoder_Decode(d);
    const auto* p = static_cast<const int16_t*>(d->buffer);
    EXPECT_EQ(p[0], 2500);  // 2 s after the start at 0.5 s
    SoundDecoder_Free(d);
}

TEST_F(DecoderTest, LoopingRefillsAcrossTheLoopPoint)
{
    dir.write("loop.wav", Wav({}, Ramp16(100)));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "loop.wav", 512, 0, 0);  // 256 frames
    ASSERT_NE(d, nullptr);
    // One buffer holds the 100 frames twice and 56 frames of a third round, so frame 255 has the
    // value 255 - 200 = 55.
    d->looping = 1;
    EXPECT_EQ(SoundDecoder_Decode(d), 512u);
    EXPECT_EQ(d->state, SOUNDDECODER_OK);
    const auto* p = static_cast<const int16_t*>(d->buffer);
    EXPECT_EQ(p[99], 99);
    EXPECT_EQ(p[100], 0);
    EXPECT_EQ(p[255], 55);
    EXPECT_TRUE(log.contains("SoundDecoder_Decode(): looping loop.wav"));
    SoundDecoder_Free(d);
}

TEST_F(DecoderTest, LoopingAnEmptySoundEndsInsteadOfSpinning)
{
    // One byte of data: no whole frame to play, ever.
    dir.write("empty.wav", Wav({}, std::string(1, '\0')));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "empty.wav", 512, 0, 0);
    ASSERT_NE(d, nullptr);
    d->looping = 1;
    // Rewinding yields no data again, so a loop that retried until the buffer was full would not
    // return. Getting nothing has to end the sound even with looping set.
    EXPECT_EQ(SoundDecoder_Decode(d), 0u);
    EXPECT_EQ(d->state, SOUNDDECODER_EOF);
    SoundDecoder_Free(d);
}

TEST_F(DecoderTest, DecodeAllTurnsIntoABufferDecoder)
{
    dir.write("all.wav", Wav({}, Ramp16(3000)));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "all.wav", 1000, 0, 0);
    ASSERT_NE(d, nullptr);
    // The 6000 bytes are six times the load buffer. The same SoundDecoder stays in use and ends up
    // with a buffer of the full size.
    EXPECT_EQ(SoundDecoder_DecodeAll(d), 6000u);
    EXPECT_STREQ(SoundDecoder_GetName(d), "Buffer");
    EXPECT_EQ(d->bufferSize, 6000u);
    EXPECT_EQ(static_cast<const int16_t*>(d->buffer)[2999], 2999);
    // As a buffer decoder it serves the data in place, from a seek point.
    SoundDecoder_Seek(d, 0);
    EXPECT_EQ(SoundDecoder_Decode(d), 6000u);
    d->looping = 1;
    EXPECT_EQ(SoundDecoder_DecodeAll(d), 0u);
    EXPECT_TRUE(log.contains("SoundDecoder_DecodeAll(): called for all.wav with looping"));
    SoundDecoder_Free(d);
}

const char* TestName(void) { return "Test"; }
// Accepts whatever formats it is given, so a failed module setup cannot be the reason for a
// refused registration.
bool TestInit(int, const SoundDecoderFormats*) { return true; }

TEST_F(DecoderTest, RegistryIsLimitedAndRefusesDuplicates)
{
    static SoundDecoderOps ops;  // outlives the test: TearDown ends the types
    ops = bufa_DecoderOps;
    ops.GetName = TestName;
    ops.InitModule = TestInit;
    int builtins = 0;
    // The scan relies on an unused entry ending the table, which is why one entry stays unused
    // even when the registry is full.
    while (g_soundDecoders[builtins].used)
        ++builtins;
    static std::vector<std::string> names;
    names.clear();
    // All names exist before the first is registered: growing the vector later could move the
    // strings and invalidate c_str() pointers already handed over.
    for (int i = 0; i < 40; ++i)
        names.push_back("x" + std::to_string(i));
    int added = 0;
    while (added < 40 && SoundDecoder_Register(names[added].c_str(), &ops))
        ++added;
    EXPECT_EQ(builtins + added, SOUNDDECODER_MAX_ENTRIES - 1);
    EXPECT_TRUE(log.contains("SoundDecoder_Register(): Decoders limit reached"));
    EXPECT_EQ(SoundDecoder_Lookup("x3"), &ops);

    // Unregistering frees an entry for the next type.
    SoundDecoderEntry* entry = &g_soundDecoders[builtins + 2];
    SoundDecoder_Unregister(entry);
    EXPECT_EQ(SoundDecoder_Lookup(names[2].c_str()), nullptr);
    EXPECT_EQ(SoundDecoder_Register("again", &ops), entry);
    SoundDecoder_Unregister(entry);
    SoundDecoder_Unregister(entry);
    EXPECT_TRUE(log.contains("SoundDecoder_Unregister(): Invalid or expired decoder passed"));

    // An entry is free at this point, so the refusal comes from the duplicate name and not from
    // the limit. The message names the refused type through GetName of the ops passed in.
    EXPECT_EQ(SoundDecoder_Register("wav", &ops), nullptr);
    EXPECT_TRUE(log.contains("SoundDecoder_Register(): 'wav' decoder already registered (Test denied)"));
    // Uninit (in TearDown) drops every type that is not built in.
}

}  // namespace

}  // namespace sound_decoder_test
