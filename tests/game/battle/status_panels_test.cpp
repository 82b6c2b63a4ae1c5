#include "game/battle/status_panels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle_harness.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/element.h"
#include "game/battle/panel_surface.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/ship_gauges.h"
#include "game/battle/starship.h"
#include "game/battle/weapon.h"
#include "game/state/game_activity.h"
#include "game/ui/panel_draw.h"
#include "graphics/files/gfx_resources.h"
#include "game/battle/player_input.h"

namespace status_panels_test {

namespace {

using gfxtest::Str;

std::vector<int> Cells(const CellPaint* c, int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(c[i].cell);
    return v;
}

std::vector<int> Range(int from, int to)  // inclusive, either direction
{
    std::vector<int> v;
    for (int k = from; from <= to ? k <= to : k >= to; k += from <= to ? 1 : -1)
        v.push_back(k);
    return v;
}

TEST(CrewCells, OnlyTheFirst42CellsAreEverPainted)
{
    struct Case {
        uint16_t flags, oldCrew, newCrew;
        std::vector<int> cells;
        Color last;
    } cases[] = {
        {0, 0, 50, Range(1, 42), kCrewGreen},         // 50 crew: 42 cells
        {0, 50, 45, {}, kBlack},                      // both above the bar
        {0, 45, 35, Range(42, 36), kBlack},           // 42 down to 36
        {0, 7, 0, Range(7, 1), kBlack},
        {SHIPF_CREW_IMMUNE, 0, 3, Range(1, 3), kPanelGrey},
    };
    for (const Case& c : cases) {
        CellPaint out[64];
        const int n = PlanCrewCells(c.flags, c.oldCrew, c.newCrew, out, 64);
        EXPECT_EQ(Cells(out, n), c.cells) << c.oldCrew << " -> " << c.newCrew;
        if (n > 0) {
            EXPECT_EQ(Str(out[n - 1].colour), Str(c.last));
        }
    }
}

TEST(CrewCells, FlagshipMarksItsFirstCellUntilTheCrewExceedsTheBar)
{
    CellPaint out[64];
    int n = PlanCrewCells(SHIPF_CREW_UNLIMITED, 0, 10, out, 64);
    ASSERT_EQ(n, 11);
    EXPECT_EQ(out[10].cell, 1);
    EXPECT_EQ(Str(out[10].colour), Str(kCrewMarker));

    n = PlanCrewCells(SHIPF_CREW_UNLIMITED, 10, 43, out, 64);
    ASSERT_EQ(n, 33);  // 11..42, then cell 1 again
    EXPECT_EQ(out[32].cell, 1);
    EXPECT_EQ(Str(out[32].colour), Str(kCrewGreen));

    n = PlanCrewCells(SHIPF_CREW_UNLIMITED, 43, 45, out, 64);  // same side of 42
    EXPECT_EQ(n, 0);
    n = PlanCrewCells(SHIPF_CREW_UNLIMITED, 45, 20, out, 64);
    ASSERT_EQ(n, 23);
    EXPECT_EQ(Str(out[22].colour), Str(kCrewMarker));
}

TEST(CaptainAnimation, TurnFramesFollowTheHeldKey)
{
    uint8_t a[5] = {};
    CaptainStamp s[16];
    // Left held two frames, then released: the turn frames end at +3, +4,
    // then +3, +2.
    const uint16_t flags[] = {SHIP_LEFT, SHIP_LEFT, 0, 0};
    const int ends[] = {3, 4, 3, 2};
    uint16_t old = 0;
    for (int f = 0; f < 4; ++f) {
        const int n = StepCaptainAnimation(a, old, flags[f], s, 16);
        ASSERT_GT(n, 0) << f;
        EXPECT_EQ(s[0].offset, 1);
        EXPECT_EQ(s[n - 1].part, 0);
        EXPECT_EQ(s[n - 1].offset, ends[f]) << "frame " << f;
        old = flags[f];
    }
    EXPECT_EQ(StepCaptainAnimation(a, 0, 0, s, 16), 0);  // settled
}

TEST(CaptainAnimation, StepsStayInsideTheFrameSet)
{
    uint8_t a[5] = {};
    CaptainStamp s[16];
    // Right held to its end, left pressed over it, then both released: the
    // right byte is reset by the left turn and must not step below 0.
    StepCaptainAnimation(a, 0, SHIP_RIGHT, s, 16);
    StepCaptainAnimation(a, SHIP_RIGHT, SHIP_RIGHT, s, 16);
    StepCaptainAnimation(a, SHIP_RIGHT, SHIP_RIGHT | SHIP_LEFT, s, 16);
    StepCaptainAnimation(a, SHIP_RIGHT | SHIP_LEFT, SHIP_LEFT, s, 16);
    const int n = StepCaptainAnimation(a, SHIP_LEFT, 0, s, 16);
    for (int i = 0; i < 5; ++i)
        EXPECT_LE(a[i], 2) << i;
    for (int i = 0; i < n; ++i) {
        EXPECT_GE(s[i].offset, 0);
        EXPECT_LE(s[i].offset, 4);
    }
}

class ShipBars : public paneltest::PanelSurface {
protected:
    void SetUp() override
    {
        PanelSurface::SetUp();
        InstallBattlePanels();
        StatusBlockTop[0] = 0;
        StatusBlockTop[1] = 0;
        savedGod_ = g_optGodModes;
        g_optGodModes = 0;
        g_playerControl[0] = g_playerControl[1] = 0;
        desc_.maxCrew = 60;
        desc_.maxEnergy = 20;
        desc_.energyWait = 9;
        ship_.descriptor = &desc_;
        element_.owner = &ship_;
    }
    void TearDown() override
    {
        g_optGodModes = savedGod_;
        SetBattlePanelOps(BattlePanelOps{});
        PanelSurface::TearDown();
    }
    // Cell colours as the surface shows them.
    std::string CrewCell(int k)
    {
        const Rect r = CrewCellRect(0, k);
        return PixelStr(r.corner.x, r.corner.y);
    }
    std::string EnergyCell(int k)
    {
        const Rect r = EnergyCellRect(0, k);
        return PixelStr(r.corner.x + 1, r.corner.y);
    }
    ShipDescriptor desc_{};
    StarShip ship_{};
    Element element_{};
    int32_t savedGod_ = 0;
};

TEST_F(ShipBars, FiftyCrewShowFortyTwoCellsAndLossesBelowTheBarPaintBlack)
{
    element_.hitPoints = 0;
    ASSERT_TRUE(DeltaShipCrew(&element_, 50));
    EXPECT_EQ(desc_.crew, 50);
    for (int k = 1; k <= 42; ++k)
        ASSERT_EQ(CrewCell(k), Str(kCrewGreen)) << k;
    const std::string background = PixelStr(8, 56 - 22 * 2);  // where cell 43 would be
    EXPECT_NE(background, Str(kCrewGreen));

    EXPECT_TRUE(DeltaShipCrew(&element_, -5));
    EXPECT_EQ(CrewCell(42), Str(kCrewGreen));
    EXPECT_TRUE(DeltaShipCrew(&element_, -10));
    EXPECT_EQ(desc_.crew, 35);
    for (int k = 36; k <= 42; ++k)
        EXPECT_EQ(CrewCell(k), Str(kBlack)) << k;
    EXPECT_EQ(CrewCell(35), Str(kCrewGreen));
}

// Plim boarders and Ganz limpets mark the struck ship's picture: the mark
// (its element's current frame) lands on the panel at the point given.
TEST_F(ShipBars, BoardingMarksAreStampedOnThePanel)
{
    const Color red{0xFF, 0, 0, 0xFF};
    Drawable* picture = NewDrawable(0, 3, 3, 1);
    gfxtest::Fill(picture->frames[0].image->normal, red);
    Element mark{};
    mark.currentFrame = &picture->frames[0];
    element_.side = 1;
    StatusBlockTop[1] = 20;
    EXPECT_NE(PixelStr(1, 21), Str(red));
    MarkShipSilhouette(&element_, &mark, 0);
    EXPECT_EQ(PixelStr(0, 20), Str(red));
    EXPECT_EQ(PixelStr(2, 22), Str(red));
    EXPECT_NE(PixelStr(3, 23), Str(red));
    DeleteDrawable(picture);
}

TEST_F(ShipBars, CrewAndEnergyDeltas)
{
    desc_.crew = 0;
    element_.hitPoints = 0;
    ASSERT_TRUE(DeltaShipCrew(&element_, 7));
    // Losing more than is left: the crew is gone and every cell goes black.
    EXPECT_FALSE(DeltaShipCrew(&element_, -20));
    EXPECT_EQ(element_.hitPoints, 0);
    EXPECT_EQ(desc_.crew, 0);
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(CrewCell(k), Str(kBlack)) << k;

    // Too little energy: failure, only the low-energy bit changes.
    ASSERT_TRUE(DeltaShipEnergy(&element_, 4));
    ship_.energyCounter = 0;
    EXPECT_FALSE(DeltaShipEnergy(&element_, -5));
    EXPECT_EQ(desc_.energy, 4);
    EXPECT_TRUE(ship_.statusFlags & SHIP_LOW_ENERGY);
    EXPECT_EQ(ship_.energyCounter, 0);
    EXPECT_EQ(EnergyCell(4), Str(kEnergyRed));

    // +10 two below the maximum adds two cells and reloads the counter.
    ASSERT_TRUE(DeltaShipEnergy(&element_, 14));
    EXPECT_EQ(desc_.energy, 18);
    EXPECT_NE(EnergyCell(19), Str(kEnergyRed));
    EXPECT_TRUE(DeltaShipEnergy(&element_, 10));
    EXPECT_EQ(desc_.energy, 20);
    EXPECT_EQ(ship_.energyCounter, 9);
    EXPECT_FALSE(ship_.statusFlags & SHIP_LOW_ENERGY);
    EXPECT_EQ(EnergyCell(19), Str(kEnergyRed));
    EXPECT_EQ(EnergyCell(20), Str(kEnergyRed));

    EXPECT_TRUE(DeltaShipEnergy(&element_, -3));
    EXPECT_EQ(EnergyCell(20), Str(kBlack));
    EXPECT_EQ(EnergyCell(18), Str(kBlack));
    EXPECT_EQ(EnergyCell(17), Str(kEnergyRed));
}

TEST_F(ShipBars, LowEnergyLightsTheLabelOnTheNextStatusUpdate)
{
    Drawable* status = NewDrawable(0, 6, 4, 6);
    Drawable* saved = KernelFrames[FRAME_STATUS];
    KernelFrames[FRAME_STATUS] = status;
    element_.hitPoints = 5;
    desc_.crew = 5;
    desc_.energy = 4;
    EXPECT_FALSE(DeltaShipEnergy(&element_, -5));
    DrawCaptainStatus(&element_);
    // The energy label (frame 1, a 6 x 4 frame) stamped at (51, 62) as its
    // shape in the highlight colour.
    EXPECT_EQ(PixelStr(52, 63), Str(kLowEnergyLabel));
    EXPECT_EQ(ship_.oldStatusFlags, ship_.statusFlags);
    KernelFrames[FRAME_STATUS] = saved;
    DeleteDrawable(status);
}

// The low-energy highlight of the energy label stays with that ship: a
// status block drawn afterwards (the next ship's, or a species block of the
// fleet screen) shows the label in its own colours, with the default
// content's pictures.
TEST_F(ShipBars, EnergyLabelLosesTheLowEnergyHighlightWithTheDefaultContent)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    Drawable* status = static_cast<Drawable*>(LoadGfxResource("graphics.status"));
    ASSERT_NE(status, nullptr);
    Drawable* saved = KernelFrames[FRAME_STATUS];
    KernelFrames[FRAME_STATUS] = status;
    auto surface = [&] {
        std::vector<std::string> pixels;
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(PixelStr(x, y));
        return pixels;
    };
    desc_.crew = 5;
    desc_.energy = 4;
    DrawShipStatusBlock(&desc_, nullptr, nullptr, 0);
    const std::vector<std::string> plain = surface();

    element_.hitPoints = 5;
    EXPECT_FALSE(DeltaShipEnergy(&element_, -5));
    DrawCaptainStatus(&element_);
    const std::vector<std::string> lit = surface();
    ASSERT_NE(std::count(lit.begin(), lit.end(), Str(kLowEnergyLabel)), 0) << "no highlight to begin with";

    desc_.crew = 5;
    desc_.energy = 4;
    DrawShipStatusBlock(&desc_, nullptr, nullptr, 0);
    EXPECT_EQ(surface(), plain);
    KernelFrames[FRAME_STATUS] = saved;
    DeleteDrawable(status);
}

TEST_F(ShipBars, SpeciesBlockDrawsItsBarsCountedUpFromZero)
{
    desc_.crew = 12;
    desc_.energy = 6;
    DrawShipStatusBlock(&desc_, nullptr, nullptr, 0);
    EXPECT_EQ(desc_.crew, 12);
    EXPECT_EQ(desc_.energy, 6);
    EXPECT_EQ(CrewCell(12), Str(kCrewGreen));
    EXPECT_EQ(EnergyCell(6), Str(kEnergyRed));
    EXPECT_EQ(EnergyCell(7), Str(kBlack));  // inside the bar's black frame
}

// The flagship's captain window with the default content's pictures: the
// captain fills the window's picture area (55 by 30 at (4, yC)) and draws
// nothing over the window's frame or the panel's left edge.
TEST_F(ShipBars, TheFlagshipsCaptainStaysInsideThePictureArea)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    const int savedHeight = ScreenHeight, savedWindow = WindowType;
    const uint16_t savedActivity = GameActivity.load();
    ScreenHeight = kHeight;
    WindowType = 0;
    ReplaceActivityWord(ACTIVITY_FINAL_BATTLE);
    ShipDescriptor* flagship = LoadShip(SPECIES_FLAGSHIP, 1);
    ASSERT_NE(flagship, nullptr);
    ShipDescriptor bare = *flagship;
    bare.captainBackground = nullptr;

    const int yC = 66;  // block top 0 + 65 + 1 (window type 0)
    ship_.side = 0;
    ship_.captainIndex = 0;
    ship_.descriptor = &bare;
    DrawCaptainWindow(&ship_);
    std::vector<std::string> frame;
    for (int y = yC - 1; y <= yC + 30; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame.push_back(PixelStr(x, y));

    ship_.descriptor = flagship;
    DrawCaptainWindow(&ship_);
    size_t i = 0;
    for (int y = yC - 1; y <= yC + 30; ++y)
        for (int x = 0; x < kWidth; ++x, ++i) {
            const bool inside = x >= 4 && x < 59 && y >= yC && y < yC + 30;
            if (!inside) {
                ASSERT_EQ(PixelStr(x, y), frame[i]) << "captain drawn outside its area at " << x << "," << y;
            }
        }
    for (Point corner : {Point{4, int16_t(yC)}, Point{58, int16_t(yC + 29)}})
        EXPECT_NE(PixelStr(corner.x, corner.y), frame[size_t((corner.y - yC + 1) * kWidth + corner.x)])
            << "the picture area's corner " << corner.x << "," << corner.y << " left empty";

    FreeShip(flagship, 1, 1);
    GameActivity = savedActivity;
    ScreenHeight = savedHeight;
    WindowType = savedWindow;
}

TEST_F(ShipBars, FinalBattlePlatformKeepsItsCrew)
{
    const uint16_t saved = GameActivity.load();
    GameActivity = ACTIVITY_FINAL_BATTLE;
    element_.side = 1;
    element_.hitPoints = 30;
    EXPECT_TRUE(DeltaShipCrew(&element_, -20));
    EXPECT_EQ(element_.hitPoints, 30);
    GameActivity = saved;
}

}  // namespace

}  // namespace status_panels_test
