// The mixer's signal path: conversion, the resamplers against golden values,
// the fraction-wrap stepping and the mixing of sources into output.
#include "media/sound/mixer_signal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/sound/mixer.h"
#include "media/sound/mixer_records.h"

namespace mixer_signal_test {

namespace {

// Feeds known samples into the mixer and compares what comes out at each stage. Conversion results
// are read back from the stored buffer record, the readers run on hand-built source and buffer
// records, and whole mixes go through the generate, queue, play and mix calls into a plain output
// array. The mixer is one global state, so the tests that use handles open it with the format they
// need and close it at the end. Positions and steps count bytes, while the fraction counts
// 65536ths of a frame.
struct MixerScope {
    MixerScope(uint32_t freq, uint32_t format, uint32_t quality, uint32_t flags = 0)
    {
        mixer_Init(freq, format, quality, flags);
    }
    ~MixerScope() { mixer_Uninit(); }
};

// Returns a copy of the bytes the mixer stored after conversion, which may differ in number from
// the bytes handed in. An unknown handle or a buffer without kept data gives an empty vector,
// which the fake-data test relies on.
std::vector<uint8_t> Converted(mixer_Object buf)
{
    MixerBuffer* b = mixer_FindBuffer(buf);
    if (!b || !b->data)
        return {};
    return std::vector<uint8_t>(b->data, b->data + b->size);
}

// Copies the values in the machine's own byte order, so 16-bit expectations can be compared byte
// for byte with stored data.
std::vector<uint8_t> Bytes16(std::initializer_list<int16_t> v)
{
    std::vector<uint8_t> out(v.size() * 2);
    std::memcpy(out.data(), std::data(v), out.size());
    return out;
}

struct ConversionCase {
    const char* name;
    uint32_t outFormat;
    uint32_t inFormat;
    std::vector<uint8_t> input;
    std::vector<uint8_t> expected;
};

// The expected bytes are in the stored form, where 8-bit samples are signed. Two rows pin the
// rounding: (-3 + -4) / 2 gives -3, not -4, and -300 / 256 gives -1, stored as 0xFF, where an
// arithmetic shift would give -2.
TEST(MixerConversion, GoldenTable)
{
    const std::vector<ConversionCase> cases = {
        // 16-bit mono into 16-bit stereo output stays mono, copied.
        {"m16->s16", MIX_FORMAT_STEREO16, MIX_FORMAT_MONO16, Bytes16({100, -200}), Bytes16({100, -200})},
        // Unsigned 8-bit to signed 8-bit.
        {"m8->m8", MIX_FORMAT_MONO8, MIX_FORMAT_MONO8, {0, 128, 255}, {0x80, 0x00, 0x7F}},
        // 8-bit widened to 16 by shifting 8.
        {"m8->m16", MIX_FORMAT_MONO16, MIX_FORMAT_MONO8, {0, 128, 255}, Bytes16({-32768, 0, 32512})},
        // Stereo into mono output: the average, truncated toward zero.
        {"s16->m16", MIX_FORMAT_MONO16, MIX_FORMAT_STEREO16, Bytes16({3, 4, -3, -4}), Bytes16({3, -3})},
        // 16-bit narrowed to 8 by dividing by 256, truncating toward zero.
        {"m16->m8", MIX_FORMAT_MONO8, MIX_FORMAT_MONO16, Bytes16({-300, 300, 32767}), {0xFF, 0x01, 0x7F}},
        // Stereo 8-bit into stereo 16-bit.
        {"s8->s16", MIX_FORMAT_STEREO16, MIX_FORMAT_STEREO8, {129, 127}, Bytes16({256, -256})},
        // A trailing partial frame is dropped.
        {"partial", MIX_FORMAT_STEREO16, MIX_FORMAT_STEREO16, {1, 0, 2, 0, 3}, {1, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output format is fixed when the mixer opens, so each row needs a mixer of its own;
        // the scope closes it before the next row starts.
        MixerScope mixer(44100, c.outFormat, MIX_QUALITY_NONE);
        mixer_Object buf = 0;
        mixer_GenBuffers(1, &buf);
        mixer_BufferData(buf, c.inFormat, c.input.data(), static_cast<uint32_t>(c.input.size()), 44100);
        EXPECT_EQ(mixer_GetError(), MIX_NO_ERROR);
        EXPECT_EQ(Converted(buf), c.expected);
        // The reported size is not the stored size: the partial row hands in 5 bytes and keeps 4,
        // and the m8->m16 row hands in 3 and keeps 6, yet 5 and 3 are reported.
        intptr_t size = 0;
        mixer_GetBufferi(buf, MIX_SIZE, &size);
        EXPECT_EQ(size, static_cast<intptr_t>(c.input.size()));  // the caller's size
        mixer_DeleteBuffers(1, &buf);
    }
}

// The step is the rate ratio split into whole frames, in bytes, and a truncated 16-bit fraction.
// For 96000 into 44100 the ratio is 2.17687: two mono frames of 2 bytes make step 4, and 0.17687 *
// 65536 gives 11591. Cubic quality takes effect only below the output rate; an equal rate reads
// frames straight through, and the higher rates here fall back to the plain reader.
TEST(MixerConversion, StepAndReaderByRate)
{
    MixerScope mixer(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_CUBIC);
    struct Case {
        uint32_t rate;
        uint32_t format;
        uint32_t step, fraction;
        MixerReader reader;
    };
    const Case cases[] = {
        {22050, MIX_FORMAT_MONO16, 0, 32768, mixer_ResampleCubic},
        {44100, MIX_FORMAT_STEREO16, 4, 0, mixer_ReadNextSample},
        {48000, MIX_FORMAT_STEREO16, 4, 5795, mixer_ResampleNone},
        {96000, MIX_FORMAT_MONO16, 4, 11591, mixer_ResampleNone},
    };
    int16_t data[8] = {};
    for (const auto& c : cases) {
        mixer_Object buf = 0;
        mixer_GenBuffers(1, &buf);
        mixer_BufferData(buf, c.format, data, sizeof data, c.rate);
        MixerBuffer* b = mixer_FindBuffer(buf);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->step, c.step) << c.rate;
        EXPECT_EQ(b->stepFraction, c.fraction) << c.rate;
        EXPECT_EQ(b->reader, c.reader) << c.rate;
        mixer_DeleteBuffers(1, &buf);
    }
}

// Each call has one bad argument and the rest valid, so the error can come from that argument
// alone: a zero rate, an unknown format, null data with a nonzero size, then a null handle.
TEST(MixerConversion, RefusesBadFormatsAndRates)
{
    MixerScope mixer(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_NONE);
    mixer_Object buf = 0;
    mixer_GenBuffers(1, &buf);
    int16_t data[4] = {};
    mixer_BufferData(buf, MIX_FORMAT_MONO16, data, sizeof data, 0);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_VALUE);
    mixer_BufferData(buf, 0x170003, data, sizeof data, 22050);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_VALUE);
    mixer_BufferData(buf, MIX_FORMAT_MONO16, nullptr, 4, 22050);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_VALUE);
    mixer_BufferData(0, MIX_FORMAT_MONO16, data, 4, 22050);
    EXPECT_EQ(mixer_GetError(), MIX_INVALID_NAME);
    mixer_DeleteBuffers(1, &buf);
}

// A hand-made source over three buffers (previous, current, next) of mono
// 16-bit data at half the output rate.
struct ReaderFixture : testing::Test {
    void SetUp() override { mixer_Init(44100, MIX_FORMAT_MONO16, MIX_QUALITY_NONE, 0); }
    void TearDown() override { mixer_Uninit(); }

    // The record borrows the vector's storage, so the vector must outlive it and must not grow
    // meanwhile. Step 0 with fraction 32768 moves half a frame per read.
    static MixerBuffer Buffer(std::vector<int16_t>& samples)
    {
        MixerBuffer b{};
        b.data = reinterpret_cast<uint8_t*>(samples.data());
        b.size = static_cast<uint32_t>(samples.size() * 2);
        b.frameSize = 2;
        b.step = 0;
        b.stepFraction = 32768;
        return b;
    }

    // Links the three records by hand, as a playing queue would have them, and collects successive
    // reads. The records are locals, so the source must not be used after this returns. The next
    // buffer has no successor, so reads must not go far beyond the current one.
    std::vector<float> Run(MixerReader reader, int reads)
    {
        MixerBuffer prev = Buffer(prevData), cur = Buffer(curData), next = Buffer(nextData);
        cur.next = &next;
        MixerSource src{};
        src.current = &cur;
        src.previous = &prev;
        std::vector<float> out;
        for (int i = 0; i < reads; ++i)
            out.push_back(reader(&src, true));
        return out;
    }

    std::vector<int16_t> prevData{500};
    std::vector<int16_t> curData{0, 1000, 2000, -1000};
    std::vector<int16_t> nextData{3000, -2000};
};

// The size check comes first because the loop indexes both vectors. The tolerance of 0.01 is below
// the 0.01526 that one leftover fraction unit adds between frames 1000 apart, so the golden values
// do notice the wrap.
void ExpectNearAll(const std::vector<float>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 0.01) << "sample " << i;
}

// Eight half-frame reads cover the four current frames exactly, so the neighbouring buffers
// contribute nothing.
TEST_F(ReaderFixture, NoneRepeatsEachFrame)
{
    // Frames advance every second read, one unit of fraction lost per carry.
    ExpectNearAll(Run(mixer_ResampleNone, 8), {0, 0, 1000, 1000, 2000, 2000, -1000, -1000});
}

// The third read stands on frame 1 with fraction 1, giving 1000 + 1000 / 65536 = 1000.01526. By
// the seventh, on frame 3, the fraction is 3 and the span to the next buffer is 4000, giving -1000
// + 12000 / 65536 = -999.81689.
TEST_F(ReaderFixture, LinearGolden)
{
    // The last two reads interpolate towards the next buffer's first frame;
    // the small excess over the halves is the fraction-wrap quirk.
    ExpectNearAll(Run(mixer_ResampleLinear, 8),
                  {0.0, 500.0, 1000.01526, 1500.01526, 1999.90845, 499.90845, -999.81689, 1000.18311});
}

// For the second read s0 to s3 are 500, 0, 1000, 2000 at t = 0.5: 0.5 * (500 * 0.5 + 3000 * 0.25 -
// 1500 * 0.125) = 406.25.
TEST_F(ReaderFixture, CubicGolden)
{
    // The second read uses the previous buffer's last frame (500) as s0; the
    // last ones use the next buffer's first two frames.
    ExpectNearAll(Run(mixer_ResampleCubic, 8),
                  {0.0, 406.25, 1000.01526, 1750.02289, 1999.96948, 312.36649, -999.97709, 1125.27466});
}

TEST_F(ReaderFixture, CubicWithoutNeighboursRepeatsEdgeFrames)
{
    MixerBuffer cur = Buffer(curData);
    MixerSource src{};
    src.current = &cur;
    // Starting at half a frame makes a single read land between frames 0 and 1. The result is
    // 437.5, against 406.25 when a previous buffer supplies 500 as s0.
    src.fraction = 32768;
    // s0 = s1 = 0 (no previous), s2 = 1000, s3 = 2000.
    EXPECT_NEAR(mixer_ResampleCubic(&src, true), 0.5 * 0.5 * 1000 + 0.25 * (2000 - 1000) + 0.125 * 0.5 * (-3000 + 2000), 0.01);
}

// A carry takes 65535 off the fraction, not 65536: two steps of 32768 make 65536, which moves the
// position by one 2-byte frame and leaves 1. The golden reader values depend on this, so changing
// it changes them too.
TEST(MixerFractionWrap, CarryLeavesOneUnitBehind)
{
    MixerBuffer b{};
    b.step = 0;
    b.stepFraction = 32768;
    b.frameSize = 2;
    uint32_t pos = 0, frac = 0;
    const uint32_t want[][2] = {{0, 32768}, {2, 1}, {2, 32769}, {4, 2}};
    for (const auto& w : want) {
        mixer_AdvancePosition(&pos, &frac, &b);
        EXPECT_EQ(pos, w[0]);
        EXPECT_EQ(frac, w[1]);
    }
    // After 65535 carries the lost units add up to one whole frame.
    pos = frac = 0;
    // Two calls make one frame, so 131070 calls move 65535 frames of 2 bytes. The fraction ends at
    // 65535, the highest value held without a carry.
    for (int i = 0; i < 2 * 65535; ++i)
        mixer_AdvancePosition(&pos, &frac, &b);
    EXPECT_EQ(pos, 2u * 65535u);
    EXPECT_EQ(frac, 65535u);
}

// Whole mixing through the public operations.
struct MixFixture : testing::Test {
    // Called by each test rather than from SetUp, because the format, quality and flags differ; it
    // has to come before any source or buffer is made.
    void Init(uint32_t format, uint32_t quality = MIX_QUALITY_NONE, uint32_t flags = 0, uint32_t freq = 44100)
    {
        mixer_Init(freq, format, quality, flags);
    }
    void TearDown() override { mixer_Uninit(); }

    mixer_Object Source(float gain = 1.0f)
    {
        mixer_Object s = 0;
        mixer_GenSources(1, &s);
        // The mixer multiplies a gain by 0.75 when storing it, so dividing here makes the stored
        // gain 1 and lets samples come out at their own level.
        mixer_Sourcef(s, MIX_GAIN, gain / 0.75f);
        return s;
    }
    mixer_Object Buffer(uint32_t format, const void* data, uint32_t size, uint32_t rate = 44100)
    {
        mixer_Object b = 0;
        mixer_GenBuffers(1, &b);
        mixer_BufferData(b, format, data, size, rate);
        return b;
    }
    // The count covers all channels, so stereo output needs two samples per frame, while the mixer
    // itself is given a length in bytes.
    std::vector<int16_t> Mix16(size_t samples)
    {
        std::vector<int16_t> out(samples);
        mixer_MixChannels(nullptr, reinterpret_cast<uint8_t*>(out.data()), static_cast<int>(samples * 2));
        return out;
    }
    int32_t Geti(mixer_Object s, uint32_t prop)
    {
        int32_t v = -1;
        mixer_GetSourcei(s, prop, &v);
        return v;
    }
};

// The two sources add up to 60000 and -60000, which must stop at the 16-bit limits. The two
// samples asked for beyond the four frames come out silent, and the same call leaves the source
// stopped.
TEST_F(MixFixture, LoudSourcesClipInsteadOfWrapping)
{
    Init(MIX_FORMAT_MONO16);
    const int16_t loud[4] = {30000, -30000, 30000, -30000};
    mixer_Object a = Source(), b = Source();
    mixer_Object ba = Buffer(MIX_FORMAT_MONO16, loud, sizeof loud), bb = Buffer(MIX_FORMAT_MONO16, loud, sizeof loud);
    mixer_SourceQueueBuffers(a, 1, &ba);
    mixer_SourceQueueBuffers(b, 1, &bb);
    mixer_SourcePlay(a);
    mixer_SourcePlay(b);
    EXPECT_EQ(Mix16(6), (std::vector<int16_t>{32767, -32768, 32767, -32768, 0, 0}));
    EXPECT_EQ(Geti(a, MIX_SOURCE_STATE), static_cast<int32_t>(MIX_STOPPED));
    EXPECT_EQ(Geti(a, MIX_BUFFERS_PROCESSED), 1);
}

TEST_F(MixFixture, MonoBufferUnderStereoOutputUsesBothGains)
{
    Init(MIX_FORMAT_STEREO16);
    const int16_t mono[3] = {1000, 2000, 3000};
    mixer_Object s = Source();
    const float pos[3] = {0.5f, 0.0f, 0.0f};  // d = 0.5: g = 2, r = 1
    mixer_Sourcefv(s, MIX_POSITION, pos);
    mixer_Object b = Buffer(MIX_FORMAT_MONO16, mono, sizeof mono);
    mixer_SourceQueueBuffers(s, 1, &b);
    mixer_SourcePlay(s);
    // left gain 0, right gain 4; one frame per output frame.
    EXPECT_EQ(Mix16(8), (std::vector<int16_t>{0, 4000, 0, 8000, 0, 12000, 0, 0}));
}

// With d the distance in x and z, g = 1 / d and r = x / d, the gains are g * (1 - r) and g * (1 +
// r). At x = -2 that is 0.5 * 2 = 1 on the left and 0 on the right. g is capped at 100, but r
// still uses the real distance, so x = 0.005 gives 0 and 200; at the origin r is 0. The height of
// 5 must have no effect.
TEST_F(MixFixture, PositionGains)
{
    Init(MIX_FORMAT_STEREO16);
    mixer_Object s = Source();
    struct Case {
        float x, z, left, right;
    } cases[] = {{0, -1, 1, 1}, {1, 0, 0, 2}, {-2, 0, 1, 0}, {0, 0, 100, 100}, {0.005f, 0, 0, 200}};
    for (const auto& c : cases) {
        const float p[3] = {c.x, 5.0f, c.z};
        mixer_Sourcefv(s, MIX_POSITION, p);
        MixerSource* src = mixer_FindSource(s);
        EXPECT_FLOAT_EQ(src->leftGain, c.left) << c.x << "," << c.z;
        EXPECT_FLOAT_EQ(src->rightGain, c.right) << c.x << "," << c.z;
    }
}

// Unsigned 8-bit silence is 128, so the two samples after the data must be 128 and not 0.
TEST_F(MixFixture, EightBitSilenceAndClipping)
{
    Init(MIX_FORMAT_MONO8);
    const uint8_t data[3] = {128, 255, 0};
    mixer_Object s = Source();
    mixer_Object b = Buffer(MIX_FORMAT_MONO8, data, sizeof data);
    mixer_SourceQueueBuffers(s, 1, &b);
    mixer_SourcePlay(s);
    std::vector<uint8_t> out(5);
    mixer_MixChannels(nullptr, out.data(), 5);
    EXPECT_EQ(out, (std::vector<uint8_t>{128, 255, 0, 128, 128}));
}

TEST_F(MixFixture, HalfRateBufferPlaysEachFrameTwiceAtQualityNone)
{
    Init(MIX_FORMAT_MONO16);
    const int16_t data[3] = {100, 200, 300};
    mixer_Object s = Source();
    mixer_Object b = Buffer(MIX_FORMAT_MONO16, data, sizeof data, 22050);
    mixer_SourceQueueBuffers(s, 1, &b);
    mixer_SourcePlay(s);
    EXPECT_EQ(Mix16(7), (std::vector<int16_t>{100, 100, 200, 200, 300, 300, 0}));
}

TEST_F(MixFixture, StreamBuffersJoinAcrossTheBoundary)
{
    // Linear interpolation at the end of the first buffer reads the second
    // buffer's first frame instead of holding the last value.
    Init(MIX_FORMAT_MONO16, MIX_QUALITY_LINEAR);
    const int16_t one[2] = {0, 1000};
    const int16_t two[2] = {2000, 3000};
    mixer_Object s = Source();
    mixer_Object bufs[2] = {Buffer(MIX_FORMAT_MONO16, one, sizeof one, 22050),
                            Buffer(MIX_FORMAT_MONO16, two, sizeof two, 22050)};
    mixer_SourceQueueBuffers(s, 2, bufs);
    mixer_SourcePlay(s);
    std::vector<int16_t> out = Mix16(4);
    // The fourth read is half a frame past 1000, so it gives 1000 + (2000 - 1000) / 2 = 1500;
    // holding the last frame would give 1000.
    EXPECT_EQ(out[3], 1500);
}

TEST_F(MixFixture, FakeMixingAdvancesWithoutData)
{
    Init(MIX_FORMAT_MONO8, MIX_QUALITY_NONE, MIX_FAKE_DATA, 22050);
    std::vector<uint8_t> second(22050, 128);
    mixer_Object s = Source();
    mixer_Object b = Buffer(MIX_FORMAT_MONO8, second.data(), 22050, 22050);
    EXPECT_EQ(Converted(b).size(), 0u);  // nothing kept
    mixer_SourceQueueBuffers(s, 1, &b);
    mixer_SourcePlay(s);
    // The fill value differs from the 8-bit silence of 128, so even writing silence would show.
    std::vector<uint8_t> out(2048, 0xAA);
    for (int i = 0; i < 10; ++i)
        mixer_MixFake(nullptr, out.data(), 2048);  // 20480 samples
    // Ten calls reach 20480 of the 22050 frames, so the buffer is still unfinished; the eleventh
    // reaches 22528 and passes its end.
    EXPECT_EQ(Geti(s, MIX_BUFFERS_PROCESSED), 0);
    mixer_MixFake(nullptr, out.data(), 2048);  // past 22050
    EXPECT_EQ(Geti(s, MIX_BUFFERS_PROCESSED), 1);
    EXPECT_EQ(out[0], 0xAA);  // never written
}

}  // namespace

}  // namespace mixer_signal_test
