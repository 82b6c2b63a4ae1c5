/*
 * Checks the ADPCM nibble decoder on its own and then the whole .duk sound decoder on clips that
 * EncodeVideo makes in memory. A test writes the coded data and its .frm index to a temporary
 * directory mounted as the virtual root, loads clip.duk and decodes it, in part by calling the
 * decoder's ops directly. Expected samples come from the coder's own state or from single nibbles
 * taken out of the raw bytes. The fixture holds one decoder at a time and frees it before the
 * sound decoders are shut down.
 */
#include "media/sound/videre_decoder.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qio/qio_fixtures.h"
#include "media/sound/sound_decoder.h"
#include "video/video_encoder.h"

namespace videre_decoder_test {

namespace {

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The index and predictor are the state before the nibble; the sample and indexAfter are what
// decoding it must give.
struct NibbleCase {
    uint8_t nibble;
    int index;
    int32_t predictor;
    int16_t sample;
    int indexAfter;
};

// The low three bits are the magnitude m and the top bit is the sign; the change is ((2m + 1) x
// step) >> 3. Nibble 7 at index 0, where the step is 7, gives 105 >> 3 = 13 and moves the index up
// by 8.
TEST(VidEreNibbles, StepsAsTabled)
{
    const NibbleCase cases[] = {
        {0x7, 0, 0, 13, 8},       // diff (15 x 7) >> 3
        {0x8, 0, 0, 0, 0},        // sign only: 7 >> 3 is 0, the index stays at 0
        {0x8, 5, 100, 99, 4},     // step 12: 12 >> 3 = 1 subtracted
        {0xF, 88, -32000, -32768, 88},  // clamped both ways
        {0x7, 88, 32000, 32767, 88},
    };
    for (const NibbleCase& c : cases) {
        // Copies, because the decoder updates both through pointers.
        int32_t p = c.predictor;
        int index = c.index;
        EXPECT_EQ(duka_DecodeNibble(c.nibble, &p, &index), c.sample) << int(c.nibble) << " at " << c.index;
        EXPECT_EQ(index, c.indexAfter);
    }
}

// A tone through the container coder, written next to its index.
class VidEreTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        // The last of these values, 23, is the one a loaded clip reports as its format.
        SoundDecoderFormats formats{0, 0, 24, 25, 22, 23};
        ASSERT_EQ(SoundDecoder_Init(0, &formats), 0);
        ASSERT_TRUE(mountNative("/", dir.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP));
    }
    void TearDown() override
    {
        SoundDecoder_Free(decoder);
        SoundDecoder_Uninit();
        QioTest::TearDown();
    }

    void write(const EncodedVideo& v)
    {
        qiotest::WriteNative(dir / "clip.duk", Bytes(v.duk));
        qiotest::WriteNative(dir / "clip.frm", Bytes(v.frm));
    }

    // The samples the decoder must give: the coder's own model of it.
    static std::vector<int16_t> Model(const std::vector<int16_t>& sound, int frames)
    {
        std::vector<int16_t> out;
        // Predictor and step index are kept for each channel and carry over from frame to frame.
        // After each call the predictor holds the value a decoder rebuilds, which is why it is
        // stored and not the input sample.
        int32_t p[2] = {0, 0};
        int index[2] = {0, 0};
        for (int i = 0; i < frames * kVideoSamplesPerFrame; ++i)
            for (int c = 0; c < 2; ++c) {
                const size_t at = size_t(i) * 2 + size_t(c);
                // Sound shorter than the frames is filled up with silence.
                const int s = at < sound.size() ? sound[at] : 0;
                EncodeAdpcmSample(s, &p[c], &index[c]);
                out.push_back(int16_t(p[c]));
            }
        return out;
    }

    // Two sawtooths with different slopes and ranges, so that swapped channels show, and with
    // sudden drops that push the step size up.
    static std::vector<int16_t> Ramp(int pairs)
    {
        std::vector<int16_t> s;
        for (int i = 0; i < pairs; ++i) {
            s.push_back(int16_t((i * 37) % 20000 - 10000));
            s.push_back(int16_t((i * 53) % 16000 - 8000));
        }
        return s;
    }

    qiotest::TempDir dir;
    SoundDecoder* decoder = nullptr;
};

TEST_F(VidEreTest, DecodesTheTrackAsCodedAcrossFrames)
{
    const std::vector<int16_t> sound = Ramp(3 * kVideoSamplesPerFrame);
    write(EncodeVideo({VideoPicture(4, 4), VideoPicture(4, 4), VideoPicture(4, 4)}, sound));
    decoder = SoundDecoder_Load(root(), "clip.duk", 4096, 0, 0);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->frequency, 22050u);
    EXPECT_EQ(decoder->format, 23);
    EXPECT_NEAR(decoder->length, 3 / 14.622f, 1e-4);
    std::vector<int16_t> got;
    for (;;) {
        const uint32_t n = SoundDecoder_Decode(decoder);
        if (n == 0)
            break;
        const auto* p = static_cast<const int16_t*>(decoder->buffer);
        // The decoder counts bytes, so n bytes are n / 2 samples.
        got.insert(got.end(), p, p + n / 2);
    }
    EXPECT_EQ(got, Model(sound, 3));
}

// A stereo pair takes 4 bytes, so a request for 4098 is cut to 4096. Of the 6032 bytes in frame 0
// that leaves 1936, which is all the next call returns although 2000 are asked for.
TEST_F(VidEreTest, DeliversWholePairsAndKeepsTheRest)
{
    write(EncodeVideo({VideoPicture(4, 4), VideoPicture(4, 4)}, Ramp(2 * kVideoSamplesPerFrame)));
    decoder = SoundDecoder_Load(root(), "clip.duk", 4096, 0, 0);
    ASSERT_NE(decoder, nullptr);
    std::vector<uint8_t> out(4098);
    // The first call decodes frame 0 (6032 bytes) and delivers what fits.
    EXPECT_EQ(decoder->ops->Decode(decoder, out.data(), 4098), 4096);
    EXPECT_EQ(decoder->ops->GetFrame(decoder), 0u) << "frame 0 still has bytes to deliver";
    EXPECT_EQ(decoder->ops->Decode(decoder, out.data(), 2000), 1936 + 0) << "the rest, then frame 1 is read";
}

TEST_F(VidEreTest, SeekRestartsAFrameWithSilentPredictors)
{
    const std::vector<int16_t> sound = Ramp(12 * kVideoSamplesPerFrame);
    std::vector<VideoPicture> pictures(12, VideoPicture(4, 4));
    write(EncodeVideo(pictures, sound));
    decoder = SoundDecoder_Load(root(), "clip.duk", 4 * kVideoSamplesPerFrame, 0, 0);
    ASSERT_NE(decoder, nullptr);
    // Positions count sample pairs and are rounded down to the start of a frame, so the extra 17
    // are dropped.
    EXPECT_EQ(decoder->ops->Seek(decoder, 10 * kVideoSamplesPerFrame + 17), uint32_t(10 * kVideoSamplesPerFrame));
    std::vector<int16_t> out(2 * kVideoSamplesPerFrame);
    ASSERT_EQ(decoder->ops->Decode(decoder, out.data(), int32_t(out.size() * 2)), int32_t(out.size() * 2));
    // Frame 10 decoded from predictor 0 with its header's step indexes.
    int32_t p = 0;
    int index = 0;
    const auto raw = EncodeVideo(pictures, sound);
    // The index holds a 4-byte big-endian offset for each frame, so frame 10 is at bytes 40 to 43.
    uint32_t off = uint32_t(raw.frm[40]) << 24 | uint32_t(raw.frm[41]) << 16 | uint32_t(raw.frm[42]) << 8 | raw.frm[43];
    // The step index is a big-endian 16-bit value in the frame's header; the coded data starts at
    // off + 18, high nibble first.
    index = raw.duk[off + 8 + 6] << 8 | raw.duk[off + 8 + 7];
    EXPECT_EQ(out[0], duka_DecodeNibble(raw.duk[off + 8 + 10] >> 4, &p, &index));
    // Past the end nothing moves.
    EXPECT_EQ(decoder->ops->Seek(decoder, 99 * kVideoSamplesPerFrame), uint32_t(11 * kVideoSamplesPerFrame));
}

TEST_F(VidEreTest, HostileFramesAreRefused)
{
    struct Case {
        const char* name;
        void (*spoil)(EncodedVideo* v);
        // True where the damage lies in what only decoding reads: the load succeeds and the first
        // Decode must fail. False where the load itself must refuse the clip.
        bool opens;
    };
    const Case cases[] = {
        {"bad magic", [](EncodedVideo* v) { v->duk[8] = 0; }, false},
        {"frame above 32 KiB", [](EncodedVideo* v) { v->duk[1] = 0x01; }, true},
        {"sample count beyond the data", [](EncodedVideo* v) { v->duk[10] = 0x7F; }, true},
        {"step index above 88", [](EncodedVideo* v) { v->duk[15] = 89; }, true},
        {"index past the file", [](EncodedVideo* v) { v->frm[0] = 0x7F; }, false},
        {"empty index", [](EncodedVideo* v) { v->frm.clear(); }, false},
    };
    for (const Case& c : cases) {
        // Coded anew for each case, so the damage of one does not carry into the next.
        EncodedVideo v = EncodeVideo({VideoPicture(4, 4)}, Ramp(kVideoSamplesPerFrame));
        c.spoil(&v);
        write(v);
        SoundDecoder_Free(decoder);
        decoder = SoundDecoder_Load(root(), "clip.duk", 4096, 0, 0);
        if (!c.opens) {
            EXPECT_EQ(decoder, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(decoder, nullptr) << c.name;
        std::vector<uint8_t> out(8192);
        // A negative result is an error, as opposed to 0 for no more data.
        EXPECT_LT(decoder->ops->Decode(decoder, out.data(), 8192), 0) << c.name;
    }
}

}  // namespace

}  // namespace videre_decoder_test
