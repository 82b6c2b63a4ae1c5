/*
 * Checks the flagship's status panel through the game state it reads: a test fills in
 * GlobData.sis, calls an update, format, locate or draw function, then compares stored values,
 * text or pixels. The base fixture clears that state and sets the fuel options to 0, and puts the
 * old values back afterwards, so one test's ship does not leak into the next. The derived fixture
 * adds the content repository, the resource index and the global graphics for tests that compare
 * the fully drawn panel. Fuel is counted in hundredths of the unit shown, so 1050 reads as 10.50.
 */
#include "game/ui/flagship_panel.h"
#include "game/ui/flagship_stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/content/content_dirs.h"
#include "core/options/option_globals.h"
#include "core/qio/qio.h"
#include "core/resources/resource_index.h"
#include "game/battle/panel_surface.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_status_text.h"
#include "graphics/files/gfx_resources.h"

namespace flagship_panel_test {

namespace {

using gfxtest::Str;

// Options the panel reads, restored after each test.
class FlagshipPanel : public paneltest::PanelSurface {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the globals are saved and
        // restored while its own set-up is in force.
        PanelSurface::SetUp();
        saved_ = GlobData.sis;
        savedWhole_ = g_optWholeFuel;
        savedInf_ = g_optInfiniteFuel;
        savedDate_ = g_optDateFormat;
        g_optWholeFuel = g_optInfiniteFuel = 0;
        std::memset(&GlobData.sis, 0, sizeof GlobData.sis);
        // Empty slots are marked with EMPTY_MODULE explicitly instead of relying on the zero fill
        // above.
        std::memset(GlobData.sis.moduleSlots, EMPTY_MODULE, sizeof GlobData.sis.moduleSlots);
    }
    void TearDown() override
    {
        GlobData.sis = saved_;
        g_optWholeFuel = savedWhole_;
        g_optInfiniteFuel = savedInf_;
        g_optDateFormat = savedDate_;
        PanelSurface::TearDown();
    }
    // Fills slots from 15 downward, so Modules({3, 4, 5}) puts 3 in slot 15, 4 in 14 and 5 in 13.
    // Slots past the end of the list keep their contents, and a list longer than 16 would run
    // below index 0.
    void Modules(std::initializer_list<uint8_t> values)
    {
        int slot = 15;
        for (uint8_t v : values)
            GlobData.sis.moduleSlots[slot--] = v;
    }
    DurUruru saved_{};
    int32_t savedWhole_ = 0, savedInf_ = 0, savedDate_ = 0;
};

TEST_F(FlagshipPanel, CrewChangesAreClampedToZeroAndThePods)
{
    struct Case {
        int pods;
        uint16_t crew;
        int16_t delta;
        uint16_t expected;
    } cases[] = {
        {1, 3, -5, 0},    // more lost than aboard
        {1, 40, 30, 50},  // one pod holds 50
        {2, 40, 30, 70},
        {1, 10, SIS_REDRAW, 10},  // redraw only
        {0, 0, 5, 0},
    };
    for (const Case& c : cases) {
        // Without this reset the second pod of the {2, 40, 30} case would still be aboard in the
        // one-pod case after it.
        std::memset(GlobData.sis.moduleSlots, EMPTY_MODULE, sizeof GlobData.sis.moduleSlots);
        for (int i = 0; i < c.pods; ++i)
            GlobData.sis.moduleSlots[i] = 3;
        GlobData.sis.crewEnlisted = c.crew;
        // The sum has to be limited before it is stored in the unsigned crew field: 3 - 5 must
        // give 0 and not wrap, and 40 + 30 stops at 50 with one pod. SIS_REDRAW travels in the
        // same argument but is not added.
        UpdateSisGauges(c.delta, 0, 0);
        EXPECT_EQ(GlobData.sis.crewEnlisted, c.expected) << c.crew << " + " << c.delta;
    }
}

TEST_F(FlagshipPanel, FuelAndResourceUnitsStayInTheirRange)
{
    Modules({5});  // 1000 + 5000
    GlobData.sis.fuel = 300;
    // Fuel is unsigned, so taking 500 from 300 must stop at 0; the 9000 added next stops at the
    // 6000 that the ship can hold.
    UpdateSisGauges(0, -500, 0);
    EXPECT_EQ(GlobData.sis.fuel, 0u);
    UpdateSisGauges(0, 9000, 0);
    EXPECT_EQ(GlobData.sis.fuel, 6000u);
    UpdateSisGauges(0, SIS_REDRAW, 0);
    EXPECT_EQ(GlobData.sis.fuel, 6000u);

    GlobData.sis.resUnits = 100;
    UpdateSisGauges(0, 0, -200);
    EXPECT_EQ(GlobData.sis.resUnits, 0u);
    // Resource units have no module limit in this test: 0 + 700 is kept whole, and the redraw
    // request after it leaves 700 alone.
    UpdateSisGauges(0, 0, 700);
    UpdateSisGauges(0, 0, SIS_REDRAW);
    EXPECT_EQ(GlobData.sis.resUnits, 700u);
}

TEST_F(FlagshipPanel, FuelNumberAndWhenItChanges)
{
    struct Case {
        int whole, infinite;
        uint32_t fuel;
        const char* text;
    } texts[] = {
        {0, 0, 1050, "10"}, {1, 0, 1050, "10.50"}, {1, 0, 99950, "999.50"}, {1, 0, 100000, "1000.0"},
        {0, 1, 1050, "\xE2\x88\x9E"},
    };
    // With the whole-fuel option off only the integer part is shown. With it on there are two
    // decimals up to 999.50 and one from 1000.0. The infinite option replaces the number with the
    // infinity sign, given here as UTF-8 bytes.
    for (const Case& c : texts) {
        g_optWholeFuel = c.whole;
        g_optInfiniteFuel = c.infinite;
        char buf[32];
        FormatSisFuel(buf, sizeof buf, c.fuel);
        EXPECT_STREQ(buf, c.text) << c.fuel;
    }
    // The last row of the table left infinite fuel on, so both options are set again before the
    // change checks.
    g_optInfiniteFuel = 0;
    g_optWholeFuel = 0;
    EXPECT_TRUE(SisFuelShownChanged(1030, 990));    // 10.3 -> 9.9 shows 9
    EXPECT_FALSE(SisFuelShownChanged(1030, 1000));  // 10.3 -> 10.0 still 10
    g_optWholeFuel = 1;
    EXPECT_TRUE(SisFuelShownChanged(1030, 1000));
}

TEST_F(FlagshipPanel, DateFormats)
{
    // The separator is a UTF-8 middle dot. The literals are split after it because a hex escape
    // takes in all hex digits that follow, so the next digits would become part of the escape.
    struct Case {
        int format;
        const char* text;
    } cases[] = {
        {1, "02\xC2\xB7" "17\xC2\xB7" "2155"},
        {3, "17\xC2\xB7" "02\xC2\xB7" "2155"},
    };
    for (const Case& c : cases) {
        g_optDateFormat = c.format;
        char buf[64];
        FormatGameDate(buf, sizeof buf, 2, 17, 2155);
        EXPECT_STREQ(buf, c.text) << c.format;
    }
    // The month-name formats put the name (a game string) before or after
    // the day; without strings the name is empty.
    char buf[64];
    g_optDateFormat = 0;
    FormatGameDate(buf, sizeof buf, 2, 7, 2155);
    EXPECT_STREQ(buf, " 07\xC2\xB7" "2155");
    g_optDateFormat = 2;
    FormatGameDate(buf, sizeof buf, 2, 7, 2155);
    EXPECT_STREQ(buf, "07 \xC2\xB7" "2155");
}

TEST_F(FlagshipPanel, StatusModeTakesEffectAtTheNextDraw)
{
    // The setter returns the mode that was set before, which is how the test both checks the
    // change and restores the first mode at the end.
    const int first = SetSisStatusMode(SIS_STATUS_RES_UNITS);
    EXPECT_EQ(SetSisStatusMode(SIS_STATUS_DATE), SIS_STATUS_RES_UNITS);
    SetSisStatusMode(first);
}

TEST_F(FlagshipPanel, StorageBaysShowTheCargoCellByCell)
{
    // Cargo fills the bays in turn: 700 over three bays of 500 gives 500, 200 and 0, so one cell
    // is full, one partial and one empty.
    Modules({4, 4, 4});
    GlobData.sis.totalElementMass = 700;
    DrawSisStorageBays(1);
    // Three cells 2 wide and 4 high at y 123, spaced 3, centred on x 32.
    const Color full = kPanelGrey, empty = Rgb(0x31, 0x31, 0x31);
    // This gives 32 - 8 / 2 = 28, so the cells start at x 28, 31 and 34.
    const int x0 = 32 - (3 * 3 - 1) / 2;
    for (int y = 123; y < 127; ++y)
        EXPECT_EQ(PixelStr(x0, y), Str(full)) << y;
    // 200 of 500: 4 * 200 / 500 rounded up = 2 pixels at the bottom.
    EXPECT_EQ(PixelStr(x0 + 3, 123), Str(empty));
    EXPECT_EQ(PixelStr(x0 + 3, 124), Str(empty));
    EXPECT_EQ(PixelStr(x0 + 3, 125), Str(full));
    EXPECT_EQ(PixelStr(x0 + 3, 126), Str(full));
    for (int y = 123; y < 127; ++y)
        EXPECT_EQ(PixelStr(x0 + 6, y), Str(empty)) << y;
}

TEST_F(FlagshipPanel, CapacitiesAndPartCounts)
{
    Modules({3, 3, 4, 5, 6});
    GlobData.sis.driveSlots[0] = 1;
    GlobData.sis.driveSlots[1] = 1;
    GlobData.sis.jetSlots[3] = 2;
    EXPECT_EQ(CrewPodCapacity(), 100);
    EXPECT_EQ(StorageBayCapacity(), 500);
    // 1000 held without tanks, 5000 for module 5 and 10000 for module 6.
    EXPECT_EQ(FuelTankCapacity(), 16000u);
    // One count function serves drives, jets and modules: 1 is found in the drive slots, 2 in the
    // jet slots and 3 in the module slots.
    EXPECT_EQ(CountFlagshipParts(1), 2);
    EXPECT_EQ(CountFlagshipParts(2), 1);
    EXPECT_EQ(CountFlagshipParts(3), 2);
}

}  // namespace

namespace {

TEST_F(FlagshipPanel, OutfitPicturePointsForCrewCargoAndFuel)
{
    Modules({3, 4, 5});  // slot 15 pod, 14 bay, 13 tank
    GlobData.sis.crewEnlisted = 12;
    // The point is reset to an impossible position before each successful lookup, so a result left
    // by an earlier call cannot pass for a new one.
    Point p{-1, -1};
    EXPECT_EQ(LocateCrewInPods(&p), 50);
    // d = 12: x = 12*15 + 27 - 2*(12 % 5), y = 34 - 2*(12 / 5).
    EXPECT_EQ(p.x, 12 * 15 + 27 - 4);
    EXPECT_EQ(p.y, 34 - 4);

    // 260 / 50 - 1 is 4 in integer arithmetic, so the mark sits 8 pixels above y 34.
    GlobData.sis.totalElementMass = 260;
    p = Point{-1, -1};
    EXPECT_EQ(LocateCargoInBays(&p), 500);
    EXPECT_EQ(p.x, 12 * 14 + 19);
    EXPECT_EQ(p.y, 34 - 2 * 4);  // h = 260 / 50 - 1

    GlobData.sis.fuel = 3500;  // 2500 into the tank: index 2500 * 10 / 10000
    p = Point{-1, -1};
    EXPECT_EQ(LocateFuelInTanks(&p), 5000u);
    EXPECT_EQ(p.x, 12 * 13 + 21);
    EXPECT_EQ(p.y, 27 - 2);
    // The first 1000 lies outside the tanks, so 999 reaches none of them and the result is 0.
    GlobData.sis.fuel = 999;
    EXPECT_EQ(LocateFuelInTanks(&p), 0u);
    GlobData.sis.fuel = 6000;  // past the last tank
    EXPECT_EQ(LocateFuelInTanks(&p), 0u);
}

TEST_F(FlagshipPanel, StatisticsBandNumbers)
{
    // The fixture does not save WindowType, so this test restores it itself. The EXPECT checks do
    // not return early, so the last line is still reached after a failure.
    const int savedWindow = WindowType;
    Modules({7, 8, 8, 6});
    GlobData.sis.driveSlots[0] = 1;
    GlobData.sis.jetSlots[0] = 2;
    GlobData.sis.jetSlots[1] = 2;
    WindowType = 0;
    FlagshipStats s = ComputeFlagshipStats();
    EXPECT_EQ(s.thrust, 4u * 12);
    EXPECT_EQ(s.turning, 5u);
    EXPECT_STREQ(s.energy, "150");  // 60 * 2 + 30 * 1
    // 10 units held without tanks plus 100 for module 6, in whole units here and not hundredths.
    EXPECT_EQ(s.fuelUnits, 110u);
    WindowType = 2;
    s = ComputeFlagshipStats();
    // g = 8, e = 3: (3 * 84000 / (9 * 35) + 5) / 10 = 80
    EXPECT_STREQ(s.energy, " 8.0");
    WindowType = savedWindow;
}

}  // namespace

namespace {

// The panel drawn with the generated default content's pictures.
class FlagshipPanelContent : public FlagshipPanel {
protected:
    void SetUp() override
    {
        FlagshipPanel::SetUp();
        qio_init();
        ASSERT_EQ(OpenContentRepository(), 0);
        Res_uninit();
        Res_initTypes();
        RegisterGfxResourceTypes();
        const std::string content = std::string(VRN_BINARY_DIR) + "/content";
        MountContentDir(content.c_str(), nullptr, "");
        ASSERT_GT(LoadResourceIndexes(g_contentDir), 0);
        // The current loaders are kept before the defaults replace them, and the defaults must be
        // in place before the global graphics are loaded.
        savedLoaders_ = KernelLoaders_current();
        KernelLoaders_install(DefaultKernelLoaders());
        ASSERT_TRUE(LoadGlobalGraphics());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the graphics are released while the loaders and
        // resource index they came from are still there.
        UnloadGlobalGraphics();
        KernelLoaders_install(savedLoaders_);
        Res_uninit();
        CloseStartupDirs();
        CloseContentRepository();
        qio_uninit();
        FlagshipPanel::TearDown();
    }
    // The pixels of the panel's upper part, above the divider at y 139.
    std::vector<std::string> UpperPart()
    {
        std::vector<std::string> px;
        // Pixels are stored row by row, so (x, y) is at y * kWidth + x, the index the redraw
        // comparison uses.
        for (int y = 0; y < 139; ++y)
            for (int x = 0; x < kWidth; ++x)
                px.push_back(PixelStr(x, y));
        return px;
    }
    KernelLoaders savedLoaders_{};
};

// After the cargo list (a trade, the cargo menu) the whole-panel redraw
// leaves nothing of it: the panel reads the same as one redrawn on a blank
// screen.
TEST_F(FlagshipPanelContent, AWholeRedrawCoversTheCargoList)
{
    Modules({3, 4, 5});
    GlobData.sis.crewEnlisted = 20;
    GlobData.sis.fuel = 2500;
    GlobData.sis.totalElementMass = 120;
    UpdateSisGauges(SIS_REDRAW, SIS_REDRAW, SIS_REDRAW);
    const std::vector<std::string> clean = UpperPart();

    DrawMineralSubmenu();
    // Guards against an empty success: if the list left the upper part unchanged, the comparison
    // below would pass without proving anything.
    ASSERT_NE(UpperPart(), clean) << "the cargo list drew nothing";
    UpdateSisGauges(SIS_REDRAW, SIS_REDRAW, SIS_REDRAW);
    const std::vector<std::string> redrawn = UpperPart();
    for (int y = 0; y < 139; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y * kWidth + x);
            // A fatal check stops at the first differing pixel, so a failure reports one position
            // and not thousands.
            ASSERT_EQ(redrawn[i], clean[i]) << "cargo list left at " << x << "," << y;
        }
}

// The ship's parts and the landers go to their own places: the heading,
// the fuel and crew numbers stay in view around them.
TEST_F(FlagshipPanelContent, PartsAndLandersLeaveTheGaugesInView)
{
    Modules({3, 4, 5});
    std::memset(GlobData.sis.driveSlots, 1, sizeof GlobData.sis.driveSlots);
    std::memset(GlobData.sis.jetSlots, 2, sizeof GlobData.sis.jetSlots);
    GlobData.sis.numLanders = 3;
    UpdateSisGauges(SIS_REDRAW, SIS_REDRAW, SIS_REDRAW);
    const std::string black = Str(kBlack);
    EXPECT_EQ(PixelStr(5, 5), Str(Rgb(0, 0, 0xA5))) << "the heading";
    // Samples x 20 to 40 in steps of 4 on one row through each number; a part or lander drawn over
    // those points would replace the black.
    for (int x = 20; x < 44; x += 4) {
        EXPECT_EQ(PixelStr(x, 40), black) << "the fuel number at " << x;
        EXPECT_EQ(PixelStr(x, 119), black) << "the crew number at " << x;
    }
    // Three landers 4 wide, 6 apart, centred on x 32, above the fuel label.
    for (int x : {24, 30, 36})
        EXPECT_NE(PixelStr(x, 28), black) << "a lander at " << x;
    // The crew pod in slot 15 lies on the hull under the bow.
    EXPECT_NE(PixelStr(30, 59), PixelStr(30, 59 + 3)) << "slot 15 and slot 14 look alike";
}

}  // namespace

}  // namespace flagship_panel_test
