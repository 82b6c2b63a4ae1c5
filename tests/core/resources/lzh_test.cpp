#include "core/resources/lzh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace lzh_test {

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t>& input, size_t piece = 4096)
{
    std::vector<uint8_t> out(input.size() * 2 + 64);
    LzhStream* s = LzhStream_openMemory(out.data(), out.size(), LZH_WRITE);
    EXPECT_NE(s, nullptr);
    for (size_t pos = 0; pos < input.size(); pos += piece) {
        size_t n = std::min(piece, input.size() - pos);
        EXPECT_EQ(LzhStream_write(input.data() + pos, 1, n, s), n);
    }
    uint32_t size = LzhStream_close(s);
    out.resize(size);
    return out;
}

std::vector<uint8_t> Decompress(std::vector<uint8_t> packed, size_t piece)
{
    LzhStream* s = LzhStream_openMemory(packed.data(), packed.size(), LZH_READ);
    EXPECT_NE(s, nullptr);
    if (!s)
        return {};
    uint32_t length = 0;
    LzhStream_length(s, &length);
    std::vector<uint8_t> out(length);
    size_t pos = 0;
    while (pos < length) {
        size_t n = LzhStream_read(out.data() + pos, 1, piece, s);
        if (n == 0)
            break;
        pos += n;
    }
    EXPECT_EQ(LzhStream_close(s), pos);
    out.resize(pos);
    return out;
}

std::vector<uint8_t> TestData(size_t n, unsigned seed)
{
    // Text-like data: words from a small vocabulary with random bytes mixed in,
    // so that both literals and matches occur.
    static const char* words[] = {"star", "ship ", "quasispace", "  ", "crew", "\n", "fuel", "lander "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    while (v.size() < n) {
        if (rng() % 5 == 0) {
            v.push_back(static_cast<uint8_t>(rng()));
        } else {
            const char* w = words[rng() % 8];
            v.insert(v.end(), w, w + std::strlen(w));
        }
    }
    v.resize(n);
    return v;
}

// Streams worked out by hand from the algorithm: the initial tree pairs the
// 270 leaves in symbol order ('A' is 8 bits, 00100101; the match of length 3,
// symbol 256, is 11100100 after one 'A'), a match position's upper 6 bits
// use the fixed 3-to-8-bit prefix code (distance 0: 000, then 6 low bits),
// bits go most significant first and the last byte is padded with zeros.
// These pin the format, which a round trip through our own encoder cannot.
TEST(Lzh, KnownStreamsMatchTheFormat)
{
    struct Case {
        const char* text;
        std::vector<uint8_t> packed;
    };
    const Case cases[] = {
        {"A", {0x01, 0x00, 0x00, 0x00, 0x25}},
        {"AB", {0x02, 0x00, 0x00, 0x00, 0x25, 0x26}},
        // 'A', then a match of 3 at distance 0 (the byte before r).
        {"AAAA", {0x04, 0x00, 0x00, 0x00, 0x25, 0xE4, 0x00, 0x00}},
        // 16 blanks match the initial window (symbol 269, 11110001, at
        // distance 15: 000 001111), then the last 4 (symbol 257, 11100101,
        // at distance 11: 000 001011).
        {"                    ", {0x14, 0x00, 0x00, 0x00, 0xF1, 0x07, 0xF2, 0x82, 0xC0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> input(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(Compress(input), c.packed) << c.text;
        for (size_t piece : {1, 3})
            EXPECT_EQ(Decompress(c.packed, piece), input) << c.text;
    }
}

TEST(Lzh, RoundTripsAcrossSizesAndPieces)
{
    for (size_t n : {0, 1, 15, 16, 17, 100000}) {
        std::vector<uint8_t> input = TestData(n, static_cast<unsigned>(n));
        std::vector<uint8_t> packed = Compress(input, n == 100000 ? 777 : 4096);
        if (n == 0) {
            EXPECT_TRUE(packed.empty());
            continue;
        }
        for (size_t piece : {1, 3, 4096})
            EXPECT_EQ(Decompress(packed, piece), input) << n << " bytes in pieces of " << piece;
    }
}

TEST(Lzh, RebuildsTheTreeAndStaysInStep)
{
    // Enough symbols to reach the root frequency limit several times.
    std::vector<uint8_t> input;
    std::mt19937 rng(7);
    for (int i = 0; i < 300000; ++i)
        input.push_back(static_cast<uint8_t>(rng() % 7 == 0 ? rng() : 'a' + rng() % 3));
    EXPECT_EQ(Decompress(Compress(input), 4096), input);
}

TEST(Lzh, BlanksMatchTheInitialWindow)
{
    std::vector<uint8_t> blanks(20, ' ');
    std::vector<uint8_t> packed = Compress(blanks);
    EXPECT_LT(packed.size(), 4u + 8u);
    EXPECT_EQ(Decompress(packed, 3), blanks);
    std::vector<uint8_t> run(5000, 'x');
    std::vector<uint8_t> packedRun = Compress(run);
    EXPECT_LT(packedRun.size(), 1000u);
    EXPECT_EQ(Decompress(packedRun, 1), run);
}

TEST(Lzh, ReadDeliversWholeItemsOnly)
{
    std::vector<uint8_t> input = TestData(10, 3);
    std::vector<uint8_t> packed = Compress(input);
    LzhStream* s = LzhStream_openMemory(packed.data(), packed.size(), LZH_READ);
    ASSERT_NE(s, nullptr);
    uint8_t out[16] = {};
    EXPECT_EQ(LzhStream_read(out, 4, 4, s), 2u);
    EXPECT_EQ(std::memcmp(out, input.data(), 8), 0);
    EXPECT_EQ(LzhStream_read(out, 4, 1, s), 0u);
    EXPECT_EQ(LzhStream_read(out, 1, 5, s), 2u);
    EXPECT_EQ(LzhStream_read(out, 1, 1, s), 0u);
    EXPECT_EQ(LzhStream_close(s), 10u);
    EXPECT_EQ(LzhStream_read(out, 1, 1, nullptr), 0u);
    EXPECT_EQ(LzhStream_close(nullptr), 0u);
}

TEST(Lzh, RefusesUncompressedAndShortHeaders)
{
    uint8_t marker[8] = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    EXPECT_EQ(LzhStream_openMemory(marker, sizeof marker, LZH_READ), nullptr);
    EXPECT_EQ(LzhStream_openMemory(marker, 3, LZH_READ), nullptr);
}

TEST(Lzh, EmptyWriteLeavesAZeroHeader)
{
    uint8_t buf[8];
    std::memset(buf, 0xAA, sizeof buf);
    LzhStream* s = LzhStream_openMemory(buf, sizeof buf, LZH_WRITE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LzhStream_write(buf, 1, 0, s), 0u);
    EXPECT_EQ(LzhStream_close(s), 0u);
    EXPECT_EQ(buf[0] | buf[1] | buf[2] | buf[3], 0);
}

TEST(Lzh, TruncatedOrHostileInputStaysInBounds)
{
    std::vector<uint8_t> input = TestData(5000, 11);
    std::vector<uint8_t> packed = Compress(input);
    // Cut the stream short: the decoder reads zeros past the end, never
    // past the buffer, and still stops at the stated length.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_EQ(Decompress(cut, 100).size(), input.size());
    // A huge stated length with garbage bits ends when the caller stops.
    std::vector<uint8_t> junk = {0xFF, 0xFF, 0xFF, 0x7F, 0x12, 0x34};
    LzhStream* s = LzhStream_openMemory(junk.data(), junk.size(), LZH_READ);
    ASSERT_NE(s, nullptr);
    std::vector<uint8_t> out(65535);
    EXPECT_EQ(LzhStream_read(out.data(), 1, out.size(), s), out.size());
    LzhStream_close(s);
}

TEST(Lzh, WriteThatDoesNotFitReportsFailure)
{
    std::vector<uint8_t> input = TestData(5000, 5);
    std::vector<uint8_t> small(64, 0);
    LzhStream* s = LzhStream_openMemory(small.data(), small.size(), LZH_WRITE);
    ASSERT_NE(s, nullptr);
    LzhStream_write(input.data(), 1, input.size(), s);
    EXPECT_EQ(LzhStream_close(s), 0u);
}

}  // namespace

}  // namespace lzh_test
