/*
 * Computes and draws the flagship's statistics band and finds where the current crew, cargo and
 * fuel levels lie in the ship picture. The Locate functions share one scheme: they walk
 * moduleSlots from slot 15 down to slot 0, fill the matching modules in that order, and hand back
 * a point while leaving the colour for it in the current context. DrawFuelInTanks builds on this
 * by putting trial levels into GlobData.sis.fuel, asking LocateFuelInTanks for each place and
 * colour, and restoring the real fuel at the end.
 */
#include "game/ui/flagship_stats.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/ui/flagship_panel.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/font.h"
#include "graphics/text/text_run.h"

Drawable* g_fuelTankGraphics = nullptr;

namespace {

constexpr Color kGreenRamp[10] = {Rgb(0x52, 0xF7, 0x4A), Rgb(0x00, 0xF7, 0x00), Rgb(0x00, 0xDE, 0x00),
                                  Rgb(0x00, 0xC6, 0x00), Rgb(0x00, 0xAD, 0x00), Rgb(0x00, 0x94, 0x00),
                                  Rgb(0x00, 0x84, 0x00), Rgb(0x00, 0x6B, 0x00), Rgb(0x00, 0x52, 0x00),
                                  Rgb(0x00, 0x39, 0x00)};
constexpr Color kGreyRamp[10] = {Rgb(0xFF, 0xFF, 0xFF), Rgb(0xE7, 0xE7, 0xE7), Rgb(0xC6, 0xC6, 0xC6),
                                 Rgb(0xAD, 0xAD, 0xAD), Rgb(0x94, 0x94, 0x94), Rgb(0x84, 0x84, 0x84),
                                 Rgb(0x6B, 0x6B, 0x6B), Rgb(0x52, 0x52, 0x52), Rgb(0x42, 0x42, 0x42),
                                 Rgb(0x29, 0x29, 0x29)};
// Has one colour more than the ten levels, because LocateFuelInTanks takes entry index + 1 as the
// background colour.
constexpr Color kFuelRamp[11] = {Rgb(0x7B, 0x00, 0x00), Rgb(0x9C, 0x00, 0x00), Rgb(0xBD, 0x00, 0x00),
                                 Rgb(0xDE, 0x00, 0x00), Rgb(0xFF, 0x18, 0x00), Rgb(0xFF, 0x39, 0x00),
                                 Rgb(0xFF, 0x52, 0x00), Rgb(0xFF, 0x73, 0x00), Rgb(0xFF, 0x8C, 0x00),
                                 Rgb(0xFF, 0xAD, 0x00), Rgb(0xFF, 0xC6, 0x00)};

const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

int WindowShift(void) { return WindowType == 1 ? 13 * PanelUnit() : 0; }
int FactorTwoPixels(void) { return ResolutionFactor == 2 ? 2 : 0; }

void SetColour(Color c)
{
    // Lets the Locate functions be called without a current context, just for the point and the
    // capacity.
    if (CurrentContext)
        SetForegroundColor(c);
}

const char* WeaponName(uint8_t module)
{
    if (module == 9)
        return Str(615);
    if (module == 10)
        return Str(616);
    if (module == 11)
        return Str(617);
    if (module >= 14 && module <= 19)
        return Str(618);
    return Str(619);
}

// The fuel tank holding `fuel`: its slot walk index, start, capacity.
struct TankSpot {
    // Counts from the far end, so the module itself is in slot 15 - i.
    int i;
    uint32_t start;
    uint32_t capacity;
};

// The first 1000 of fuel belong to no tank, so the tanks start at 1000. With module 5 in slot 15
// and module 6 in slot 12, the first tank covers 1000 to 5999 and fuel 7000 gives {3, 6000,
// 10000}. A tank's end already belongs to the next one, so a ship filled to capacity gets false
// and `out` stays untouched.
bool FindTank(uint32_t fuel, TankSpot* out)
{
    uint32_t bound = 1000;
    for (int i = 0; i < 16; ++i) {
        const uint8_t m = GlobData.sis.moduleSlots[15 - i];
        const uint32_t cap = m == 5 ? 5000 : m == 6 ? 10000 : 0;
        if (!cap)
            continue;
        if (bound + cap > fuel) {
            *out = TankSpot{i, bound, cap};
            return true;
        }
        bound += cap;
    }
    return false;
}

}  // namespace

FlagshipStats ComputeFlagshipStats(void)
{
    const int a = CountFlagshipParts(7), b = CountFlagshipParts(8);
    // Each part 7 lowers g by 2, down to 4, which three of them reach. A lower g gives a higher
    // energy figure below.
    int g = 10 - 2 * a;
    if (g < 4)
        g = 4;
    const int e = 1 + b;
    FlagshipStats s{};
    // A ship without these parts still has thrust 40 and turning 1. Five of part 1 give 4 * (10 +
    // 10) = 80.
    s.thrust = unsigned(4 * (10 + 2 * CountFlagshipParts(1)));
    s.turning = unsigned(1 + 2 * CountFlagshipParts(2));
    if (WindowType == 0) {
        std::snprintf(s.energy, sizeof s.energy, "%u", unsigned(60 * b + 30 * a));
    } else {
        // Holds the figure in tenths, rounded by the + 5 before the last division. With one part 7
        // and one part 8, g is 8 and e is 2: 168000 / 315 = 533, (533 + 5) / 10 = 53, shown as "
        // 5.3".
        const unsigned v = unsigned((e * 84000 / ((g + 1) * 35) + 5) / 10);
        std::snprintf(s.energy, sizeof s.energy, "%2u.%1u", v / 10, v % 10);
    }
    s.fuelUnits = FuelTankCapacity() / 100;
    return s;
}

void DrawFlagshipStats(void)
{
    if (g_optTextGradients == 1 || WindowType == 1 || !SpaceContext)
        return;
    const int u = PanelUnit();
    ContextScope scope(SpaceContext);
    BatchScope batch;
    Font* font = KernelFonts[FONT_KELVAST];
    // This leading stands in when the font is missing. GetFontLeading reads the selected font, so
    // the font is selected for the query and the former one put back.
    uint16_t L = 8;
    if (font) {
        Font* old = SelectFont(font);
        GetFontLeading(&L);
        if (old)
            SelectFont(old);
    }
    const int k = WindowType == 0 ? 3 : 4;
    const int width = ScreenWidth - 77 * u;
    const int bottom = ScreenHeight - 13 * u;
    const int top = bottom - k * L;
    FillRectIn(kBlack, 0, top, width, k * L);
    // Lines are set 2 units closer than the font's leading, which lets four of them fit a band
    // only three leadings high. With L = 8 and u = 1 the band is 24 high and the baselines lie at
    // 4, 10, 16 and 22.
    const int step = L - 2 * u;
    const int first = top + L - 4 * u;
    // Rounded down to whole panel units: a width of 243 at u = 1 gives 40 + 1 = 41. The labels end
    // here and the module names begin 3 units further right.
    const int x1 = (width / u / 6 + 1) * u;
    const uint8_t* slots = GlobData.sis.moduleSlots;
    const uint8_t named[4] = {slots[15], slots[14], slots[13], slots[0]};
    for (int i = 0; i < 4; ++i) {
        GradientTextAt(font, FontGradientFrame(4), kPanelLight, x1, first + i * step, ALIGN_RIGHT, Str(607 + i));
        TextAt(font, kPanelLight, x1 + 3 * u, first + i * step, ALIGN_LEFT, WeaponName(named[i]));
    }
    const FlagshipStats s = ComputeFlagshipStats();
    char values[4][16];
    std::snprintf(values[0], sizeof values[0], "%4u", s.thrust);
    std::snprintf(values[1], sizeof values[1], "%4u", s.turning);
    std::snprintf(values[2], sizeof values[2], "%s", s.energy);
    std::snprintf(values[3], sizeof values[3], "%4u", s.fuelUnits);
    for (int i = 0; i < 4; ++i) {
        GradientTextAt(font, FontGradientFrame(5), kPanelLight, width - 26 * u, first + i * step, ALIGN_RIGHT,
                       Str(611 + i));
        TextAt(font, kPanelLight, width - 2 * u, first + i * step, ALIGN_RIGHT, values[i]);
    }
}

// Crew fill the pods (module 3) 50 at a time, in rows of five. With 63 crew the first pod is full
// and 13 remain for the second: row 2, column 3, so y is 30 * u before the resolution shift. A pod
// that is exactly full passes on to the next, and when no pod has room `out` is left unchanged.
uint16_t LocateCrewInPods(Point* out)
{
    const int u = PanelUnit();
    const unsigned crew = GlobData.sis.crewEnlisted;
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) {
        if (GlobData.sis.moduleSlots[15 - i] != 3)
            continue;
        if (crew < sum + 50) {
            const int d = int(crew - sum);
            SetColour(g_optTextGradients == 2 ? kGreenRamp[d / 5] : Rgb(0x29, 0x84, 0x29));
            out->x = int16_t(12 * u * (15 - i) + 27 * u - 2 * u * (d % 5) - WindowShift());
            out->y = int16_t((34 - 2 * (d / 5)) * u + FactorTwoPixels());
            break;
        }
        sum += 50;
    }
    return CrewPodCapacity();
}

uint16_t LocateCargoInBays(Point* out)
{
    const int u = PanelUnit();
    const unsigned cargo = GlobData.sis.totalElementMass;
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i) {
        const bool bay = GlobData.sis.moduleSlots[15 - i] == 4;
        // The comparison is strict, so a bay that is exactly full is still the current one, unlike
        // a full crew pod.
        if (bay ? sum + 500 < cargo : sum < cargo) {
            if (bay)
                sum += 500;
            continue;
        }
        const unsigned d = cargo - sum;
        int e = 34;
        if (d < 50) {
            SetColour(kBlack);
        } else {
            // One row for each 50 of cargo, 2 units apart. With 720 on board the first bay is
            // passed, d is 220, h is 3 and e is 28; a full bay has h = 9 and e = 16.
            const int h = int(d / 50) - 1;
            SetColour(kGreyRamp[h > 9 ? 9 : h]);
            e = 34 - 2 * h;
        }
        out->x = int16_t(12 * u * (15 - i) + 19 * u - WindowShift());
        out->y = int16_t(e * u + FactorTwoPixels());
        break;
    }
    return StorageBayCapacity();
}

uint32_t LocateFuelInTanks(Point* out)
{
    const uint32_t fuel = GlobData.sis.fuel;
    TankSpot t{};
    // Below 1000 no tank is in use, and FindTank would wrongly match the first one, so this is
    // tested before the call. `out` and the colours stay as they were when 0 is returned.
    if (fuel < 1000 || !FindTank(fuel, &t))
        return 0;
    const int u = PanelUnit();
    // One row for each 1000 above the tank's start: fuel 7000 in a tank starting at 6000 gives 1.
    // A 5000 tank gets no further than 4, a 10000 tank reaches 9.
    int index = int((fuel - t.start) * 10 / 10000);
    if (index > 9)
        index = 9;
    out->x = int16_t(12 * u * (15 - t.i) + 21 * u - WindowShift() +
                     (ResolutionFactor == 2 && g_starbaseScreenMarker != 2 ? 2 : 0));
    out->y = int16_t(((t.capacity == 5000 ? 27 : 30) - index) * u);
    if (CurrentContext) {
        SetForegroundColor(kFuelRamp[index]);
        SetBackgroundColor(kFuelRamp[index + 1]);
    }
    return t.capacity;
}

void DrawFuelInTanks(int highlight)
{
    if (!CurrentContext)
        return;
    const int u = PanelUnit();
    const Color empty = highlight ? Rgb(0x5A, 0x00, 0x00) : kBlack;
    // The loops below overwrite the global fuel with trial levels, so code called from them must
    // not rely on it. Both branches have to reach the restoring line at the end; an early return
    // would leave a false level in the game state.
    const uint32_t realFuel = GlobData.sis.fuel;
    const uint32_t capacity = FuelTankCapacity();
    BatchScope batch;
    if (ResolutionFactor == 2 && g_fuelTankGraphics) {
        // One pass per tank: a level at a tank's start finds that tank, and its end is the start
        // of the next.
        for (uint32_t level = 1000; level < capacity;) {
            GlobData.sis.fuel = level;
            TankSpot t{};
            if (!FindTank(level, &t))
                break;
            Point p{};
            LocateFuelInTanks(&p);
            Frame* picture = GetFrameAt(GetFirstFrame(g_fuelTankGraphics), t.capacity == 5000 ? 1 : 0);
            const uint32_t end = t.start + t.capacity;
            if (t.start < realFuel) {
                StampAt(picture, p.x, p.y);
                // One pixel stands for 250 of fuel, so 2000 missing from a tank makes 8 pixels; an
                // empty tank is 20 or 40 high.
                if (realFuel < end)
                    FillRectIn(empty, p.x, p.y, 5 * u, int((end - realFuel) / 250));
            } else {
                FillRectIn(empty, p.x, p.y, 5 * u, t.capacity == 5000 ? 20 : 40);
            }
            level = end;
        }
    } else {
        for (uint32_t level = 1000; level < capacity; level += 1000) {
            GlobData.sis.fuel = level;
            Point p{};
            if (!LocateFuelInTanks(&p))
                continue;
            // LocateFuelInTanks has just set both colours for this level, and they are read back
            // here for the row's edges and middle. With fuel 3500 the rows for 1000, 2000 and 3000
            // are lit and those from 4000 on are empty.
            if (level < realFuel) {
                FillRectIn(GetForegroundColor(), p.x, p.y, 5 * u, u);
                FillRectIn(GetBackgroundColor(), p.x + u, p.y, 3 * u, u);
            } else {
                FillRectIn(empty, p.x, p.y, 5 * u, u);
            }
        }
    }
    GlobData.sis.fuel = realFuel;
}
