#include "game/ui/worlds/planet_surface.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/runtime/random.h"

namespace planet_surface_test {

namespace {

uint64_t Fnv(const void* data, size_t n, uint64_t h = 1469598103934665603ull)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

struct Surface {
    std::vector<int8_t> map;
    int W, H;
};

Surface Generate(const SurfaceType& type, uint32_t seed, int W, int H, bool planetTexture,
                 SurfaceGrid grid = SurfaceGrid{0, 0})
{
    Surface s{std::vector<int8_t>(static_cast<size_t>(W) * H, 0x55), W, H};
    RandomGen* rng = RandomGen_newSeeded(1);
    RandomGen_seed(rng, seed);
    const TopographyJob job{s.map.data(), W, H, grid.L ? grid : SurfaceGridFor(planetTexture), planetTexture, rng};
    GenerateTopography(job, type);
    RandomGen_delete(rng);
    return s;
}

// A grey ramp: palette index p is (p, p, p) for 0..255.
std::vector<uint8_t> GreyMap()
{
    std::vector<uint8_t> m{0, 255};
    for (int p = 0; p < 256; ++p)
        m.insert(m.end(), {uint8_t(p), uint8_t(p), uint8_t(p)});
    return m;
}

std::vector<uint8_t> IdentityXlat()
{
    std::vector<uint8_t> x(6 + 256);
    for (int i = 0; i < 256; ++i)
        x[6 + i] = static_cast<uint8_t>(i);
    return x;
}

struct GoldenCase {
    const char* name;
    SurfaceType type;
    uint32_t seed;
    int W, H;
    bool planetTexture;
    uint64_t elevation;  // hash of the elevation map
    uint64_t relief;     // hash of the relief map made from it
};

// Sizes: the orbit view at factors 0 and 1 in both lander styles, the 3DO
// window's narrow map, and a small interplanetary sphere.
const GoldenCase kGolden[] = {
    {"cratered", {0x00, {40, 2, 20, 0}}, 0x1234u, 243, 67, false, 0x686f0e76bbdf50a1ull, 0x6af7daeb29703d88ull},
    {"cratered_texture", {0x00, {40, 2, 20, 0}}, 0x1234u, 243, 67, true, 0x838dee32247b4fe9ull, 0x566c1d745b464ed3ull},
    {"noisy", {0x04, {30, 3, 12, 0xF0}}, 0xBEEFu, 210, 67, false, 0x4b09e1de6b0fbf96ull, 0x8e3d39d9b0a22bfcull},
    {"noisy_large", {0x04, {30, 3, 12, 0xF0}}, 0xBEEFu, 420, 134, false, 0x9d336bbd6976a01cull, 0x61c9e516de60471full},
    {"narrow_window", {0x04, {15, 4, 30, 10}}, 77u, 177, 67, false, 0x21e5c43de709efc1ull, 0xd0001caf5e4ccea0ull},
    {"gas_giant", {0x08, {8, 3, 0, 0}}, 0x00C0FFEEu, 243, 67, false, 0xaccc19769aa6f6e8ull, 0xe84343b951ae13e5ull},
    {"gas_giant_texture", {0x08, {10, 2, 0, 0}}, 99u, 243, 67, true, 0x6a7d03efe084eedeull, 0xa5c6bbcaeff29c69ull},
    {"gas_giant_small", {0x08, {6, 3, 0, 0}}, 4242u, 40, 40, false, 0x1ff42811b7380534ull, 0xe63bb4b3e7fa3456ull},
    {"flat", {0x0C, {40, 2, 20, 5}}, 5u, 243, 67, false, 0x7d3f135b1efd38f9ull, 0x7d3f135b1efd38f9ull},
    {"many_faults", {0x84, {250, 2, 80, 200}}, 9001u, 243, 67, true, 0xafafcdd6066e6485ull, 0xe990f7f8ce3dda8full},
    {"dense_craters", {0x50, {500, 1, 100, 190}}, 77777u, 243, 67, true, 0xa0bb8c97d657f1c5ull, 0x7ada299b2a20c15cull},
    {"steep_faults", {0x00, {200, 100, 0, 0}}, 31337u, 243, 67, false, 0x38835ce7771288adull, 0x37b3c49c7a026d45ull},
};

class SurfaceGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SurfaceGolden, ElevationAndReliefHashesArePinned)
{
    const GoldenCase& c = GetParam();
    Surface s = Generate(c.type, c.seed, c.W, c.H, c.planetTexture);
    const uint64_t elevation = Fnv(s.map.data(), s.map.size());
    ComputeReliefMap(s.map.data(), s.W, s.H);
    const uint64_t relief = Fnv(s.map.data(), s.map.size());
    EXPECT_EQ(elevation, c.elevation) << c.name;
    EXPECT_EQ(relief, c.relief) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Types, SurfaceGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlanetSurface, SameSeedSameSurfaceOtherSeedOther)
{
    const SurfaceType type{0x04, {30, 3, 12, 0}};
    const Surface a = Generate(type, 1000, 243, 67, false);
    const Surface b = Generate(type, 1000, 243, 67, false);
    const Surface c = Generate(type, 1001, 243, 67, false);
    EXPECT_EQ(a.map, b.map);
    EXPECT_NE(a.map, c.map);
}

TEST(PlanetSurface, LayoutIsTheSameAtEveryMapSize)
{
    // Craters only (no faults, no noise): the same seed places them at the
    // same logical spots, so at twice the size each crater's lowest floor
    // point lands at twice the place, within the rounding of the scaling.
    const SurfaceType type{0x00, {0, 5, 1, 0}};
    const Surface small = Generate(type, 2024, 210, 67, false);
    const Surface big = Generate(type, 2024, 420, 134, false);
    auto lowest = [](const Surface& s) {
        int best = 0;
        for (int i = 1; i < s.W * s.H; ++i)
            if (s.map[i] < s.map[best])
                best = i;
        return std::pair<int, int>(best % s.W, best / s.W);
    };
    const auto [sx, sy] = lowest(small);
    const auto [bx, by] = lowest(big);
    EXPECT_NEAR(bx, 2 * sx, 3);
    EXPECT_NEAR(by, 2 * sy, 3);
}

TEST(PlanetSurface, FlatWorldHasTheColourOfItsBaseElevation)
{
    const SurfaceType type{0x0C, {40, 2, 20, 0xFFFB}};  // base elevation -5
    const Surface s = Generate(type, 77, 64, 20, false);
    for (int8_t h : s.map)
        ASSERT_EQ(h, 0);
    const std::vector<uint8_t> grey = GreyMap();
    std::vector<uint8_t> xlat = IdentityXlat();
    std::vector<Color> img(64 * 20);
    ASSERT_TRUE(ColorizeElevation(img.data(), s.map.data(), 64, 20, false, type,
                                  SurfacePalette{grey.data(), grey.size(), xlat.data()}, false));
    for (Color c : img)
        ASSERT_EQ(c, (Color{0, 0, 0, 255}));  // 0 - 5 clamps to index 0

    const SurfaceType raised{0x0C, {0, 0, 0, 40}};
    ASSERT_TRUE(ColorizeElevation(img.data(), s.map.data(), 64, 20, false, raised,
                                  SurfacePalette{grey.data(), grey.size(), xlat.data()}, false));
    EXPECT_EQ(img[0], (Color{40, 40, 40, 255}));
}

TEST(PlanetSurface, ColourIndexClampsForWorldsAndWrapsForGasGiants)
{
    struct Case {
        int h, offset;
        bool gas, wrap;
        int index;
    } cases[] = {
        {100, 200, false, false, 255}, {-100, 20, false, false, 0},  {10, 20, false, false, 30},
        {100, 200, true, true, 44},    {-100, 20, true, true, 176},  {-100, 20, true, false, 156},
        {5, 256, false, false, 255},   {-3, 256, true, true, 253},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SurfaceColorIndex(c.h, c.offset, c.gas, c.wrap), c.index) << c.h << " " << c.offset;
}

TEST(PlanetSurface, PaletteIndexOutsideTheMapReadsTheNearestEntry)
{
    // Palette indexes 10..12 only.
    const uint8_t map[] = {10, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(PaletteColor(map, sizeof map, 11), (Color{4, 5, 6, 255}));
    EXPECT_EQ(PaletteColor(map, sizeof map, 0), (Color{1, 2, 3, 255}));
    EXPECT_EQ(PaletteColor(map, sizeof map, 200), (Color{7, 8, 9, 255}));
    // A map that claims more entries than it holds reads its last stored one.
    const uint8_t shortMap[] = {0, 255, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(PaletteColor(shortMap, sizeof shortMap, 255), (Color{4, 5, 6, 255}));
}

TEST(PlanetSurface, NoTranslateTableLeavesTheImageBlank)
{
    const std::vector<uint8_t> grey = GreyMap();
    std::vector<int8_t> map(16, 3);
    std::vector<Color> img(16, Color{9, 9, 9, 9});
    EXPECT_FALSE(ColorizeElevation(img.data(), map.data(), 4, 4, false, SurfaceType{0, {}},
                                   SurfacePalette{grey.data(), grey.size(), nullptr}, false));
    EXPECT_EQ(img[5], (Color{9, 9, 9, 9}));
}

TEST(PlanetSurface, OvalHasARimRoundASunkenFloor)
{
    // A 5 x 5 span (radii 2) at (1, 1) in a 7 x 7 map: + rim, - floor.
    std::vector<int8_t> map(49, 0);
    AddOvalDelta(1, 1, 4, 4, map.data(), 5, -3, false, 7, 7);
    const int8_t expect[49] = {
        0, 0, 0, 0, 0, 0, 0,   //
        0, 0, 5, 5, 5, 0, 0,   // top row: all outline
        0, 5, -3, -3, -3, 5, 0,  //
        0, 5, -3, -3, -3, 5, 0,  //
        0, 5, -3, -3, -3, 5, 0,  //
        0, 0, 5, 5, 5, 0, 0,   //
        0, 0, 0, 0, 0, 0, 0,   //
    };
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(map[i], expect[i]) << "at " << i % 7 << "," << i / 7;
}

TEST(PlanetSurface, OvalWrapsAcrossTheSeamAndClearsFirstWhenAsked)
{
    std::vector<int8_t> map(8 * 5, 100);
    // Centre on column 0: the left half lands on columns 6 and 7.
    AddOvalDelta(-2, 0, 4, 4, map.data(), 1, 2, true, 8, 5);
    EXPECT_EQ(map[2 * 8 + 0], 2);  // middle row, centre: floor after clearing
    EXPECT_EQ(map[2 * 8 + 6], 1);  // left rim, wrapped
    EXPECT_EQ(map[2 * 8 + 2], 1);  // right rim
    EXPECT_EQ(map[2 * 8 + 4], 100);  // outside the oval
    // Rows outside the map are left out, values wrap as bytes.
    std::vector<int8_t> edge(8 * 2, 127);
    AddOvalDelta(0, -2, 4, 4, edge.data(), 1, 1, false, 8, 2);
    EXPECT_EQ(edge[0 * 8 + 2], -128);
}

TEST(PlanetSurface, FaultStepPastTheLimitsLeavesThePixelUnchanged)
{
    // One pass with a step of 100 over a map at +120: the raised run would
    // reach 220 and stays at 120, the lowered run goes to 20.
    std::vector<int8_t> map(30 * 4, 120);
    RandomGen* rng = RandomGen_newSeeded(5);
    const TopographyJob job{map.data(), 30, 4, SurfaceGridFor(false), false, rng};
    ApplyFaultBands(job, 1, map.data(), 30, 4, 100);
    RandomGen_delete(rng);
    int kept = 0, lowered = 0;
    for (int8_t h : map) {
        ASSERT_TRUE(h == 120 || h == 20) << int(h);
        (h == 120 ? kept : lowered)++;
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(lowered, 0);
    // With a mid-range map every pixel moves by exactly one step per pass.
    std::vector<int8_t> zero(30 * 4, 0);
    RandomGen* rng2 = RandomGen_newSeeded(5);
    const TopographyJob job2{zero.data(), 30, 4, SurfaceGridFor(false), false, rng2};
    ApplyFaultBands(job2, 1, zero.data(), 30, 4, 7);
    RandomGen_delete(rng2);
    int up = 0, down = 0;
    for (int8_t h : zero) {
        ASSERT_TRUE(h == 7 || h == -7) << int(h);
        (h > 0 ? up : down)++;
    }
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
}

TEST(PlanetSurface, WrapRepairPullsBackOverflowedHeights)
{
    // Row 0 has a jump of 190 between columns 2 and 3: phase 0 has 3 pixels,
    // phase 1 has 2, so the walk starts from 10 and keeps it over the jump.
    int8_t map[] = {10, 12, 14, -120, -125,  //
                    16, 100, -100, 20, 22};
    RepairElevationWrap(map, 5, 2);
    const int8_t expect[] = {10, 12, 14, 14, 14, 16, 100, 100, 20, 22};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(map[i], expect[i]) << i;
}

TEST(PlanetSurface, CrowdedStormsStopRetryingAndBandsAboveAThirdAreClamped)
{
    // A logical grid of 40 x 20 has no room for 5 to 8 storms keeping their
    // distance: placement must still end, the same way every time.
    const SurfaceType gas{0x08, {3, 2, 0, 0}};
    for (uint32_t seed : {8u, 9u, 10u, 11u}) {
        const Surface s = Generate(gas, seed, 80, 40, false, SurfaceGrid{40, 20});
        EXPECT_EQ(s.map, Generate(gas, seed, 80, 40, false, SurfaceGrid{40, 20}).map);
    }
    // 30 bands on a 67-row grid: q - 2 would be zero without the clamp.
    const SurfaceType many{0x08, {30, 2, 0, 0}};
    const Surface m = Generate(many, 8, 243, 67, false);
    const Surface clamped = Generate(SurfaceType{0x08, {22, 2, 0, 0}}, 8, 243, 67, false);
    EXPECT_EQ(m.map, clamped.map);
}

TEST(PlanetSurface, ScanTintTable)
{
    const Color px{30, 60, 90, 77};
    EXPECT_EQ(TintScanPixel(px, 0), (Color{60, 0, 0, 77}));
    EXPECT_EQ(TintScanPixel(px, 1), (Color{40, 40, 40, 77}));
    EXPECT_EQ(TintScanPixel(px, 2), (Color{0, 60, 0, 77}));
    EXPECT_EQ(TintScanPixel(px, 3), px);
}

TEST(PlanetSurface, TemperaturePicksTheColourEntry)
{
    EXPECT_EQ(WorldColorEntry(-200), 0);
    EXPECT_EQ(WorldColorEntry(-40), 0);
    EXPECT_EQ(WorldColorEntry(-39), 1);
    EXPECT_EQ(WorldColorEntry(100), 1);
    EXPECT_EQ(WorldColorEntry(101), 2);
}

TEST(PlanetSurface, ReliefOfAFlatOrStepMap)
{
    std::vector<int8_t> flat(20 * 10, 7);
    ComputeReliefMap(flat.data(), 20, 10);
    for (int8_t h : flat)
        ASSERT_EQ(h, 0);
    // A ridge: the relief stays within the byte range and is highest on it.
    std::vector<int8_t> ridge(40 * 30, 0);
    for (int y = 0; y < 30; ++y)
        ridge[y * 40 + 20] = 50;
    ComputeReliefMap(ridge.data(), 40, 30);
    EXPECT_GT(ridge[15 * 40 + 20], ridge[15 * 40 + 10]);
    EXPECT_GT(ridge[15 * 40 + 20], 0);
}

}  // namespace

namespace {

// The lander's generator runs on from build to build; every test of it
// starts from the program's start state.
class LanderSurface : public ::testing::Test {
protected:
    void SetUp() override { g_landerSurfaceRandom = 0x12345678u; }
    void TearDown() override { g_landerSurfaceRandom = 0x12345678u; }
};

TEST_F(LanderSurface, PrivateGeneratorSequence)
{
    EXPECT_EQ(NextLanderSurfaceRandom(), (0x12345678u >> 4) * 227u);
    g_landerSurfaceRandom = 0;
    EXPECT_EQ(NextLanderSurfaceRandom(), 224049u);
    EXPECT_EQ(NextLanderSurfaceRandom(), (224049u >> 4) * 227u);
}

TEST_F(LanderSurface, WithoutDisplacementRowsReachTheNextHeightAtTheFourthPoint)
{
    // A ramp along x, the same on every row; no faults and no step: no
    // displacement at all.
    const int W = 6, H = 3;
    int8_t map[W * H];
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            map[y * W + x] = int8_t(x * 12);
    std::vector<int8_t> out(16 * W * H);
    MagnifyElevation(map, W, H, SurfaceType{0x00, {0, 0, 0, 0}}, out.data());
    for (int y = 0; y < 4 * H; y += 4) {  // the rows of cells' own lines
        for (int x = 0; x < W - 1; ++x) {
            EXPECT_EQ(out[y * 4 * W + 4 * x], x * 12) << x << "," << y;
            EXPECT_EQ(out[y * 4 * W + 4 * x + 3], (x + 1) * 12) << x << "," << y;  // a third per point
            EXPECT_EQ(out[y * 4 * W + 4 * x + 1], x * 12 + 4) << x << "," << y;
        }
    }
    // The last column leans towards the first (columns wrap).
    EXPECT_EQ(out[4 * (W - 1) + 3], 0);
}

TEST_F(LanderSurface, DisplacementIsRepeatableFromTheSameStateAndRunsOn)
{
    const SurfaceType type{0x04, {30, 3, 12, 0}};
    const Surface s = Generate(type, 321, 40, 12, false);
    std::vector<int8_t> a(16 * 40 * 12), b(a.size()), c(a.size());
    MagnifyElevation(s.map.data(), 40, 12, type, a.data());
    MagnifyElevation(s.map.data(), 40, 12, type, b.data());
    EXPECT_NE(a, b);  // the generator ran on
    g_landerSurfaceRandom = 0x12345678u;
    MagnifyElevation(s.map.data(), 40, 12, type, c.data());
    EXPECT_EQ(a, c);
    EXPECT_EQ(Fnv(a.data(), a.size()), 0x990b31e8322aeaull);  // pinned: the same with every compiler
    // Each block stays near its source height.
    long far = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 160; ++x)
            far += std::abs(a[y * 160 + x] - s.map[(y / 4) * 40 + x / 4]) > 40;
    EXPECT_LT(far, 160 * 48 / 20);
}

}  // namespace

}  // namespace planet_surface_test
