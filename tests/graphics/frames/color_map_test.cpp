/*
 * Checks the table of colour maps and the two effects that run over time, screen fades and palette
 * transforms. MapData builds the raw bytes, SetColorMap installs them, and XFormPLUT starts a
 * transform that XFormColorMap_step moves on according to the clock. A ManualClock stands in for
 * real time, so the tests choose how far an effect has run before looking at a colour; 840 ticks
 * make a second. Maps are counted references, and a map taken with get_colormap has to be
 * released. The table, the transform slots and QuitRequested are shared, so the fixture sets up
 * and clears them around each test.
 */
#include "graphics/frames/color_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/runtime/sync.h"
#include "fakes/manual_clock.h"
#include "graphics/frames/palette_transform.h"
#include "graphics/frames/screen_fade.h"
#include "graphics/video/video_driver.h"
#include "graphics/test_support.h"

namespace color_map_test {

namespace {

// Colour-map data for maps first..last, map k filled with (k + shade) in
// every channel of every entry.
std::vector<uint8_t> MapData(int first, int last, int shade = 0, int mapsPresent = -1)
{
    // mapsPresent makes the data hold fewer or more maps than its header claims; -1 means just as
    // many. The layout is two header bytes, first and last map, then 768 bytes a map, three for
    // each of 256 entries. Two maps take 2 + 2 * 768 = 1538 bytes. Values wrap at 256.
    const int n = mapsPresent >= 0 ? mapsPresent : last - first + 1;
    std::vector<uint8_t> d(2 + size_t(n) * COLORMAP_DATA_BYTES);
    d[0] = uint8_t(first);
    d[1] = uint8_t(last);
    for (int k = 0; k < n; ++k)
        for (size_t j = 0; j < COLORMAP_DATA_BYTES; ++j)
            d[2 + size_t(k) * COLORMAP_DATA_BYTES + j] = uint8_t(first + k + shade);
    return d;
}

class ColorMapTest : public ::testing::Test {
protected:
    void SetUp() override { InitColorMaps(); }
    void TearDown() override
    {
        UninitColorMaps();
        // ScreenFadeTiming sets this flag, which would cut short the fades of later tests.
        QuitRequested = 0;
    }
};

TEST_F(ColorMapTest, SetColorMapRangeRules)
{
    struct Case {
        const char* name;
        int first, last, maps;
        int result;
        const char* message;
    };
    // Result 0 means refused, 1 accepted. An end past 249 is cut to 249, so data for maps 248 to
    // 255 needs just two maps; a start past 249 is refused. Maps 10 to 12 need 2 + 3 * 768 = 2306
    // bytes, and the two present give 1538.
    const Case cases[] = {
        {"first after last", 3, 2, 1, 0, "ERROR: SetColorMap(): starting map (3) not less or eq ending (2)"},
        {"first out of range", 250, 251, 2, 0, "ERROR: SetColorMap(): starting map (250) beyond range (0-249)"},
        {"last clamped", 248, 255, 2, 1, "SetColorMap(): ending map (255) beyond range (0-249)"},
        {"too short for its maps", 10, 12, 2, 0, "colour-map data holds 1538 bytes, maps 10-12 need 2306"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = MapData(c.first, c.last, 0, c.maps);
        gfxtest::LogCapture log;
        EXPECT_EQ(SetColorMap(ColorMapData(data)), c.result) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name << ": " << log.text();
    }
    EXPECT_EQ(GetColorMapColor(249, 0).r, 249);
    // Empty data is no error and has nothing to install.
    EXPECT_EQ(SetColorMap(ColorMapData()), 1);
}

TEST_F(ColorMapTest, ReplacementIsCopyOnWrite)
{
    std::vector<uint8_t> a = MapData(5, 5, 0), b = MapData(5, 5, 100);
    SetColorMap(ColorMapData(a));
    // This takes a reference, which keeps the old map alive after the table entry is replaced.
    ColorMap* held = get_colormap(5);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->version, 1);
    SetColorMap(ColorMapData(b));
    EXPECT_EQ(held->palette[0].r, 5);  // the queued command keeps its map
    EXPECT_EQ(GetColorMapColor(5, 0).r, 105);
    ColorMap* now = get_colormap(5);
    // The version goes up with each replacement, which tells the two maps of the same number
    // apart.
    EXPECT_EQ(now->version, 2);
    ReleaseColorMap(held);
    ReleaseColorMap(now);
}

TEST_F(ColorMapTest, SparePoolHoldsTwenty)
{
    std::vector<ColorMap*> maps;
    {
        // clone_colormap and release_colormap are called with the colour-map lock held, unlike
        // ReleaseColorMap in the test above.
        MutexGuard guard(ColorMapsLock());
        for (int i = 0; i < 21; ++i)
            maps.push_back(clone_colormap(nullptr, 0));
        for (ColorMap* m : maps)
            release_colormap(m);
    }
    // Twenty-one maps were released, one more than the pool keeps.
    EXPECT_EQ(ColorMapSpareCount(), 20);
    gfxtest::LogCapture log;
    {
        MutexGuard guard(ColorMapsLock());
        ColorMap* m = clone_colormap(nullptr, 0);
        release_colormap(m);
        // The second release finds the count already at zero; it is logged and the program goes
        // on.
        release_colormap(m);
    }
    EXPECT_TRUE(log.contains("BUG: release_colormap(): refcount not >0"));
}

// A colour-map number from content that names no map must not end the
// program or read past the table.
TEST_F(ColorMapTest, BadMapNumbersAreRefusedSoftly)
{
    gfxtest::LogCapture log;
    // Map 7 is a valid number with nothing installed, while the three below lie outside 0 to 249.
    EXPECT_EQ(get_colormap(7), nullptr);
    EXPECT_EQ(get_colormap(-1), nullptr);
    EXPECT_EQ(get_colormap(250), nullptr);
    EXPECT_EQ(get_colormap(100000), nullptr);
    EXPECT_TRUE(log.contains("BUG: get_colormap(): map not present"));
    // A colour asked from a missing map is opaque black.
    EXPECT_EQ(ColorToWord(GetColorMapColor(300, 0)), ColorToWord(BuildColor(0, 0, 0, 255)));

    std::vector<uint8_t> bad = MapData(0, 0);
    bad[0] = 251;
    // An end time of 0 means that no transform was started. This data is long enough but starts at
    // map 251; the next is too short for one map.
    EXPECT_EQ(XFormPLUT(ColorMapData(bad), 10), 0u);
    std::vector<uint8_t> shortData(10, 0);
    EXPECT_EQ(XFormPLUT(ColorMapData(shortData), 10), 0u);
    Color colours[4] = {};
    SetColorMapColors(colours, ColorMapData(bad), 0, 4);
    SetColorMapColors(colours, ColorMapData(shortData), 0, 4);
    // -1 means that no slot is in use, so none of the refused calls left a transform behind.
    EXPECT_EQ(PaletteTransformHighestSlot(), -1);
}

TEST_F(ColorMapTest, SetColorMapColorsKeepsTheOtherEntries)
{
    // Recycle a spare map full of other colours first.
    std::vector<uint8_t> junk = MapData(9, 9, 77);
    SetColorMap(ColorMapData(junk));
    // Installing map 9 again releases its first version to the spare pool, where map 3 can pick it
    // up. Leftover values of 9 + 77 = 86 would then show in entries 0 and 200 below.
    SetColorMap(ColorMapData(junk));
    std::vector<uint8_t> data = MapData(3, 3, 0);
    SetColorMap(ColorMapData(data));
    const Color run[2] = {BuildColor(1, 2, 3, 255), BuildColor(4, 5, 6, 255)};
    // The end is exclusive: 10 to 12 covers entries 10 and 11, the two colours in run.
    SetColorMapColors(run, ColorMapData(data), 10, 12);
    EXPECT_EQ(ColorToWord(GetColorMapColor(3, 10)), ColorToWord(run[0]));
    EXPECT_EQ(ColorToWord(GetColorMapColor(3, 11)), ColorToWord(run[1]));
    EXPECT_EQ(ColorToWord(GetColorMapColor(3, 0)), ColorToWord(BuildColor(3, 3, 3, 255)));
    EXPECT_EQ(ColorToWord(GetColorMapColor(3, 200)), ColorToWord(BuildColor(3, 3, 3, 255)));
    // Blue of entry 11: two header bytes, three bytes for each entry before it, then offset 2,
    // byte 37.
    EXPECT_EQ(data[2 + 3 * 11 + 2], 6);  // the data's first map is written too
}

TEST_F(ColorMapTest, ScreenFadeTiming)
{
    fakes::ManualClock clock(0);
    EXPECT_EQ(GetScreenFadeAmount(), 255);
    // Without a duration the fade is complete at once and the end time is now.
    EXPECT_EQ(StartScreenFade(FadeToBlack, 0), TimeCount_now());
    EXPECT_EQ(GetScreenFadeAmount(), 0);
    const TimeCount now = TimeCount_now();
    // A timed fade ends one tick after its duration, hence 421.
    EXPECT_EQ(StartScreenFade(FadeToNormal, 420), now + 421);
    clock.advanceMs(250);  // 210 ticks
    // Half of the way from 0 to 255, rounded down.
    EXPECT_EQ(GetScreenFadeAmount(), 127);
    // A second fade starts from the first one's target.
    StartScreenFade(FadeToWhite, 840);
    // Black to normal was only half done, yet the new fade starts at 255, not 127.
    EXPECT_EQ(GetScreenFadeAmount(), 255);
    clock.advanceMs(500);  // 420 ticks
    // Half way from 255 to 510: 255 + 127 = 382.
    EXPECT_EQ(GetScreenFadeAmount(), 382);
    clock.advanceMs(5000);
    EXPECT_EQ(GetScreenFadeAmount(), 510);
    // 100 is none of the targets used above, and the end time is now in spite of the duration of
    // 10.
    EXPECT_EQ(StartScreenFade(100, 10), TimeCount_now());
    // With a quit requested, a fade of 500 ticks reaches its target without the clock moving.
    QuitRequested = 1;
    StartScreenFade(FadeToBlack, 500);
    EXPECT_EQ(GetScreenFadeAmount(), 0);
}

TEST_F(ColorMapTest, TransformBlendsOverItsDuration)
{
    fakes::ManualClock clock(0);
    std::vector<uint8_t> start = MapData(4, 4, 0);     // 4
    std::vector<uint8_t> target = MapData(4, 4, 200);  // 204
    SetColorMap(ColorMapData(start));
    const TimeCount end = XFormPLUT(ColorMapData(target), 840);
    EXPECT_EQ(end, TimeCount_now() + 840);
    clock.advanceMs(500);  // 420 ticks: half way
    EXPECT_TRUE(XFormColorMap_step());
    // 4 + (204 - 4) * 420 / 840 = 104.
    EXPECT_EQ(GetColorMapColor(4, 17).r, 104);
    clock.advanceMs(1000);
    // The step that passes the end still reports a change, as it writes the final colours and
    // frees the slot; the next one has nothing to do.
    EXPECT_TRUE(XFormColorMap_step());
    EXPECT_EQ(GetColorMapColor(4, 17).r, 204);
    EXPECT_EQ(PaletteTransformHighestSlot(), -1);
    EXPECT_FALSE(XFormColorMap_step());
}

TEST_F(ColorMapTest, LongTransformsRunTheirWholeLength)
{
    // Durations past the 16-bit signed and unsigned ranges, in ticks.
    for (int duration : {32768, 65535, 100800}) {
        fakes::ManualClock clock(0);
        std::vector<uint8_t> start = MapData(4, 4, 0);     // 4
        std::vector<uint8_t> target = MapData(4, 4, 200);  // 204
        SetColorMap(ColorMapData(start));
        const TimeCount end = XFormPLUT(ColorMapData(target), duration);
        EXPECT_EQ(end, TimeCount_now() + TimeCount(duration)) << duration;
        // Ticks become milliseconds here: 100800 ticks are 120 seconds, so the half is 60000 ms.
        // Other durations lose a fraction in the division, hence the tolerance of 1 below.
        clock.advanceMs(uint32_t(int64_t(duration) * 1000 / ONE_SECOND / 2));  // half way
        EXPECT_TRUE(XFormColorMap_step());
        EXPECT_NEAR(GetColorMapColor(4, 17).r, 104, 1) << duration;
        clock.advanceMs(uint32_t(int64_t(duration) * 1000 / ONE_SECOND));
        EXPECT_TRUE(XFormColorMap_step());
        EXPECT_EQ(GetColorMapColor(4, 17).r, 204) << duration;
        EXPECT_EQ(PaletteTransformHighestSlot(), -1) << duration;
    }
}

TEST_F(ColorMapTest, TransformOfABusyMapAppliesTheOldTargetFirst)
{
    fakes::ManualClock clock(0);
    std::vector<uint8_t> start = MapData(4, 4, 0), t1 = MapData(4, 4, 100), t2 = MapData(4, 4, 200);
    SetColorMap(ColorMapData(start));
    XFormPLUT(ColorMapData(t1), 840);
    XFormPLUT(ColorMapData(t2), 840);
    // Starting the second transform of map 4 writes the first one's target, 104, at once and uses
    // slot 0 again.
    EXPECT_EQ(GetColorMapColor(4, 0).r, 104);
    EXPECT_EQ(PaletteTransformHighestSlot(), 0);
    clock.advanceMs(500);
    XFormColorMap_step();
    // Half way from 104 to 204, not from the original 4.
    EXPECT_EQ(GetColorMapColor(4, 0).r, 154);
}

TEST_F(ColorMapTest, ZeroDurationAppliesAtTheNextStep)
{
    fakes::ManualClock clock(0);
    std::vector<uint8_t> start = MapData(8, 8, 0), target = MapData(8, 8, 50);
    SetColorMap(ColorMapData(start));
    XFormPLUT(ColorMapData(target), 0);
    // The start call leaves the colours alone even without a duration; the step makes the change.
    EXPECT_EQ(GetColorMapColor(8, 0).r, 8);
    EXPECT_TRUE(XFormColorMap_step());
    EXPECT_EQ(GetColorMapColor(8, 0).r, 58);
}

TEST_F(ColorMapTest, SeventeenthTransformTakesTheHighestSlot)
{
    fakes::ManualClock clock(0);
    std::vector<std::vector<uint8_t>> targets;
    for (int m = 0; m < 17; ++m) {
        std::vector<uint8_t> start = MapData(m, m, 0);
        SetColorMap(ColorMapData(start));
        targets.push_back(MapData(m, m, 100));
    }
    for (int m = 0; m < 17; ++m)
        XFormPLUT(ColorMapData(targets[size_t(m)]), 840);
    // Slots run from 0 to 15. Maps 0 to 15 fill them, so map 16 takes slot 15 and map 15 jumps to
    // its target, 15 + 100.
    EXPECT_EQ(PaletteTransformHighestSlot(), 15);
    EXPECT_EQ(GetColorMapColor(15, 0).r, 115);  // completed to make room
    EXPECT_EQ(GetColorMapColor(16, 0).r, 16);   // still running
    FinishFadesAndTransforms();
    EXPECT_EQ(GetColorMapColor(16, 0).r, 116);
    EXPECT_EQ(PaletteTransformHighestSlot(), -1);
}

// Colour-map data is content: any bytes of any length are refused or used
// without reading or writing past them.
TEST_F(ColorMapTest, ArbitraryDataNeverReadsPastItsBytes)
{
    fakes::ManualClock clock(1000);  // a started transform never ends at tick 0
    // A fixed seed gives the same rounds in each run, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    std::vector<uint8_t> base = MapData(0, 0);
    SetColorMap(ColorMapData(base));
    gfxtest::LogCapture log;  // keeps the refusals out of the test output
    int started = 0, refused = 0;
    for (int round = 0; round < 300; ++round) {
        // Up to 2399 bytes: room for three whole maps, which need 2306, and for many cut-off ones.
        const size_t length = next() % 2400;
        // An exact-size heap block, so that the sanitizer sees any overrun.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[length ? length : 1]);
        for (size_t i = 0; i < length; ++i)
            bytes[i] = uint8_t(next());
        // Random headers seldom describe maps that fit, so about half the rounds get a first map
        // of 0 to 3 and a last at most two higher.
        if (length >= 2 && next() % 2) {
            bytes[0] = uint8_t(next() % 4);
            bytes[1] = uint8_t(bytes[0] + next() % 3);
        }
        const ColorMapData data(bytes.get(), length);
        SetColorMap(data);
        Color colours[300] = {};
        // The start runs from -20 to 279 and the end from 0 to 299, so ranges may be negative,
        // reversed or past entry 255.
        SetColorMapColors(colours, data, int(next() % 300) - 20, int(next() % 300));
        // The length is tested first, so bytes[0] is read only when it was filled.
        const bool whole = length >= 2 + COLORMAP_DATA_BYTES && bytes[0] < MAX_COLORMAPS;
        const TimeCount end = XFormPLUT(data, int(next() % 100));
        // Data not holding its first map whole is refused.
        if (!whole) {
            EXPECT_EQ(end, 0u) << "round " << round << ", " << length << " bytes";
        }
        (end != 0 ? started : refused)++;
        // 30 ms are about 25 ticks and durations go up to 99, so some transforms end in the step
        // and others are left for FinishFadesAndTransforms.
        clock.advanceMs(30);
        XFormColorMap_step();
        FinishFadesAndTransforms();
        EXPECT_EQ(PaletteTransformHighestSlot(), -1);
    }
    // The rounds reach both paths.
    EXPECT_GT(started, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace

}  // namespace color_map_test
