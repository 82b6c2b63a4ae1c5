// Files made by real tools at test time (sox, oggenc), decoded through the
// virtual file system and compared with the tools' own decoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fakes/log_capture.h"
#include "sound_test_support.h"

namespace tool_decoding_test {

namespace {

using namespace soundtest;

// The external tools and the decoder name the same file in two ways: Path() gives the native path
// for a tool's command line, while the decoder gets the bare file name, looked up through
// g_contentDir.
class ToolDecodingTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        StartSound(44100, MIX_FORMAT_STEREO16, MIX_QUALITY_LINEAR, 0);
    }
    std::string Path(const std::string& name) { return dir / name; }
};

// Passes when both decodings have the same length and no sample differs by more than the
// tolerance; 0 demands identical samples. A failed ASSERT here returns only from this helper, so
// the calling test goes on to its next line.
void ExpectClose(const std::vector<int16_t>& got, const std::vector<int16_t>& want, int tolerance)
{
    // The loop below indexes both vectors by the size of the first, so the sizes have to agree
    // before it runs.
    ASSERT_EQ(got.size(), want.size());
    // Two empty decodings would otherwise pass with a worst difference of 0.
    ASSERT_FALSE(got.empty());
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        // Both samples are promoted to int before the subtraction, so the widest gap, 32767 -
        // (-32768) = 65535, does not overflow.
        const int d = std::abs(got[i] - want[i]);
        if (d > worst)
            worst = d;
    }
    EXPECT_LE(worst, tolerance);
}

// Each case makes a clip with sox, decodes it through the sound code and again with sox to a
// headerless file, then compares the two. Uncompressed samples leave nothing to round, so they
// must match exactly.
TEST_F(ToolDecodingTest, WavAndAiffFromSox)
{
    if (!HaveTool("sox"))
        GTEST_SKIP() << "sox is not installed (scripts/setup-deps installs it)";
    struct Case {
        const char* file;
        int rate, channels, bits;
    } cases[] = {
        {"m16.wav", 22050, 1, 16}, {"s16.wav", 44100, 2, 16}, {"m8.wav", 11025, 1, 8},
        {"s16.aif", 48000, 2, 16}, {"m16.aif", 8000, 1, 16},  {"s8.aif", 22050, 2, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string made = Path(c.file);
        // The sweep and the steady tone give the two stereo channels different content, so swapped
        // channels would not compare equal.
        ASSERT_EQ(RunTool("sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b " +
                      std::to_string(c.bits) + " " + made + " synth 0.25 sine 300-3000 sine 440 vol 0.8"),
                  0);
        SoundDecoder* d = nullptr;
        std::vector<int16_t> got;
        if (c.bits == 16) {
            got = DecodeWhole(c.file, &d);
            // AIFF holds its samples big-endian and -L asks sox for little-endian output, so for
            // the .aif cases this also checks the byte swap.
            ASSERT_EQ(RunTool("sox " + made + " -t raw -e signed -b 16 -L " + made + ".raw"), 0);
            ExpectClose(got, ReadRaw16(made + ".raw"), 0);
        } else {
            // 8-bit output is unsigned; compare with sox's unsigned bytes.
            d = SoundDecoder_Load(g_contentDir, c.file, 1 << 20, 0, 0);
            ASSERT_NE(d, nullptr);
            // One call has to return the whole clip: the largest 8-bit case is 22050 x 2 x 0.25 =
            // 11025 bytes, far below the 1 << 20 given at load.
            const uint32_t n = SoundDecoder_Decode(d);
            ASSERT_EQ(RunTool("sox " + made + " -t raw -e unsigned -b 8 " + made + ".raw"), 0);
            const std::string want = qiotest::ReadNative(made + ".raw");
            ASSERT_EQ(n, want.size());
            EXPECT_EQ(std::string(static_cast<const char*>(d->buffer), n), want);
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->frequency, static_cast<uint32_t>(c.rate));
        // A quarter second is not a whole number of samples at each rate (22050 x 0.25 = 5512.5),
        // so the length can only be close.
        EXPECT_NEAR(d->length, 0.25, 0.001);
        SoundDecoder_Free(d);
    }
}

// AIFF-C is read with SDX2 compression only; sox writes it uncompressed
// ("NONE"), which is refused with a clear message.
TEST_F(ToolDecodingTest, UncompressedAifcFromSoxIsRefused)
{
    if (!HaveTool("sox"))
        GTEST_SKIP() << "sox is not installed (scripts/setup-deps installs it)";
    ASSERT_EQ(RunTool("sox -n -r 8000 -c 1 -b 16 " + Path("t.aifc") + " synth 0.05 sine 440"), 0);
    // sox chooses its output format from the extension, so the file is made as .aifc and then
    // copied to the .aif name under which it is loaded.
    ASSERT_EQ(RunTool("cp " + Path("t.aifc") + " " + Path("t.aif")), 0);
    LogCapture log;
    EXPECT_EQ(SoundDecoder_Load(g_contentDir, "t.aif", 4096, 0, 0), nullptr);
    EXPECT_TRUE(log.contains("aifa_Open(): unsupported compression 0x4e4f4e45"));
}

TEST_F(ToolDecodingTest, OggVorbisFromOggenc)
{
    if (!HaveTool("sox") || !HaveTool("oggenc") || !HaveTool("oggdec"))
        GTEST_SKIP() << "sox and vorbis-tools are not installed (scripts/setup-deps installs them)";
    struct Case {
        const char* file;
        int rate, channels;
    } cases[] = {{"m22.ogg", 22050, 1}, {"s44.ogg", 44100, 2}, {"m48.ogg", 48000, 1}, {"s16.ogg", 16000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string made = Path(c.file);
        ASSERT_EQ(RunTool("sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16 " + made +
                      ".wav synth 0.5 sine 200-2000 vol 0.7"),
                  0);
        ASSERT_EQ(RunTool("oggenc -Q -q 4 -o " + made + " " + made + ".wav"), 0);
        // Raw output, little-endian, 16-bit and signed: the same layout that ReadRaw16 is given in
        // the sox test.
        ASSERT_EQ(RunTool("oggdec -Q -R -e 0 -b 16 -s 1 -o " + made + ".raw " + made), 0);
        SoundDecoder* d = nullptr;
        std::vector<int16_t> got = DecodeWhole(c.file, &d);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(SoundDecoder_GetName(d), "Ogg Vorbis");
        EXPECT_EQ(d->frequency, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(d->format, c.channels == 1 ? audio_FORMAT_MONO16 : audio_FORMAT_STEREO16);
        EXPECT_NEAR(d->length, 0.5, 0.01);
        // Vorbis is decoded in floating point, so two decoders may round the same sample to
        // neighbouring integers; one step of difference is allowed.
        ExpectClose(got, ReadRaw16(made + ".raw"), 1);
        SoundDecoder_Free(d);
    }
}

// The byte ranges of the Ogg pages of a file.
std::vector<std::pair<size_t, size_t>> OggPages(const std::string& bytes)
{
    std::vector<std::pair<size_t, size_t>> pages;
    size_t at = 0;
    // An Ogg page has a 27-byte fixed header whose last byte counts the segments, then one length
    // byte for each segment, then the data. Segments of 255 and 10 bytes give 27 + 2 + 265 = 294.
    // The walk ends at the first place where no page starts.
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        // Without the cast a count above 127 would turn negative where char is signed.
        const size_t segments = static_cast<uint8_t>(bytes[at + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            size += static_cast<uint8_t>(bytes[at + 27 + i]);
        pages.emplace_back(at, size);
        at += size;
    }
    return pages;
}

// A missing page is a hole in the data: decoding goes on after it instead
// of ending the stream there.
TEST_F(ToolDecodingTest, OggHoleIsSkipped)
{
    if (!HaveTool("sox") || !HaveTool("oggenc"))
        GTEST_SKIP() << "sox and vorbis-tools are not installed (scripts/setup-deps installs them)";
    const std::string made = Path("whole.ogg");
    ASSERT_EQ(RunTool("sox -n -r 22050 -c 1 -b 16 " + made + ".wav synth 12 pinknoise vol 0.5"), 0);
    ASSERT_EQ(RunTool("oggenc -Q -q 2 -o " + made + " " + made + ".wav"), 0);
    const std::string bytes = qiotest::ReadNative(made);
    const auto pages = OggPages(bytes);
    // With six pages the cut takes index 3, which keeps it off the header pages at the front and
    // off the last page.
    ASSERT_GE(pages.size(), 6u);
    const auto cut = pages[pages.size() / 2];
    dir.write("holed.ogg", bytes.substr(0, cut.first) + bytes.substr(cut.first + cut.second));

    SoundDecoder* d = nullptr;
    const std::vector<int16_t> whole = DecodeWhole("whole.ogg");
    const std::vector<int16_t> holed = DecodeWhole("holed.ogg", &d);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->state, SOUNDDECODER_EOF);  // not an error
    // Stopping at the hole would give only about half of the samples, which this bound rejects.
    EXPECT_GT(holed.size(), whole.size() * 3 / 4);  // the part after the hole is there
    EXPECT_LT(holed.size(), whole.size());
    SoundDecoder_Free(d);
}

}  // namespace

}  // namespace tool_decoding_test
