/*
 * Checks the PNG reader and writer by their results. For reading, mostly pictures described by a
 * PngSpec are encoded by MakePng and passed through Decode, and the depth, colour key and pixels
 * of the surface are compared. For writing, RoundTrip saves a surface and decodes it again, so
 * those checks depend on the reader too. Failures appear as a null surface or -1; the tests
 * capture stderr around such calls, mostly to check the message. After a failed read the stream
 * must stand where the load began.
 */
#include "graphics/files/png_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "graphics/files/png_fixtures.h"
#include "graphics/test_support.h"

namespace png_file_test {

namespace {

using gfxtest::At;
using gfxtest::Str;
using pngtest::MakePng;
using pngtest::PngSpec;

// Decodes bytes from memory; the stream starts `offset` bytes in.
SDL_Surface* Decode(const std::string& bytes, Sint64* endPosition = nullptr, size_t offset = 0)
{
    // The padding tells a return to the starting position from a rewind to 0. The string must
    // outlive the stream, because SDL reads from it without copying. SDL also refuses a memory
    // stream of size 0, so empty input needs an offset above 0.
    std::string data = std::string(offset, 'x') + bytes;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    SDL_RWseek(rw, Sint64(offset), RW_SEEK_SET);
    SDL_Surface* s = KMX_LoadPngFromStream(rw);
    // Taken before the close; the loader leaves the stream open for its caller.
    if (endPosition)
        *endPosition = SDL_RWtell(rw);
    SDL_RWclose(rw);
    return s;
}

// SDL_GetColorKey fails when the surface has no key, and then leaves *key as it was.
bool ColorKey(SDL_Surface* s, Uint32* key) { return SDL_GetColorKey(s, key) == 0; }

// Pixel x uses palette entry x. trans gives the alpha of the first entries; in PNG, entries beyond
// its end are opaque.
PngSpec Palette4(std::vector<uint8_t> trans)
{
    PngSpec s;
    s.width = 4;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    s.pixels = {0, 1, 2, 3};
    s.trans = std::move(trans);
    return s;
}

TEST(PngRead, PaletteTransparencyBecomesKeyOrAlpha)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> trans;
        int bits;
        int key;  // -1 none
    };
    // One fully clear entry can be a colour key, so {255, 0, 255} stays at 8 bits with key 1. Two
    // clear entries, or a partial one such as 128, need real alpha and come back as 32 bits.
    const Case cases[] = {
        {"one clear entry", {255, 0, 255}, 8, 1},
        {"all opaque", {255, 255}, 8, -1},
        {"two clear entries", {0, 0}, 32, -1},
        {"a partial entry", {255, 128}, 32, -1},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = Decode(MakePng(Palette4(c.trans)));
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->format->BitsPerPixel, c.bits) << c.name;
        Uint32 key = 0;
        EXPECT_EQ(ColorKey(s, &key), c.key >= 0) << c.name;
        if (c.key >= 0) {
            EXPECT_EQ(key, Uint32(c.key)) << c.name;
        }
        if (c.bits == 8) {
            const SDL_Color p = s->format->palette->colors[2];
            EXPECT_EQ(Str(Color{p.r, p.g, p.b, p.a}), Str(Color{70, 80, 90, 255})) << c.name;
            EXPECT_EQ(gfxtest::Raw(s, 3, 0), 3u) << c.name;
        } else {
            EXPECT_EQ(Str(At(s, 0, 0)), Str(Color{10, 20, 30, c.trans[0]})) << c.name;
            EXPECT_EQ(Str(At(s, 1, 0)), Str(Color{40, 50, 60, c.trans[1]})) << c.name;
            EXPECT_EQ(Str(At(s, 3, 0)), Str(Color{100, 110, 120, 255})) << c.name;
        }
        SDL_FreeSurface(s);
    }
}

TEST(PngRead, ColourTypesAndDepths)
{
    PngSpec greyAlpha;
    greyAlpha.width = 2;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    greyAlpha.pixels = {100, 200, 50, 0};

    // Two bytes a channel, high byte first. The case below wants the high bytes alone: 0x12, 0xAB
    // and 0xFE.
    PngSpec rgb16;
    rgb16.width = 1;
    rgb16.bitDepth = 16;
    rgb16.pixels = {0x12, 0x34, 0xAB, 0xCD, 0xFE, 0x01};

    PngSpec grey1;
    grey1.width = 8;
    grey1.colorType = PNG_COLOR_TYPE_GRAY;
    grey1.bitDepth = 1;
    grey1.pixels = {0xA0};  // 1 0 1 0 0 0 0 0

    PngSpec greyKey;
    greyKey.width = 2;
    greyKey.colorType = PNG_COLOR_TYPE_GRAY;
    greyKey.pixels = {7, 9};
    greyKey.transColor = true;
    greyKey.transValue.gray = 7;

    // Unlike the grey picture above, whose transparent colour becomes alpha in a 32-bit surface,
    // this one stays at 24 bits and gets a colour key.
    PngSpec rgbKey;
    rgbKey.width = 2;
    rgbKey.pixels = {1, 2, 3, 4, 5, 6};
    rgbKey.transColor = true;
    rgbKey.transValue.red = 4;
    rgbKey.transValue.green = 5;
    rgbKey.transValue.blue = 6;

    PngSpec rgbaInterlaced;
    rgbaInterlaced.width = 3;
    rgbaInterlaced.height = 3;
    rgbaInterlaced.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    rgbaInterlaced.interlaced = true;
    // Each pixel differs, so misplaced interlace passes show. Pixel (2, 2) is i = 8, which gives
    // 8, 80, 3 and alpha 247.
    for (int i = 0; i < 9; ++i)
        rgbaInterlaced.pixels.insert(rgbaInterlaced.pixels.end(), {uint8_t(i), uint8_t(10 * i), 3, uint8_t(255 - i)});

    struct Case {
        const char* name;
        const PngSpec* spec;
        int bits;
        int x, y;
        Color want;
    };
    const Case cases[] = {
        {"grey with alpha", &greyAlpha, 32, 1, 0, {50, 50, 50, 0}},
        {"16-bit RGB", &rgb16, 24, 0, 0, {0x12, 0xAB, 0xFE, 255}},
        {"1-bit grey", &grey1, 8, 2, 0, {255, 255, 255, 255}},
        {"1-bit grey dark", &grey1, 8, 1, 0, {0, 0, 0, 255}},
        {"grey transparency colour", &greyKey, 32, 0, 0, {7, 7, 7, 0}},
        {"grey transparency other", &greyKey, 32, 1, 0, {9, 9, 9, 255}},
        {"RGB transparency colour", &rgbKey, 24, 1, 0, {4, 5, 6, 255}},
        {"interlaced RGBA", &rgbaInterlaced, 32, 2, 2, {8, 80, 3, 247}},
    };
    for (const Case& c : cases) {
        SDL_Surface* s = Decode(MakePng(*c.spec));
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->format->BitsPerPixel, c.bits) << c.name;
        EXPECT_EQ(Str(At(s, c.x, c.y)), Str(c.want)) << c.name;
        SDL_FreeSurface(s);
    }
    // The pixel check above saw alpha 255 for the transparent colour, since a key is a property of
    // the surface; it is checked here on its own.
    SDL_Surface* keyed = Decode(MakePng(rgbKey));
    Uint32 key = 0;
    ASSERT_TRUE(ColorKey(keyed, &key));
    EXPECT_EQ(key, SDL_MapRGB(keyed->format, 4, 5, 6));
    SDL_FreeSurface(keyed);
}

TEST(PngRead, TruncatedOrBrokenFileFailsAndRewinds)
{
    PngSpec big;
    big.width = 64;
    big.height = 64;
    big.pixels.assign(64 * 64 * 3, 0);
    // Varied bytes keep the file from compressing to almost nothing, so that the half cut falls
    // within the picture data. For i = 1, 7919 >> 3 is 989, stored as 221.
    for (size_t i = 0; i < big.pixels.size(); ++i)
        big.pixels[i] = uint8_t(i * 7919 >> 3);
    const std::string whole = MakePng(big);
    // The 40-byte cut keeps the 8-byte signature and the 25-byte header chunk, then breaks off in
    // what follows; the 7-byte cut does not even hold the signature.
    const std::string cuts[] = {
        whole.substr(0, whole.size() / 2),
        whole.substr(0, 40),
        whole.substr(0, 7),
        "",
        "not a png at all",
    };
    for (const std::string& cut : cuts) {
        testing::internal::CaptureStderr();
        Sint64 end = -1;
        SDL_Surface* s = Decode(cut, &end, 5);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s, nullptr) << cut.size();
        EXPECT_NE(err.find("Error reading the PNG file."), std::string::npos) << err;
        EXPECT_EQ(end, 5) << cut.size();
    }
    EXPECT_EQ(KMX_LoadPngFromStream(nullptr), nullptr);
}

// A header that promises more pixels than any picture of the game has is
// refused before anything is allocated for it; the largest allowed size
// still loads.
TEST(PngRead, ImagesLargerThanTheLimitAreRefused)
{
    std::ifstream in(std::string(VRN_TEST_DATA_DIR) + "/graphics/huge_16384x16384.png", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string huge((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    testing::internal::CaptureStderr();
    Sint64 end = -1;
    SDL_Surface* s = Decode(huge, &end, 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s, nullptr);
    EXPECT_NE(err.find("PNG image too large"), std::string::npos) << err;
    EXPECT_EQ(end, 3);

    PngSpec limit;
    limit.width = 4096;
    limit.height = 4096;
    limit.colorType = 0;
    limit.bitDepth = 1;
    // At one bit a pixel a row takes 512 bytes, so the largest allowed picture needs only 2 MiB of
    // input.
    limit.pixels.assign(4096 / 8 * 4096, 0);
    SDL_Surface* ok = Decode(MakePng(limit));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->w, 4096);
    SDL_FreeSurface(ok);
    // One row more must fail, which pins the limit from both sides.
    limit.height = 4097;
    limit.pixels.assign(4096 / 8 * 4097, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Decode(MakePng(limit)), nullptr);
    testing::internal::GetCapturedStderr();
}

// Writes a surface to memory and reads it back.
SDL_Surface* RoundTrip(SDL_Surface* s)
{
    // 64 KiB is ample for the few pixels written here; a larger surface would need a larger
    // buffer.
    std::vector<char> buf(1 << 16);
    SDL_RWops* w = SDL_RWFromMem(buf.data(), int(buf.size()));
    // The last argument 0 keeps the stream open, so that its position afterwards gives the length
    // of the file.
    EXPECT_EQ(KMX_sdl_to_png(s, w, 0), 0);
    const Sint64 n = SDL_RWtell(w);
    SDL_RWclose(w);
    return Decode(std::string(buf.data(), size_t(n)));
}

TEST(PngWrite, RoundTripsKeepPixels)
{
    SDL_Surface* pal = gfxtest::NewPaletted(3, 2);
    SDL_Color colours[3] = {{1, 2, 3, 255}, {200, 100, 50, 255}, {9, 8, 7, 255}};
    SDL_SetPaletteColors(pal->format->palette, colours, 0, 3);
    // On an 8-bit surface the fill value is a palette index, which must come back as raw index 1
    // below.
    SDL_FillRect(pal, nullptr, 1);
    gfxtest::Put(pal, 2, 1, Color{9, 8, 7, 255});
    SDL_Surface* back = RoundTrip(pal);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->format->BitsPerPixel, 8);
    EXPECT_EQ(gfxtest::Raw(back, 0, 0), 1u);
    EXPECT_EQ(Str(At(back, 2, 1)), Str(Color{9, 8, 7, 255}));
    SDL_FreeSurface(back);
    SDL_FreeSurface(pal);

    struct Case {
        const char* name;
        SDL_Surface* surface;
        int bits;
        Color want;
    };
    SDL_Surface* screen = gfxtest::NewCanvas(5, 4, false);  // 32 bits, red in the high byte, no alpha
    SDL_Surface* withAlpha = gfxtest::NewCanvas(5, 4, true);
    SDL_Surface* rgba = SDL_CreateRGBSurfaceWithFormat(0, 5, 4, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* rgb24 = SDL_CreateRGBSurfaceWithFormat(0, 5, 4, 24, SDL_PIXELFORMAT_RGB24);
    SDL_Surface* rgb565 = SDL_CreateRGBSurfaceWithFormat(0, 5, 4, 16, SDL_PIXELFORMAT_RGB565);
    // Formats without alpha read back as 255. In 5-6-5 bits, 10, 20 and 30 are stored as 1, 5 and
    // 3, and return as 8, 20 and 24.
    const Case cases[] = {
        {"screen format", screen, 32, {10, 20, 30, 255}},
        {"screen format with alpha", withAlpha, 32, {10, 20, 30, 128}},
        {"RGBA bytes", rgba, 32, {10, 20, 30, 128}},
        {"RGB bytes", rgb24, 24, {10, 20, 30, 255}},
        {"16-bit", rgb565, 24, {8, 20, 24, 255}},
    };
    for (const Case& c : cases) {
        gfxtest::Fill(c.surface, Color{0, 0, 0, 255});
        // The last pixel of the last row, so an error in row length or row order moves it.
        gfxtest::Put(c.surface, 4, 3, Color{10, 20, 30, 128});
        SDL_Surface* b = RoundTrip(c.surface);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->w, 5);
        EXPECT_EQ(b->h, 4);
        EXPECT_EQ(b->format->BitsPerPixel, c.bits) << c.name;
        EXPECT_EQ(Str(At(b, 4, 3)), Str(c.want)) << c.name;
        EXPECT_EQ(At(b, 0, 0).a, 255) << c.name;
        SDL_FreeSurface(b);
        SDL_FreeSurface(c.surface);
    }
}

size_t RefuseWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }
// A custom close has to free the SDL_RWops itself. data1 points at the test's counter.
int CountClose(SDL_RWops* rw)
{
    ++*static_cast<int*>(rw->hidden.unknown.data1);
    SDL_FreeRW(rw);
    return 0;
}

TEST(PngWrite, ErrorsAreReportedAsWritingAndCloseOnce)
{
    SDL_Surface* s = gfxtest::NewCanvas(4, 4, false);
    int closes = 0;
    SDL_RWops* rw = SDL_AllocRW();
    rw->write = RefuseWrite;
    rw->close = CountClose;
    rw->hidden.unknown.data1 = &closes;
    testing::internal::CaptureStderr();
    // The last argument 1 hands the stream to the writer, which must close it once even though the
    // write failed.
    EXPECT_EQ(KMX_sdl_to_png(s, rw, 1), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error writing the PNG file."), std::string::npos) << err;
    EXPECT_EQ(closes, 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(KMX_sdl_to_png(s, nullptr, 1), -1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Argument 2 to KMX_sdl_to_png can't be NULL\n");
    SDL_FreeSurface(s);

    closes = 0;
    rw = SDL_AllocRW();
    // No write callback is set: a null surface must be refused before anything is written, yet the
    // stream is still closed.
    rw->close = CountClose;
    rw->hidden.unknown.data1 = &closes;
    testing::internal::CaptureStderr();
    EXPECT_EQ(KMX_sdl_to_png(nullptr, rw, 1), -1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Argument 1 to KMX_sdl_to_png can't be NULL\n");
    EXPECT_EQ(closes, 1);
}

}  // namespace

}  // namespace png_file_test
