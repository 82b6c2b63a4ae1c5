#include "media/video/rizira_decoder.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/qio/qio_fixtures.h"
#include "core/startup/startup_globals.h"
#include "media/video/video_decoder.h"
#include "video/video_encoder.h"

namespace rizira_decoder_test {

namespace {

using qiotest::TempDir;
using qiotest::WriteNative;

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

void Put32(std::vector<uint8_t>* out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        out->push_back(uint8_t(v >> s));
}

// A decoder's output captured into a plain pixel buffer of exactly the
// image's size, so a write past a row lands in the sanitizer's red zone.
struct Canvas {
    int width = 0, height = 0;
    std::vector<std::vector<uint32_t>> rows;
    int frames = 0;
};

void* CanvasLine(VideoDecoder* d, uint32_t line)
{
    auto* c = static_cast<Canvas*>(d->data);
    EXPECT_LT(int(line), c->height);
    return c->rows[line].data();
}

void CountFrame(VideoDecoder* d) { ++static_cast<Canvas*>(d->data)->frames; }

class RizIraTest : public qiotest::QioTest {
protected:
    void SetUp() override
    {
        QioTest::SetUp();
        savedFactor = ResolutionFactor;
        ResolutionFactor = 0;
        // The screen's format: 32 bits, red, green, blue in the top bytes.
        ASSERT_TRUE(VideoDecoder_Init(0, 32, 0xFF000000, 0x00FF0000, 0x0000FF00, 0));
        ASSERT_TRUE(mountNative("/", dir.path(), qio_MOUNT_RDONLY | qio_MOUNT_TOP));
    }
    void TearDown() override
    {
        if (decoder)
            VideoDecoder_Free(decoder);
        VideoDecoder_Uninit();
        ResolutionFactor = savedFactor;
        QioTest::TearDown();
    }

    void write(const std::string& base, const EncodedVideo& v)
    {
        WriteNative(dir / (base + ".duk"), Bytes(v.duk));
        WriteNative(dir / (base + ".frm"), Bytes(v.frm));
        WriteNative(dir / (base + ".hdr"), Bytes(v.hdr));
        WriteNative(dir / (base + ".tbl"), Bytes(v.tbl));
    }

    VideoDecoder* load(const char* name, int canvasW = 0, int canvasH = 0)
    {
        decoder = VideoDecoder_Load(root(), name);
        if (!decoder)
            return nullptr;
        canvas.width = canvasW ? canvasW : decoder->width;
        canvas.height = canvasH ? canvasH : decoder->height;
        canvas.rows.assign(size_t(canvas.height), std::vector<uint32_t>(size_t(canvas.width)));
        decoder->canvasWidth = canvas.width;
        decoder->canvasHeight = canvas.height;
        decoder->GetCanvasLine = CanvasLine;
        decoder->EndFrame = CountFrame;
        decoder->data = &canvas;
        return decoder;
    }

    TempDir dir;
    Canvas canvas;
    VideoDecoder* decoder = nullptr;
    int savedFactor = 0;
};

// Every pixel the screen format makes of an RGB555 value.
uint32_t Screen(uint16_t rgb)
{
    return uint32_t(((rgb >> 10) & 31) << 3) << 24 | uint32_t(((rgb >> 5) & 31) << 3) << 16 |
           uint32_t((rgb & 31) << 3) << 8;
}

// Moving shapes on a tinted background, as the default content has them.
std::vector<VideoPicture> Shapes(int w, int h, int count)
{
    std::vector<VideoPicture> frames;
    for (int f = 0; f < count; ++f) {
        VideoPicture p(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * w + x;
                p.grey[i] = 4;
                p.blue[i] = 4;
                if (x >= 4 * f && x < 4 * f + 8 && y >= 2 && y < 10) {
                    p.grey[i] = 20;
                    p.blue[i] = 0;
                }
                if (y >= 2 * f + 4 && y < 2 * f + 8 && x >= 12 && x < 16)
                    p.red[i] = 8;
            }
        }
        frames.push_back(p);
    }
    return frames;
}

TEST_F(RizIraTest, DecodesWhatTheEncoderWroteFrameByFrame)
{
    const auto frames = Shapes(24, 16, 4);
    const EncodedVideo v = EncodeVideo(frames, {});
    write("shapes", v);
    ASSERT_TRUE(load("shapes.duk"));
    EXPECT_EQ(decoder->width, 24);
    EXPECT_EQ(decoder->height, 16);
    EXPECT_EQ(decoder->frameCount, 4u);
    for (int f = 0; f < 4; ++f) {
        ASSERT_EQ(VideoDecoder_Decode(decoder), 1) << f;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) {
                // The shapes are exactly representable: the coder's picture is the source.
                ASSERT_EQ(v.decoded[size_t(f)][size_t(y) * 24 + x], frames[size_t(f)].rgb555(x, y)) << f;
                ASSERT_EQ(canvas.rows[size_t(y)][size_t(x)], Screen(frames[size_t(f)].rgb555(x, y)))
                    << "frame " << f << " at " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(VideoDecoder_Decode(decoder), 0);
    EXPECT_EQ(decoder->error, VIDEODECODER_EOF);
}

TEST_F(RizIraTest, FramesDecodeIndependentlyAfterASeek)
{
    const auto frames = Shapes(24, 16, 4);
    write("shapes", EncodeVideo(frames, {}));
    ASSERT_TRUE(load("shapes.duk"));
    EXPECT_EQ(VideoDecoder_SeekFrame(decoder, 2), 2u);
    ASSERT_EQ(VideoDecoder_Decode(decoder), 1);
    EXPECT_EQ(canvas.rows[3][9], Screen(frames[2].rgb555(9, 3)));
    EXPECT_EQ(decoder->curFrame, 3u);
    // Beyond the end clamps to the frame count, and nothing more decodes.
    EXPECT_EQ(VideoDecoder_SeekFrame(decoder, 99), 4u);
    EXPECT_EQ(VideoDecoder_Decode(decoder), 0);
}

// A hand-built 4x4 video: the luma values give +1, +4 per pixel and the
// chroma +2 red; each word holds the pixel of an even row (high half) and
// the one below it (low half).
TEST_F(RizIraTest, MicroVideoHasHandComputedPixels)
{
    std::vector<uint8_t> hdr(12, 0);
    hdr.insert(hdr.end(), {0, 1, 0, 1});                                      // W4 = H4 = 1
    const int16_t luma[8] = {0, 2, 8, 0, 0, 0, 0, 0}, chroma[8] = {0, 2, 0, 0, 0, 0, 0, 0};
    for (int16_t y : luma)
        hdr.insert(hdr.end(), {uint8_t(uint16_t(y) >> 8), uint8_t(y)});
    for (int16_t u : chroma)
        hdr.insert(hdr.end(), {uint8_t(uint16_t(u) >> 8), uint8_t(u)});
    std::vector<uint8_t> tbl(256 * 16, 0);
    for (int c = 0; c < 256; ++c)
        tbl[size_t(16 * c)] = 2;  // every code: one pair (0, 0)
    tbl[16 * 1 + 1] = 1;          // code 1: luma (+1 high, 0 low), chroma (+2 red to both, 0 blue)
    tbl[16 * 2 + 2] = 2;          // code 2: luma (0 high, +4 low)
    // Kind 3: row 0: chroma code 1, then codes 1, 2, 0, 0; row 1: chroma 0,
    // codes 0, 0, 0, 1.
    std::vector<uint8_t> picture(16, 0);
    picture[0] = 3;
    picture.insert(picture.end(), {1, 1, 2, 0, 0, 0, 0, 0, 0, 1, 0});
    std::vector<uint8_t> duk;
    Put32(&duk, 0);
    Put32(&duk, uint32_t(picture.size()));
    duk.insert(duk.end(), picture.begin(), picture.end());
    std::vector<uint8_t> frm;
    Put32(&frm, 0);
    WriteNative(dir / "micro.duk", Bytes(duk));
    WriteNative(dir / "micro.frm", Bytes(frm));
    WriteNative(dir / "micro.hdr", Bytes(hdr));
    WriteNative(dir / "micro.tbl", Bytes(tbl));
    ASSERT_TRUE(load("micro.duk"));
    ASSERT_EQ(VideoDecoder_Decode(decoder), 1);

    auto rgb = [](int r, int g, int b) { return Screen(uint16_t(r << 10 | g << 5 | b)); };
    // Word row 0: s after the chroma = red +2 in both halves; pixel 0 adds
    // grey +1 to the high half; pixel 1 adds +4 to the low half.
    EXPECT_EQ(canvas.rows[0][0], rgb(3, 1, 1));
    EXPECT_EQ(canvas.rows[1][0], rgb(2, 0, 0));
    EXPECT_EQ(canvas.rows[0][1], rgb(3, 1, 1));
    EXPECT_EQ(canvas.rows[1][1], rgb(6, 4, 4));
    EXPECT_EQ(canvas.rows[0][3], rgb(3, 1, 1));
    // Word row 1 repeats row 0 (nothing added) until pixel 3 adds +1 high.
    EXPECT_EQ(canvas.rows[2][0], rgb(3, 1, 1));
    EXPECT_EQ(canvas.rows[3][1], rgb(6, 4, 4));
    EXPECT_EQ(canvas.rows[2][3], rgb(4, 2, 2));
    EXPECT_EQ(canvas.rows[3][3], rgb(6, 4, 4));
}

TEST_F(RizIraTest, CodeWithCountTwoEndsAfterOnePair)
{
    uint8_t record[16] = {2, 3, 5};
    const int16_t luma[8] = {0, 0, 0, 10, 0, 7, 0, 0}, chroma[8] = {0, 0, 0, 1, 0, 2, 0, 0};
    RizIraCode l, c;
    ASSERT_TRUE(RizIra_BuildCode(record, luma, chroma, &l, &c));
    EXPECT_EQ(l.pair[0][0], 2u * ((5u * 0x421u << 16) + 3u * 0x421u) + 1u);
    EXPECT_EQ(l.pair[0][1], 1u << 15);  // the odd luma value of the second index
    EXPECT_EQ(c.pair[0][0], 2u * (((1u << 10) + 2u) * 0x10001u) + 1u);
    EXPECT_EQ(c.pair[0][1], 5u + 8u * 3u);
    EXPECT_EQ(l.pair[1][0], 0u);
}

TEST_F(RizIraTest, ScaledOutputStaysInsideTheImage)
{
    const auto frames = Shapes(24, 16, 1);
    write("shapes", EncodeVideo(frames, {}));
    for (int factor : {1, 2}) {
        ResolutionFactor = factor;
        if (decoder)
            VideoDecoder_Free(decoder);
        // The player's image at factor 2 is four pixels narrower and seven
        // rows taller than the decoder's scaled size.
        const int w = factor == 2 ? 24 * 4 - 4 : 48, h = factor == 2 ? 16 * 4 : 32;
        ASSERT_TRUE(load("shapes.duk", w, h));
        EXPECT_EQ(decoder->width, 24 << factor);
        EXPECT_EQ(decoder->height, factor == 2 ? 64 - 7 : 32);
        ASSERT_EQ(VideoDecoder_Decode(decoder), 1);
        // Factor 1 doubles the picture; factor 2 spreads each word over 4x4.
        EXPECT_EQ(canvas.rows[size_t(2 * factor + 1)][size_t(w - 1)], Screen(frames[0].rgb555(23, factor == 1 ? 1 : 0)))
            << factor;
        EXPECT_EQ(canvas.rows[0][0], Screen(frames[0].rgb555(0, 0)));
    }
}

struct BadFile {
    const char* name;
    void (*spoil)(EncodedVideo* v);
};

const BadFile kBadFiles[] = {
    {"count 0", [](EncodedVideo* v) { v->tbl[16 * 7] = 0; }},
    {"odd count", [](EncodedVideo* v) { v->tbl[16 * 7] = 3; }},
    {"count above 14", [](EncodedVideo* v) { v->tbl[16 * 7] = 16; }},
    {"index above 7", [](EncodedVideo* v) { v->tbl[16 * 7 + 2] = 8; }},
    {"short table", [](EncodedVideo* v) { v->tbl.erase(v->tbl.end() - 16, v->tbl.end()); }},
    {"short header", [](EncodedVideo* v) { v->hdr.erase(v->hdr.begin() + 40, v->hdr.end()); }},
    {"zero width", [](EncodedVideo* v) { v->hdr[13] = 0; }},
    {"wider than the screen", [](EncodedVideo* v) { v->hdr[13] = 81; }},
    {"taller than the screen", [](EncodedVideo* v) { v->hdr[14] = 1; }},
};

TEST_F(RizIraTest, BrokenFilesAreRefusedAtOpen)
{
    for (const BadFile& bad : kBadFiles) {
        EncodedVideo v = EncodeVideo(Shapes(8, 8, 1), {});
        bad.spoil(&v);
        write("bad", v);
        EXPECT_EQ(VideoDecoder_Load(root(), "bad.duk"), nullptr) << bad.name;
    }
}

TEST_F(RizIraTest, BrokenFramesAreRefusedAtDecode)
{
    struct Case {
        const char* name;
        int result, lastError;
        void (*spoil)(EncodedVideo* v);
    };
    const Case cases[] = {
        // The picture size sits at bytes 4..7 of the chunk.
        {"picture of 32769 bytes", -1, RIZIRA_PICTURE_TOO_LARGE,
         [](EncodedVideo* v) { v->duk[5] = 0x80, v->duk[6] = 0, v->duk[7] = 1; }},
        {"code stream cut short", -1, RIZIRA_BAD_CODE_STREAM,
         [](EncodedVideo* v) {
             const uint32_t p = uint32_t(v->duk[4]) << 24 | uint32_t(v->duk[5]) << 16 | uint32_t(v->duk[6]) << 8 |
                                v->duk[7];
             const uint32_t shorter = p - 40;
             for (int i = 0; i < 4; ++i)
                 v->duk[size_t(4 + i)] = uint8_t(shorter >> (24 - 8 * i));
         }},
        {"frame past the end of the file", 0, RIZIRA_READ_FAILED,
         [](EncodedVideo* v) { v->frm[0] = 0x7F; }},
        {"truncated chunk", 0, RIZIRA_READ_FAILED, [](EncodedVideo* v) { v->duk.erase(v->duk.end() - 50, v->duk.end()); }},
    };
    for (const Case& c : cases) {
        EncodedVideo v = EncodeVideo(Shapes(8, 8, 1), {});
        c.spoil(&v);
        write("bad", v);
        if (decoder)
            VideoDecoder_Free(decoder);
        ASSERT_TRUE(load("bad.duk")) << c.name;
        EXPECT_EQ(VideoDecoder_Decode(decoder), c.result) << c.name;
        EXPECT_EQ(decoder->funcs->GetError(decoder), c.lastError) << c.name;
    }
}

TEST(VideoDecoderRegistry, RefusesBadFormatsAndUnknownTypes)
{
    EXPECT_FALSE(VideoDecoder_Init(0, 8, 0xE0, 0x1C, 0x03, 0));
    EXPECT_FALSE(VideoDecoder_Init(0, 32, 0xFF0000, 0x00FFFF, 0xFF, 0));
    ASSERT_TRUE(VideoDecoder_Init(0, 16, 0xF800, 0x07E0, 0x001F, 0));
    const VideoDecoderFormat* f = VideoDecoder_Format();
    EXPECT_EQ(f->bytesPerPixel, 2);
    EXPECT_EQ(f->rShift, 11);
    EXPECT_EQ(f->rLoss, 3);
    EXPECT_EQ(f->gLoss, 2);
    EXPECT_EQ(f->aLoss, 8);
    EXPECT_EQ(f->aShift, 0);
    EXPECT_EQ(VideoDecoder_Load(nullptr, "movie"), nullptr);
    EXPECT_EQ(VideoDecoder_Load(nullptr, "movie.avi"), nullptr);
    EXPECT_EQ(VideoDecoder_Lookup("duk"), &rizira_DecoderVtbl);
    VideoDecoder_Uninit();
    EXPECT_EQ(VideoDecoder_Load(nullptr, "movie.duk"), nullptr);
}

}  // namespace

}  // namespace rizira_decoder_test
