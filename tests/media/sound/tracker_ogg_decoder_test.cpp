// The tracker-module and Ogg Vorbis decoders: a module built here plays at
// the mixer's rate, seeks by song position and ends; garbage is refused.
#include "media/sound/mikmod_decoder.h"
#include "media/sound/ogg_decoder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "sound_test_support.h"

namespace tracker_ogg_decoder_test {

namespace {

using namespace soundtest;

// A four-channel "M.K." module: one looping square-wave sample and one
// pattern played at `positions` song positions. Row 0 sets speed 1 and
// plays the note; row 1 breaks to the next position, so each position
// lasts two ticks.
std::string TrackerModule(int positions, bool jumpBack = false)
{
    std::string m(20, '\0');
    m.replace(0, 4, "test");
    for (int s = 0; s < 31; ++s) {
        std::string h(30, '\0');
        if (s == 0) {
            h[22] = 0;
            h[23] = 32;  // length: 32 words
            h[25] = 64;  // volume
            h[26] = 0;
            h[27] = 0;
            h[28] = 0;
            h[29] = 32;  // repeat length: 32 words
        }
        m += h;
    }
    m += static_cast<char>(positions);
    m += static_cast<char>(127);
    std::string order(128, '\0');
    m += order;
    m += "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    auto cell = [&](int row, int ch) { return &pattern[(row * 4 + ch) * 4]; };
    const int period = 428;
    char* c = cell(0, 0);
    c[0] = static_cast<char>((1 & 0xF0) | (period >> 8));
    c[1] = static_cast<char>(period & 0xFF);
    c[2] = static_cast<char>((1 & 0x0F) << 4);
    c = cell(0, 1);
    c[2] = 0x0F;  // set speed
    c[3] = 1;
    c = cell(1, 2);
    c[2] = jumpBack ? 0x0B : 0x0D;  // position jump to 0, or pattern break
    m += pattern;
    for (int i = 0; i < 64; ++i)
        m += static_cast<char>(i < 32 ? 60 : -60);
    return m;
}

class TrackerOggTest : public SoundTest {
protected:
    void Start(int quality)
    {
        SetLogLevel(5);
        StartSound(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_LINEAR, 0, quality);
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        SetLogLevel(4);
    }
    LogCapture log;
};

TEST_F(TrackerOggTest, ModulePlaysAtTheQualitysRateAndEnds)
{
    for (int quality : {audio_QUALITY_HIGH, audio_QUALITY_MEDIUM, audio_QUALITY_LOW}) {
        SCOPED_TRACE(quality);
        Start(quality);
        dir.write("song.mod", TrackerModule(6));
        SoundDecoder* d = nullptr;
        std::vector<int16_t> got = DecodeWhole("song.mod", &d);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(SoundDecoder_GetName(d), "MikMod");
        EXPECT_EQ(d->format, audio_FORMAT_STEREO16);
        const uint32_t rate = quality == audio_QUALITY_LOW ? 22050u : 44100u;
        EXPECT_EQ(d->frequency, rate);
        EXPECT_EQ(d->modulePositions, 6);
        EXPECT_EQ(d->state, SOUNDDECODER_EOF);
        // Six positions of two ticks of 20 ms, stereo: about 0.24 s.
        const double seconds = got.size() / 2.0 / rate;
        EXPECT_NEAR(seconds, 0.24, 0.05);
        int peak = 0;
        for (int16_t v : got)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 1000);
        SoundDecoder_Free(d);
        SoundTest::TearDown();
        started_ = false;
        SoundTest::SetUp();
    }
}

TEST_F(TrackerOggTest, ModuleSeeksBySongPosition)
{
    Start(audio_QUALITY_MEDIUM);
    dir.write("song.mod", TrackerModule(8));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "song.mod", 4096, 0, 0);
    ASSERT_NE(d, nullptr);
    SoundDecoder_Seek(d, 5);
    SoundDecoder_Decode(d);
    EXPECT_EQ(SoundDecoder_GetFrame(d), 5u);
    SoundDecoder_Free(d);
}

TEST_F(TrackerOggTest, EndlessSongIsCutWhenDecodedWhole)
{
    Start(audio_QUALITY_LOW);
    dir.write("endless.mod", TrackerModule(2, true));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "endless.mod", 4096, 0, 0);
    ASSERT_NE(d, nullptr);
    const uint32_t old = SoundDecoder_SetDecodeAllLimit(256 * 1024);
    const uint32_t bytes = SoundDecoder_DecodeAll(d);
    SoundDecoder_SetDecodeAllLimit(old);
    EXPECT_GE(bytes, 256u * 1024);
    EXPECT_LT(bytes, 256u * 1024 + 8192);
    EXPECT_STREQ(SoundDecoder_GetName(d), "Buffer");
    EXPECT_TRUE(log.contains("SoundDecoder_DecodeAll(): endless.mod is too long, cut at"));
    SoundDecoder_Free(d);
}

TEST_F(TrackerOggTest, GarbageIsRefused)
{
    Start(audio_QUALITY_MEDIUM);
    std::string garbage(5000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) >> 3);
    dir.write("junk.mod", garbage);
    dir.write("junk.ogg", garbage);
    dir.write("short.ogg", "OggS");
    const std::string mod = TrackerModule(4);
    dir.write("cut.mod", mod.substr(0, 1200));
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "junk.mod", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("moda_Open(): could not load junk.mod"));
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "cut.mod", 4096, 0, 0), nullptr);
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "junk.ogg", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("ova_Open(): ov_open_callbacks failed for junk.ogg, error code -132"));
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "short.ogg", 4096, 0, 0), nullptr);
}

// Ogg Vorbis files that make libvorbis divide by zero (SIGFPE, which would
// end the program): a residue decoded with a value codebook of dimension 0,
// and a codebook whose code lengths make no complete prefix code, whose
// decoding tables libvorbis leaves empty and then uses when seeking. Each
// came from a few changed bits of a valid setup header; each is refused at
// open, with the file named.
TEST_F(TrackerOggTest, CodebooksLibvorbisWouldDivideByZeroWithAreRefused)
{
    Start(audio_QUALITY_MEDIUM);
    for (const char* name : {"residue_book_dim0.ogg", "broken_code_lengths.ogg"}) {
        std::ifstream in(std::string(VRN_TEST_DATA_DIR) + "/sound/" + name, std::ios::binary);
        ASSERT_TRUE(in) << name << " missing";
        const std::string hostile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string path = std::string("music/") + name;
        dir.write(path, hostile);
        SoundDecoder* d = SoundDecoder_Load(g_contentDir, path.c_str(), 4096, 0, 0);
        EXPECT_EQ(d, nullptr) << name;
        EXPECT_TRUE(log.contains("ova_Open(): " + path + " has a codebook that cannot be decoded")) << log.text();
        if (d) {
            SoundDecoder_Seek(d, 500);
            SoundDecoder_DecodeAll(d);
            SoundDecoder_Free(d);
        }
    }
}

// A chained file whose second part begins with a stream that is not Vorbis:
// libvorbisfile fails the open after losing the 8 bytes of that part's
// serial number list (a leak report under the sanitizers). It is refused
// before libvorbisfile sees it.
TEST_F(TrackerOggTest, ChainedPartWithoutVorbisHeadersIsRefused)
{
    Start(audio_QUALITY_MEDIUM);
    std::ifstream in(std::string(VRN_TEST_DATA_DIR) + "/sound/chained_bad_link.ogg", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    const std::string hostile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    dir.write("music/chain.ogg", hostile);
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "music/chain.ogg", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("ova_Open(): music/chain.ogg has a chained part without complete Vorbis headers"))
        << log.text();
    // Without that part the file plays.
    dir.write("music/whole.ogg", hostile.substr(0, hostile.size() - 33));
    SoundDecoder* d = SoundDecoder_Load(g_contentDir, "music/whole.ogg", 4096, 0, 0);
    EXPECT_NE(d, nullptr) << log.text();
    if (d)
        SoundDecoder_Free(d);
}

}  // namespace

}  // namespace tracker_ogg_decoder_test
