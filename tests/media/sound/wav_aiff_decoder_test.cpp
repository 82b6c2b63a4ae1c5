// The WAV and AIFF decoders: header parsing, refusals of broken headers,
// 8-bit conversion and SDX2 expansion.
#include "media/sound/aiff_decoder.h"
#include "media/sound/wav_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "sound_test_support.h"

namespace wav_aiff_decoder_test {

namespace {

using namespace soundtest;

class WavAiffTest : public SoundTest {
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

std::string WithRiffSize(std::string wav, uint32_t size)
{
    std::string s;
    Put32(s, size);
    wav.replace(4, 4, s);
    return wav;
}

TEST_F(WavAiffTest, HostileWavHeadersAreRefused)
{
    const std::string good = Wav({}, Ramp16(8));
    auto spec = [](auto change) {
        WavSpec s;
        change(s);
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"truncated", good.substr(0, 10), "decoder could not load"},
        {"not riff", "RIFX" + good.substr(4), "wava_Open(): not a wave file"},
        {"float format", Wav(spec([](WavSpec& s) { s.formatTag = 3; }), Ramp16(8)), "wava_Open(): unsupported format 3"},
        {"three channels", Wav(spec([](WavSpec& s) { s.channels = 3; }), Ramp16(9)),
         "wava_Open(): unsupported number of channels 3"},
        {"zero rate", Wav(spec([](WavSpec& s) { s.rate = 0; }), Ramp16(8)), "wava_Open(): unsupported sample rate 0"},
        {"24-bit", Wav(spec([](WavSpec& s) { s.bits = 24; }), std::string(24, '\0')),
         "wava_Open(): unsupported sample size 24"},
        {"zero block align", Wav(spec([](WavSpec& s) { s.blockAlign = 0xFFFF; }), Ramp16(8)), "bad block align"},
        {"no data", WithRiffSize(good.substr(0, 36), 28), "wava_Open(): bad wave file, no DATA chunk found"},
        {"riff size past the end", WithRiffSize(good, 4000), "decoder could not load"},
        {"huge chunk", WithRiffSize(good.substr(0, 12) + "JUNK" + std::string("\xF0\xFF\xFF\x7F", 4), 0x7FFFFFF8),
         "decoder could not load"},
    };
    for (const auto& c : cases) {
        dir.write("bad.wav", c.bytes);
        EXPECT_EQ(SoundDecoder_Load(g_contentDir, "bad.wav", 4096, 0, 0), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name;
    }
}

TEST_F(WavAiffTest, BlockAlignOfZeroIsRefused)
{
    // Built by hand: the writer computes a block align when given 0.
    std::string wav = Wav({}, Ramp16(8));
    wav[32] = 0;
    wav[33] = 0;
    dir.write("zero.wav", wav);
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "zero.wav", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("wava_Open(): bad block align 0"));
}

TEST_F(WavAiffTest, OddChunkBeforeDataIsPadded)
{
    std::string wav = Wav({}, Ramp16(4));
    // Insert "LIST" of 3 bytes plus its pad byte before "data".
    std::string list = "LIST";
    Put32(list, 3);
    list += "abc";
    list += '\0';
    wav.insert(36, list);
    dir.write("odd.wav", WithRiffSize(wav, static_cast<uint32_t>(wav.size() - 8)));
    EXPECT_EQ(DecodeWhole("odd.wav"), (std::vector<int16_t>{0, 1, 2, 3}));
    EXPECT_FALSE(log.contains("size in header does not match"));
}

TEST_F(WavAiffTest, ChunksPastTheRiffSizeWarnButOpen)
{
    std::string wav = Wav({}, Ramp16(4));
    dir.write("short.wav", WithRiffSize(wav, 32));
    EXPECT_EQ(DecodeWhole("short.wav").size(), 4u);
    EXPECT_TRUE(log.contains("size in header does not match read chunks"));
}

TEST_F(WavAiffTest, EightBitWavStaysUnsigned)
{
    WavSpec s;
    s.bits = 8;
    s.channels = 2;
    dir.write("u8.wav", Wav(s, std::string("\x00\x80\xFF\x7F", 4)));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "u8.wav", 4096, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->format, audio_FORMAT_STEREO8);
    ASSERT_EQ(SoundDecoder_Decode(d), 4u);
    const auto* p = static_cast<const uint8_t*>(d->buffer);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0x00, 0x80, 0xFF, 0x7F}));
    SoundDecoder_Free(d);
}

// An 80-bit extended value of an integer rate.
std::string Extended(uint32_t rate)
{
    std::string s;
    int exp = 31;
    while (exp > 0 && !(rate & (1u << exp)))
        --exp;
    PutBE16(s, 16383 + exp);
    const uint64_t mantissa = static_cast<uint64_t>(rate) << (63 - exp);
    PutBE32(s, static_cast<uint32_t>(mantissa >> 32));
    PutBE32(s, static_cast<uint32_t>(mantissa));
    return s;
}

std::string Aiff(bool aifc, uint16_t channels, uint32_t frames, uint16_t bits, uint32_t rate, const std::string& data,
                 const char* compression = "NONE")
{
    std::string comm;
    PutBE16(comm, channels);
    PutBE32(comm, frames);
    PutBE16(comm, bits);
    comm += Extended(rate);
    if (aifc)
        comm += compression;
    std::string body = aifc ? "AIFC" : "AIFF";
    body += "COMM";
    PutBE32(body, static_cast<uint32_t>(comm.size()));
    body += comm;
    body += "SSND";
    PutBE32(body, static_cast<uint32_t>(data.size() + 8));
    PutBE32(body, 0);
    PutBE32(body, 0);
    body += data;
    std::string out = "FORM";
    PutBE32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

TEST_F(WavAiffTest, AiffEightBitBecomesUnsigned)
{
    dir.write("s8.aif", Aiff(false, 1, 3, 8, 8000, std::string("\x80\x00\x7F", 3)));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "s8.aif", 4096, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frequency, 8000u);
    EXPECT_EQ(d->format, audio_FORMAT_MONO8);
    ASSERT_EQ(SoundDecoder_Decode(d), 3u);
    const auto* p = static_cast<const uint8_t*>(d->buffer);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{0, 128, 255}));
    SoundDecoder_Free(d);
}

TEST_F(WavAiffTest, AiffSixteenBitIsByteSwappedToHostOrder)
{
    std::string data;
    PutBE16(data, 0x1234);
    PutBE16(data, static_cast<uint16_t>(-2));
    dir.write("s16.aif", Aiff(false, 1, 2, 16, 22050, data));
    EXPECT_EQ(DecodeWhole("s16.aif"), (std::vector<int16_t>{0x1234, -2}));
}

TEST(Sdx2, StepTable)
{
    struct Case {
        int8_t x;
        int32_t before, after;
    } cases[] = {
        {5, 1000, 1050}, {4, 1000, 32}, {127, 32700, 32767}, {-128, 999, -32768}, {-3, 100, 82}, {0, 500, 0},
    };
    for (const auto& c : cases) {
        int32_t p = c.before;
        EXPECT_EQ(aifa_Sdx2Sample(c.x, &p), c.after) << int(c.x);
        EXPECT_EQ(p, c.after);
    }
}

TEST_F(WavAiffTest, AifcSdx2DecodesPerChannel)
{
    // Stereo: left 5, 5 (odd: accumulates), right 4, 4 (even: absolute).
    dir.write("c.aif", Aiff(true, 2, 2, 16, 11025, std::string("\x05\x04\x05\x04", 4), "SDX2"));
    EXPECT_EQ(DecodeWhole("c.aif"), (std::vector<int16_t>{50, 32, 100, 32}));
    dir.write("x.aif", Aiff(true, 1, 2, 16, 11025, std::string("\x05\x04", 2), "ULAW"));
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "x.aif", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("aifa_Open(): unsupported compression 0x554c4157"));
}

TEST_F(WavAiffTest, AiffRefusals)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"200 Hz", Aiff(false, 1, 2, 16, 200, std::string(4, '\0')), "aifa_Open(): unsupported sampling rate 200"},
        {"no frames", Aiff(false, 1, 0, 16, 8000, ""), "aifa_Open(): aiff file has no sound data"},
        {"24-bit", Aiff(false, 1, 2, 24, 8000, std::string(6, '\0')), "aifa_Open(): unsupported sample size 24"},
        {"3 channels", Aiff(false, 3, 2, 16, 8000, std::string(12, '\0')), "unsupported number of channels 3"},
        {"not FORM", "RIFF" + Aiff(false, 1, 2, 16, 8000, std::string(4, '\0')).substr(4), "not an aiff file"},
        {"truncated", Aiff(false, 1, 2, 16, 8000, std::string(4, '\0')).substr(0, 30), "decoder could not load"},
    };
    for (const auto& c : cases) {
        dir.write("bad.aif", c.bytes);
        EXPECT_EQ(SoundDecoder_Load(g_contentDir, "bad.aif", 4096, 0, 0), nullptr) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name;
    }
    dir.write("ok.aif", Aiff(false, 1, 2, 16, 8000, std::string(4, '\0')));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "ok.aif", 4096, 0, 0);
    ASSERT_NE(d, nullptr);
    SoundDecoder_Free(d);
}

}  // namespace

}  // namespace wav_aiff_decoder_test
