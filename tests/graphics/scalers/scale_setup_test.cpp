/*
 * Tests the set-up work the scalers depend on: growing and clipping the update rectangle, building
 * the colour tables, and choosing a scaler family. The table tests call Scale_BuildYuvTables
 * first, then compare entries and distances with worked values. The family tests swap in a fake
 * processor query, set a forced platform number and call Scale_PrepPlatform, which logs its
 * choice, records it in ScalePlatform and returns the scaler for the flags. The query pointer and
 * the forced number are globals, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/options/option_globals.h"
#include "fakes/log_capture.h"
#include "graphics/scalers/scale_tables.h"
#include "graphics/scalers/scaler.h"
#include "scaler_test_support.h"

namespace scale_setup_test {

namespace {

struct ExpandCase {
    SDL_Rect in;
    int margin;
    SDL_Rect out;
};

TEST(ScaleExpandRect, GrowsByTheMarginClippedToTheLimit)
{
    const SDL_Rect limit{0, 0, 4, 4};
    // Each edge moves out by the margin and is clipped on its own, so the size need not grow by
    // twice the margin. For {3, 3, 1, 1} with margin 2, the left edge goes from 3 to 1 and the
    // right edge from 4 to 6, cut back to 4: width 3.
    const ExpandCase cases[] = {
        {{0, 0, 1, 1}, 2, {0, 0, 3, 3}},
        {{3, 3, 1, 1}, 2, {1, 1, 3, 3}},
        {{1, 1, 2, 2}, 1, {0, 0, 4, 4}},
        {{1, 1, 1, 1}, 1, {0, 0, 3, 3}},
        {{2, 0, 1, 4}, 1, {1, 0, 3, 4}},
        {{-3, -3, 10, 10}, 2, {0, 0, 4, 4}},  // already beyond every edge
    };
    for (const ExpandCase& c : cases) {
        SDL_Rect r = c.in;
        Scale_ExpandRect(&r, c.margin, &limit);
        EXPECT_EQ(r.x, c.out.x) << c.in.x << "," << c.in.y << " m" << c.margin;
        EXPECT_EQ(r.y, c.out.y);
        EXPECT_EQ(r.w, c.out.w);
        EXPECT_EQ(r.h, c.out.h);
    }
}

TEST(ScaleExpandRect, HugeValuesDoNotOverflow)
{
    const SDL_Rect limit{0, 0, 320, 240};
    // Here x + w does not fit in 32 bits, and the rectangle starts beyond the limit. Clipping may
    // leave a zero or a negative size; both count as empty.
    SDL_Rect r{INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX};
    Scale_ExpandRect(&r, 2, &limit);
    EXPECT_LE(r.w, 0);  // nothing left to scale
    EXPECT_LE(r.h, 0);
}

TEST(ScaleYuvTables, EntriesFollowTheWidenedChannels)
{
    Scale_BuildYuvTables();
    // The 5-bit channels are widened as c << 3 | c >> 3 (31 -> 251), which
    // the triscan and hq2x results rely on; so white has luma 250, not 254,
    // and pure red 0x4B2A7E rather than 0x4C2A7F (values of a c >> 2
    // widening).
    EXPECT_EQ(Scale_YuvTable[0x7FFF], 0x00FA4040u);
    // The index packs five bits each of red, green and blue from the top down, so 0x7C00 is full
    // red alone. Luma sits from bit 16 up, and a colour without hue has 0x40 in both lower bytes.
    EXPECT_EQ(Scale_YuvTable[0x7C00], 0x004B2A7Eu);
    EXPECT_EQ(Scale_YuvTable[0], 0x00004040u);
    // Greys: 0x40 -> luma 64, 0x48 -> 72, 0x80 -> 129, 0xBF -> 185, 0xC0 -> 194.
    const struct {
        uint32_t grey, luma;
    } greys[] = {{0x40, 64}, {0x48, 72}, {0x80, 129}, {0xBF, 185}, {0xC0, 194}};
    for (auto g : greys) {
        // Dropping three bits makes luma move in steps: 0xBF becomes 23 and widens to 186, while
        // 0xC0 becomes 24 and widens to 195.
        uint32_t c5 = g.grey >> 3;
        EXPECT_EQ(Scale_YuvTable[c5 << 10 | c5 << 5 | c5], g.luma << 16 | 0x4040u) << g.grey;
    }
    // The coefficients add up to almost 1 << 15 but the shift is 14, so this scale is doubled:
    // white gives 152 + 299 + 58 = 509.
    EXPECT_EQ(Scale_LumaTable[0][255], (9794 * 255) >> 14);
    EXPECT_EQ(Scale_LumaTable[1][255] + Scale_LumaTable[2][255] + Scale_LumaTable[0][255], 509);
    // Negative products round toward minus infinity.
    EXPECT_EQ(Scale_YuvDiffTable[0][255 - 50], -30);
    // The column is the channel difference plus 255, so differences from -255 to 255 map to
    // columns 0 to 510.
    EXPECT_EQ(Scale_YuvDiffTable[1][255 + 50], -9);
    EXPECT_EQ(Scale_YuvDiffTable[8][255 + 255], (-1339 * 255) >> 14);
}

uint32_t Grey(uint32_t v) { return v << 24 | v << 16 | v << 8; }

TEST(ScaleYuvTables, DistancesOfGreys)
{
    Scale_BuildYuvTables();
    const ScaleShifts s{24, 16, 8};
    // Rounding down makes the table distance depend on the order of the two colours. The 5-bit
    // distance cannot tell 0xB0 from 0xB2, since both shift down to 22, and gives 96 for either.
    const struct {
        uint32_t a, b;
        int table, yuv5;
    } cases[] = {
        {0x80, 0xB0, 99, 96},
        {0x80, 0xB8, 115, 112},
        {0x80, 0xB2, 103, 96},  // darker to lighter
        {0xB2, 0x80, 100, 96},  // lighter to darker: one unit of rounding less
        {0x80, 0x80, 0, 0},
    };
    for (auto c : cases) {
        EXPECT_EQ(Scale_TableDistance(Grey(c.a), Grey(c.b), s), c.table) << std::hex << c.a << "->" << c.b;
        EXPECT_EQ(Scale_Yuv5Distance(Grey(c.a), Grey(c.b), s), c.yuv5) << std::hex << c.a << "->" << c.b;
        // The pair 0xB2, 0x80 lies exactly on the limit of 100 and must not count as below it.
        EXPECT_EQ(Scale_TableDistanceBelow(Grey(c.a), Grey(c.b), s, 100), c.table < 100);
    }
}

// The processor the family choice sees.
ScaleCpuFeatures fakeCpu;
// Scale_QueryCpu is a plain function pointer and carries no state, so the answer comes from a
// global that must be set before Scale_PrepPlatform is called.
ScaleCpuFeatures FakeCpu() { return fakeCpu; }

class ScalePrepPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldQuery_ = Scale_QueryCpu;
        oldForced_ = ForcedScalePlatform;
        Scale_QueryCpu = FakeCpu;
        format_ = SDL_AllocFormat(SDL_PIXELFORMAT_RGBX8888);  // red 0xFF000000, blue 0x0000FF00
    }
    void TearDown() override
    {
        Scale_QueryCpu = oldQuery_;
        ForcedScalePlatform = oldForced_;
        SDL_FreeFormat(format_);
    }
    ScaleCpuFeatures (*oldQuery_)(void);
    int32_t oldForced_;
    SDL_PixelFormat* format_;
};

constexpr ScaleCpuFeatures kNoSimd{false, false, false, false, false};
constexpr ScaleCpuFeatures kModern{true, true, true, false, false};
constexpr ScaleCpuFeatures kK6{true, false, true, true, false};  // 3DNow and MMX, no SSE
// Differs from kK6 only in the 3DNow flag, which is enough to move detection from platform 4 to 2.
constexpr ScaleCpuFeatures kMmxOnly{true, false, true, false, false};
constexpr ScaleCpuFeatures kAltiVec{false, false, false, false, true};

TEST_F(ScalePrepPlatformTest, FamilyChoiceTable)
{
    if (!Scale_HaveSimdFamilies())
        GTEST_SKIP() << "this build has no SIMD families";
    const std::string sse = "Screen scalers are using SSE/MMX-Ext/MMX code";
    const std::string now = "Screen scalers are using 3DNow/MMX code";
    const std::string mmx = "Screen scalers are using MMX code";
    const std::string optC = "Screen scalers are using optimized C code";
    const std::string alti = "Screen scalers would use AltiVec code if someone actually wrote it";
    // Forced 0 means detection, 1 asks for C and 2 to 4 name a SIMD family. With known masks the C
    // choice is recorded as 6, even when 1 was forced.
    const struct {
        int32_t forced;
        ScaleCpuFeatures cpu;
        int32_t platform;
        std::string message;
        const ScalerEntry* family;
    } cases[] = {
        {0, kModern, 3, sse, Scale_SseFamily},
        {0, kK6, 4, now, Scale_3DNowFamily},
        {0, kMmxOnly, 2, mmx, Scale_MmxFamily},
        {0, kNoSimd, 6, optC, Scale_CFamily},
        {0, kAltiVec, 6, alti, Scale_CFamily},
        {1, kModern, 6, optC, Scale_CFamily},
        {2, kModern, 2, mmx, Scale_MmxFamily},
        {3, kModern, 3, sse, Scale_SseFamily},
        {4, kK6, 4, now, Scale_3DNowFamily},
        {3, kK6, 4, now, Scale_3DNowFamily},          // forced SSE without SSE: detection
        {4, kModern, 3, sse, Scale_SseFamily},        // forced 3DNow without 3DNow: detection
        {2, kNoSimd, 6, optC, Scale_CFamily},         // forced MMX without MMX: generic
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps an earlier case's message from satisfying this one.
        LogCapture log;
        ForcedScalePlatform = c.forced;
        fakeCpu = c.cpu;
        ScalerFunc f = Scale_PrepPlatform(0, format_);
        EXPECT_EQ(ScalePlatform, c.platform) << "forced " << c.forced;
        EXPECT_TRUE(log.contains(c.message)) << "forced " << c.forced << ": " << log.text();
        // Row 5 is the one that flags of 0 select.
        EXPECT_EQ(f, c.family[5].func) << "forced " << c.forced;
    }
}

TEST_F(ScalePrepPlatformTest, ForcedFamilyThatTheProcessorLacksIsReported)
{
    if (!Scale_HaveSimdFamilies())
        GTEST_SKIP() << "this build has no SIMD families";
    LogCapture log;
    ForcedScalePlatform = 4;
    fakeCpu = kMmxOnly;
    Scale_PrepPlatform(0, format_);
    EXPECT_TRUE(log.contains("Screen scalers cannot use the forced 3DNow code on this processor; detecting instead"))
        << log.text();
    EXPECT_EQ(ScalePlatform, 2);
    // The warning itself mentions "3DNow code", so the longer text is needed to show that the
    // family was not announced.
    EXPECT_FALSE(log.contains("3DNow/MMX code"));
}

TEST_F(ScalePrepPlatformTest, UnknownLayoutWarnsAndUsesGenericCode)
{
    LogCapture log;
    ForcedScalePlatform = 1;
    fakeCpu = kModern;
    SDL_PixelFormat* odd = SDL_AllocFormat(SDL_PIXELFORMAT_ABGR4444);
    // Only the masks are read: make them 0x00FF0000 red, 0x0000FF00 blue.
    odd->Rmask = 0x00FF0000u;
    odd->Bmask = 0x0000FF00u;
    ScalerFunc f = Scale_PrepPlatform(kScaleHq, odd);
    EXPECT_TRUE(log.contains("Scale_PrepPlatform(): unknown masks (Red 00ff0000, Blue 0000ff00)")) << log.text();
    EXPECT_TRUE(log.contains("Screen scalers are using slow generic C code"));
    // Platform 1 marks the generic code for unknown masks, as opposed to 6 for C code with a known
    // layout.
    EXPECT_EQ(ScalePlatform, 1);
    EXPECT_EQ(f, Scale_Hq2x_C);
    SDL_FreeFormat(odd);
}

TEST_F(ScalePrepPlatformTest, FlagsPickTheFirstMatchingRow)
{
    ForcedScalePlatform = 1;
    fakeCpu = kNoSimd;
    LogCapture log;
    // Overlapping flags show the row order: 0x18 gives bilinear before biadapt, and 0xC0 gives
    // triscan before hq2x.
    const struct {
        uint32_t flags;
        ScalerFunc f;
    } cases[] = {
        {0, Scale_Nearest_C},           {0x001 | 0x004, Scale_Nearest_C}, {0x08, Scale_Bilinear_C},
        {0x18, Scale_Bilinear_C},       {0x10, Scale_Biadapt},            {0x20, Scale_Biadv_C},
        {0x40, Scale_Triscan_C},        {0x80, Scale_Hq2x_C},             {0xC0, Scale_Triscan_C},
    };
    for (auto c : cases)
        EXPECT_EQ(Scale_PrepPlatform(c.flags, format_), c.f) << std::hex << c.flags;
}

TEST_F(ScalePrepPlatformTest, LaneConstantsFollowTheFormat)
{
    Scale_PrepMMX(format_);  // red shift 24, green 16, blue 8
    // Each channel has the 16-bit lane matching its byte, so red at shift 24 uses the top lane.
    // Multiplying by 1024, 32 and 1 equals shifting by 10, 5 and 0, which forms the index into
    // Scale_YuvTable.
    EXPECT_EQ(Scale_MmxIndexMul, 1024ull << 48 | 32ull << 32 | 1ull << 16);
    EXPECT_EQ(Scale_MmxLumaCoef, 9794ull << 48 | 19224ull << 32 | 3749ull << 16);
    EXPECT_EQ(Scale_MmxThresholds, 0x0040120Cull);
}

}  // namespace

}  // namespace scale_setup_test
