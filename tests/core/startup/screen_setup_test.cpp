// Resolution factor, window type, logical screen, window size, flags, gamma.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/startup/screen_setup.h"

namespace screen_setup_test {

namespace {

// The packs that count as installed for the current case. PackPresent is handed over as a plain
// function and so has to read them from a global.
std::set<std::string> g_packs;
bool PackPresent(const char* name) { return g_packs.count(name) != 0; }

// One row of the table: the installed packs and options first, then the expected results. The
// three sizes follow the order of computation: logical screen, requested window, and the size
// after aspect correction.
struct ScreenCase {
    const char* name;
    std::set<std::string> packs;
    int32_t resFactorOption;
    int32_t windowTypeOption;
    int32_t blowup;
    int32_t resW, resH;
    bool keepAspect;
    int factor, windowType;
    ScreenSize logical, requested, handedOn;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ScreenCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenCases : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenCases, Computes)
{
    const ScreenCase& c = GetParam();
    // Must be set before the first PackPresent call below. Each later step takes the result of the
    // earlier ones, so a wrong factor can also show up as wrong sizes.
    g_packs = c.packs;
    // Without the HD pack the option 2 falls back to 0; with it, 40 is clamped to 2.
    int factor = ChooseResolutionFactor(c.resFactorOption, PackPresent("qz-hd"));
    // Type 0 needs the pack that fits the factor: the sd one at factor 0, the hd one at 1 or 2.
    // Otherwise the type becomes 2.
    int type = ChooseWindowType(c.windowTypeOption, factor, PackPresent);
    // Each step of the factor doubles both sides: 320x240 becomes 640x480, then 1280x960. Type 0
    // starts from 320x200.
    ScreenSize logical = LogicalScreenSize(type, factor);
    // Scale 0 keeps the logical size. Scales 1 to 5 multiply the unscaled screen by one more than
    // the scale, whatever the factor: 2 gives 960x720. Larger and negative scales take the
    // resolution, clamped to 320 to 1920 by 200 to 1440.
    ScreenSize requested = RequestedWindowSize(c.blowup, type, logical, c.resW, c.resH);
    EXPECT_EQ(factor, c.factor);
    EXPECT_EQ(type, c.windowType);
    EXPECT_EQ(logical, c.logical);
    EXPECT_EQ(requested, c.requested);
    // The correction to 4:3 enlarges one side and leaves the other: 1000x1000 becomes 1333x1000,
    // and 1366x768 becomes 1366x1024.
    EXPECT_EQ(AspectCorrectedSize(requested, c.keepAspect), c.handedOn);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, ScreenCases,
    ::testing::Values(
        ScreenCase{"defaults", {}, 0, 2, 1, 640, 480, false, 0, 2, {320, 240}, {640, 480}, {640, 480}},
        ScreenCase{"factor_needs_hd_pack", {}, 2, 2, 1, 640, 480, false, 0, 2, {320, 240}, {640, 480}, {640, 480}},
        ScreenCase{"factor_with_hd_pack", {"qz-hd"}, 1, 2, 1, 640, 480, false, 1, 2, {640, 480}, {640, 480},
                   {640, 480}},
        ScreenCase{"factor_out_of_range_clamped", {"qz-hd"}, 40, 2, 0, 0, 0, false, 2, 2, {1280, 960}, {1280, 960},
                   {1280, 960}},
        ScreenCase{"dos_pack_sd", {"dos-mode-sd"}, 0, 0, 0, 0, 0, false, 0, 0, {320, 200}, {320, 200}, {320, 200}},
        ScreenCase{"dos_pack_hd", {"qz-hd", "dos-mode-hd"}, 1, 0, 0, 0, 0, false, 1, 0, {640, 400}, {640, 400},
                   {640, 400}},
        ScreenCase{"dos_wrong_pack_for_factor", {"qz-hd", "dos-mode-sd"}, 1, 0, 0, 0, 0, false, 1, 2, {640, 480},
                   {640, 480}, {640, 480}},
        ScreenCase{"dos_without_pack", {}, 0, 0, 1, 0, 0, false, 0, 2, {320, 240}, {640, 480}, {640, 480}},
        ScreenCase{"3do_pack", {"3do-mode-sd"}, 0, 1, 2, 0, 0, false, 0, 1, {320, 240}, {960, 720}, {960, 720}},
        ScreenCase{"dos_blowup_ignores_factor", {"qz-hd", "dos-mode-hd"}, 2, 0, 1, 0, 0, false, 2, 0, {1280, 800},
                   {640, 400}, {640, 400}},
        ScreenCase{"blowup_1_any_factor", {"qz-hd"}, 2, 2, 1, 0, 0, false, 2, 2, {1280, 960}, {640, 480},
                   {640, 480}},
        ScreenCase{"blowup_5", {}, 0, 2, 5, 0, 0, false, 0, 2, {320, 240}, {1920, 1440}, {1920, 1440}},
        ScreenCase{"blowup_6_takes_resolution", {}, 0, 2, 6, 800, 600, false, 0, 2, {320, 240}, {800, 600},
                   {800, 600}},
        ScreenCase{"resolution_clamped_low", {}, 0, 2, 6, 10, 10, false, 0, 2, {320, 240}, {320, 200}, {320, 200}},
        ScreenCase{"resolution_clamped_high", {}, 0, 2, 9, 5000, 5000, false, 0, 2, {320, 240}, {1920, 1440},
                   {1920, 1440}},
        ScreenCase{"negative_blowup_counts_as_large", {}, 0, 2, -1, 1024, 768, false, 0, 2, {320, 240}, {1024, 768},
                   {1024, 768}},
        ScreenCase{"keep_aspect_square", {}, 0, 2, 6, 1000, 1000, true, 0, 2, {320, 240}, {1000, 1000},
                   {1333, 1000}},
        ScreenCase{"keep_aspect_wide", {}, 0, 2, 6, 1366, 768, true, 0, 2, {320, 240}, {1366, 768}, {1366, 1024}},
        ScreenCase{"keep_aspect_exact", {}, 0, 2, 6, 800, 600, true, 0, 2, {320, 240}, {800, 600}, {800, 600}},
        ScreenCase{"keep_aspect_dos", {"dos-mode-sd"}, 0, 0, 1, 0, 0, true, 0, 0, {320, 200}, {640, 400},
                   {640, 480}}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// -r on the command line is the window's size whatever the blow-up scale
// says; the scale still decides when -r was not given.
TEST(WindowSize, ResolutionGivenOnTheCommandLineWins)
{
    const ScreenSize logical{320, 240};
    EXPECT_EQ(RequestedWindowSize(1, 2, logical, 1280, 960, true), (ScreenSize{1280, 960}));
    EXPECT_EQ(RequestedWindowSize(0, 2, logical, 800, 600, true), (ScreenSize{800, 600}));
    // Each side is clamped on its own: 5000 drops to 1920 while 10 rises to 200.
    EXPECT_EQ(RequestedWindowSize(1, 2, logical, 5000, 10, true), (ScreenSize{1920, 200}));
    EXPECT_EQ(RequestedWindowSize(1, 2, logical, 1280, 960, false), (ScreenSize{640, 480}));
    EXPECT_EQ(AspectCorrectedSize(RequestedWindowSize(1, 2, logical, 1280, 720, true), true),
              (ScreenSize{1280, 960}));
}

TEST(GraphicsFlags, CombinesScalerFpsScanlinesAndFullscreen)
{
    // The scaler bits pass through unchanged. The frame-rate display adds 0x02 and scanlines add
    // 0x04. Fullscreen 1 adds 0x100, while the other non-zero values tried here add 0x01.
    EXPECT_EQ(GraphicsFlags(0, false, false, 0), 0u);
    EXPECT_EQ(GraphicsFlags(0x80, true, true, 0), 0x86u);
    EXPECT_EQ(GraphicsFlags(0x08, false, false, 1), 0x108u);
    EXPECT_EQ(GraphicsFlags(0, false, false, 2), 0x001u);
    EXPECT_EQ(GraphicsFlags(0x10, true, false, 7), 0x013u);
}

float g_gammaSet;
int g_gammaCalls;
bool GammaWorks(float g)
{
    g_gammaSet = g;
    ++g_gammaCalls;
    return true;
}
bool GammaFails(float)
{
    ++g_gammaCalls;
    return false;
}

TEST(Gamma, OnlyAGivenValueTouchesTheDisplay)
{
    g_gammaCalls = 0;
    // The result is the gamma in effect, so without a given value it is 1.0 and the 2.0 is
    // ignored.
    EXPECT_EQ(ApplyGamma(false, 2.0f, GammaWorks), 1.0f);
    EXPECT_EQ(g_gammaCalls, 0);
    // A given 1.0 still reaches the display, although it equals the default.
    EXPECT_EQ(ApplyGamma(true, 1.0f, GammaWorks), 1.0f);
    EXPECT_EQ(g_gammaCalls, 1);
    EXPECT_EQ(ApplyGamma(true, 1.5f, GammaWorks), 1.5f);
    EXPECT_EQ(g_gammaSet, 1.5f);
    // When the display refuses the value, the result falls back to 1.0.
    EXPECT_EQ(ApplyGamma(true, 1.5f, GammaFails), 1.0f);
}

}  // namespace

}  // namespace screen_setup_test
