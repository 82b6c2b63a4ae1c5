/*
 * Draws the flagship's status panel in panel units scaled by PanelUnit, and applies changes of
 * crew, fuel and resource units to GlobData.sis. UpdateSisGauges is the hub: it tells the
 * observer, changes and limits the stored numbers, then redraws either the numbers that changed or
 * the whole panel. For a whole redraw the background goes down first, then the numbers, then
 * names, landers and storage bays on top. Drawing needs StatusContext, or SpaceContext for the
 * ship name outside the panel; without StatusContext the numbers are still updated.
 */
#include "game/ui/flagship_panel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_status_text.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/text_run.h"

namespace {

SisGaugesObserver g_observer = nullptr;

constexpr const char* kInfinity = "\xE2\x88\x9E";
constexpr Color kNameOrange = Rgb(0xA5, 0x52, 0x00);

// Turns a missing string into an empty one, so that the text calls and the "%s" below are not
// handed null.
const char* Str(int n)
{
    const char* s = GameString(n);
    return s ? s : "";
}

bool Tdo(void) { return g_optTextGradients == 1; }

// Paints back to front, as later stamps cover earlier ones. The fuel and crew boxes are only
// blacked out here; UpdateSisGauges writes the numbers and names afterwards.
void DrawWholePanel(void)
{
    const int u = PanelUnit();
    const bool p = Tdo();
    StampAt(FlagshipStatusFrame(0), 0, 0);
    if (g_optFlagshipColor == 1)
        StampAt(FlagshipStatusFrame(23), 0, 0);
    DrawBorderPiece(1);

    Font* font = KernelFonts[p ? FONT_TINY_BOLD : FONT_TINY];
    FillRectIn(kBlack, 19 * u, 32 * u, 26 * u, 5 * u);
    FillRectIn(kBlack, 19 * u, 111 * u, 26 * u, 5 * u);
    GradientTextAt(font, FontGradientFrame(p ? 10 : 1), Rgb(0x9C, 0, 0), 32 * u, 37 * u, ALIGN_CENTER,
                   Str(p ? 602 : 588));
    GradientTextAt(font, FontGradientFrame(p ? 11 : 2), Rgb(0, 0x73, 0), 32 * u, 116 * u, ALIGN_CENTER,
                   Str(p ? 603 : 589));

    FillRectIn(Rgb(0, 0, 0xA5), 3 * u, 3 * u, 58 * u, 7 * u);
    DrawBorderPiece(7);
    TextAt(font, p ? Rgb(0x48, 0x98, 0xC0) : Rgb(0x10, 0x21, 0xF7), 31 * u, 9 * u, ALIGN_CENTER,
           Str(p ? 604 : 590));

    const DurUruru& s = GlobData.sis;
    // A slot value above 19 draws nothing. The value picks the frames and the slot number the
    // height: slot k is stamped 3 * k panel units further up, so slot 2 lands at y = -6 * u. The
    // three kinds of slot use different frame offsets: value 4 gives frames 5 and 6 for a drive, 6
    // and 7 for a jet and 7 for a module.
    for (int k = 0; k < 11; ++k)
        if (s.driveSlots[k] <= 19) {
            StampAt(FlagshipStatusFrame(s.driveSlots[k] + 1), u, -3 * u * k);
            StampAt(FlagshipStatusFrame(s.driveSlots[k] + 2), u, -3 * u * k);
        }
    for (int k = 0; k < 8; ++k)
        if (s.jetSlots[k] <= 19) {
            StampAt(FlagshipStatusFrame(s.jetSlots[k] + 2), u, -3 * u * k);
            StampAt(FlagshipStatusFrame(s.jetSlots[k] + 3), u, -3 * u * k);
        }
    for (int k = 0; k < 16; ++k)
        if (s.moduleSlots[k] <= 19)
            StampAt(FlagshipStatusFrame(s.moduleSlots[k] + 3), u, -3 * u * k);

    int i = 0;
    // Stops after the twelfth spot even if the queue is longer. An escort without icons still uses
    // up its spot, so the others keep their places. The cast needs QueueLink to sit at the start
    // of ShipFragment.
    for (QueueLink* l = GlobData.escortQueue.head; l && i < NUM_ESCORT_SPOTS; l = l->succ, ++i) {
        auto* f = reinterpret_cast<ShipFragment*>(l);
        if (f->icons)
            StampEscortPicture(GetFirstFrame(f->icons), EscortSpot(i), false, Color{});
    }
}

void DrawCrewNumberInPanel(void)
{
    const int u = PanelUnit();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", unsigned(GlobData.sis.crewEnlisted));
    FillRectIn(kBlack, 20 * u, 117 * u, 24 * u, 5 * u);
    TextAt(KernelFonts[g_optTextGradients == 2 ? FONT_TINY : FONT_TINY_BOLD], Rgb(0, 0x73, 0), 32 * u, 122 * u,
           ALIGN_CENTER, buf);
}

void DrawFuelNumber(void)
{
    const int u = PanelUnit();
    char buf[32];
    FormatSisFuel(buf, sizeof buf, GlobData.sis.fuel);
    // The whole-fuel option shows more digits, so the cleared box is one unit wider on each side
    // (19 to 45 instead of 20 to 44) and the bold font is not used.
    if (g_optWholeFuel)
        FillRectIn(kBlack, 19 * u, 38 * u, 26 * u, 5 * u);
    else
        FillRectIn(kBlack, 20 * u, 38 * u, 24 * u, 5 * u);
    Font* font = KernelFonts[(Tdo() && !g_optWholeFuel) ? FONT_TINY_BOLD : FONT_TINY];
    TextAt(font, Rgb(0x9C, 0, 0), 32 * u, 43 * u, ALIGN_CENTER, buf);
}

}  // namespace

void SetSisGaugesObserver(SisGaugesObserver observer) { g_observer = observer; }

// Spots come in left and right pairs, starting near the middle (y 62) and then going alternately
// below and above it: 78, 46, 94, 30, 110. An index outside 0 to 11 gives {0, 0}.
Point EscortSpot(int i)
{
    static constexpr Point kEscortSpots[NUM_ESCORT_SPOTS] = {{3, 62}, {45, 62}, {3, 78},  {45, 78},
                                                             {3, 46}, {45, 46}, {3, 94},  {45, 94},
                                                             {3, 30}, {45, 30}, {3, 110}, {45, 110}};
    return i >= 0 && i < NUM_ESCORT_SPOTS ? kEscortSpots[i] : Point{0, 0};
}

void StampEscortPicture(Frame* picture, Point spot, bool filled, Color colour)
{
    if (!picture)
        return;
    // The spot is the picture's top left corner: the panel's icon and the
    // roster's picture of the same escort cover the same pixels.
    const int u = PanelUnit();
    // Stamping puts the hot spot on the given point, so adding it here cancels that shift.
    const Point hot = GetFrameHotSpot(picture);
    const int x = spot.x * u + hot.x, y = spot.y * u + hot.y;
    if (filled)
        StampFilledAt(picture, x, y, colour);
    else
        StampAt(picture, x, y);
}

uint16_t CrewPodCapacity(void) { return uint16_t(50 * CountFlagshipParts(PART_CREW_POD)); }
uint16_t StorageBayCapacity(void) { return uint16_t(500 * CountFlagshipParts(PART_STORAGE_BAY)); }
// The ship holds 1000 without a tank. Two ordinary tanks and one high-efficiency tank give 1000 +
// 10000 + 10000 = 21000.
uint32_t FuelTankCapacity(void)
{
    return 1000u + 5000u * CountFlagshipParts(PART_FUEL_TANK) + 10000u * CountFlagshipParts(PART_HIGHEFF_FUEL_TANK);
}
uint16_t GetSisCrew(void) { return GlobData.sis.crewEnlisted; }

// Fuel is stored in hundredths of a shown unit: 1234 prints as "12", or as "12.34" with the
// whole-fuel option. 99999 still prints "999.99", while 100000 drops a decimal to "1000.0" and so
// keeps the text short.
void FormatSisFuel(char* out, size_t size, uint32_t fuel)
{
    if (g_optInfiniteFuel)
        std::snprintf(out, size, "%s", kInfinity);
    else if (!g_optWholeFuel)
        std::snprintf(out, size, "%u", unsigned(fuel / 100));
    else if (fuel / 100.0 > 999.99)
        std::snprintf(out, size, "%.1f", fuel / 100.0);
    else
        std::snprintf(out, size, "%.2f", fuel / 100.0);
}

bool SisFuelShownChanged(uint32_t oldFuel, uint32_t newFuel)
{
    // Without the whole-fuel option, a change from 1250 to 1299 shows 12 both times and needs no
    // redraw.
    return g_optWholeFuel ? oldFuel != newFuel : oldFuel / 100 != newFuel / 100;
}

void GetSisNumberRect(Rect* out, int lower)
{
    const int u = PanelUnit();
    *out = MakeRect(20 * u, lower ? 117 * u : 38 * u, 24 * u, 5 * u);
}

// A delta of zero leaves its item alone, and SIS_REDRAW draws it without changing it. Other values
// are added to the stored number, which is kept from falling below zero.
void UpdateSisGauges(int16_t c, int32_t f, int16_t r)
{
    // Comes before the zero check, so the observer also hears of calls that change nothing.
    if (g_observer)
        g_observer(c, f, r);
    if (c == 0 && f == 0 && r == 0)
        return;
    DurUruru& s = GlobData.sis;
    // Three nonzero deltas with at least one SIS_REDRAW mean the whole panel, and real deltas
    // among them still count: (5, SIS_REDRAW, SIS_REDRAW) adds 5 crew and redraws it all.
    const bool whole = c != 0 && f != 0 && r != 0 && (c == SIS_REDRAW || f == SIS_REDRAW || r == SIS_REDRAW);
    // A missing StatusContext switches off the drawing of the gauges but not the bookkeeping.
    const bool draw = StatusContext != nullptr;
    ContextScope scope(draw ? StatusContext : nullptr);
    BeginDrawBatch();
    if (whole && draw)
        DrawWholePanel();
    if (c != 0) {
        if (c != SIS_REDRAW) {
            // crewEnlisted is unsigned, so a loss that reaches or exceeds it is set to 0 instead
            // of wrapping: 30 crew with -40 gives 0. Otherwise the result is capped by the pods:
            // 90 crew with +20 and two pods gives 100.
            if (c < 0 && -c >= s.crewEnlisted)
                s.crewEnlisted = 0;
            else
                s.crewEnlisted = uint16_t(std::min<int>(s.crewEnlisted + c, CrewPodCapacity()));
        }
        if (draw)
            DrawCrewNumberInPanel();
    }
    if (f != 0) {
        bool show = true;
        if (f == SIS_REDRAW) {
            // With the whole-fuel option, a stored fuel of 0xFFFFFFFF is not drawn on a redraw
            // request.
            show = !(g_optWholeFuel && s.fuel == 0xFFFFFFFFu);
        } else {
            const uint32_t old = s.fuel;
            // The delta is widened before it is negated, because the most negative int32_t has no
            // positive counterpart in 32 bits.
            if (f < 0 && uint32_t(-int64_t(f)) >= s.fuel) {
                s.fuel = 0;
                if (!g_optWholeFuel && old < 100)
                    show = false;
            } else {
                // Added in 64 bits, so that the sum cannot overflow before it is cut down to the
                // tank capacity.
                s.fuel = uint32_t(std::min<int64_t>(int64_t(s.fuel) + f, FuelTankCapacity()));
            }
            show = show && SisFuelShownChanged(old, s.fuel);
        }
        if (show && draw)
            DrawFuelNumber();
    }
    // These items are not tied to a delta, so only a whole redraw, which has just painted over
    // them, draws them again.
    if (whole && draw) {
        DrawSisShipName(1, 0);
        DrawSisCaptainName(0);
        DrawSisLanders();
        DrawSisStorageBays(0);
    }
    if (r != 0) {
        // A redraw request only fills the strip here; DrawSisStatusText runs after the batch has
        // ended.
        if (r == SIS_REDRAW) {
            if (draw)
                FillRectIn(Rgb(0, 0x42, 0), 2 * PanelUnit(), 130 * PanelUnit(), 60 * PanelUnit(), 7 * PanelUnit());
        } else if (r < 0 && uint32_t(-r) >= s.resUnits) {
            s.resUnits = 0;
        } else {
            // Resource units have no capacity limit here, unlike crew and fuel.
            s.resUnits = uint32_t(int64_t(s.resUnits) + r);
        }
    }
    EndDrawBatch();
    DrawSisStatusText(nullptr);
}

// Both steps draw with the panel grey as foreground colour, and the former colour is put back
// while StatusContext is still current.
void RefreshSisDisplay(int flags)
{
    if (!StatusContext)
        return;
    ContextScope scope(StatusContext);
    const Color old = SetForegroundColor(kPanelGrey);
    BatchScope batch;
    if (flags & 0x08)
        UpdateSisGauges(SIS_REDRAW, SIS_REDRAW, SIS_REDRAW);
    if (flags & 0x04)
        DrawMenuItems(255, 1);
    SetForegroundColor(old);
}

// With inPanel the name goes into the status panel; otherwise a prefix and the name, in capitals,
// go across the top of SpaceContext. Returns without drawing, border piece included, when the
// context it needs is missing.
void DrawSisShipName(int inPanel, int noBorderPiece)
{
    const int u = PanelUnit();
    const bool pc = g_optTextGradients == 2;
    Frame* gradient = pc ? FontGradientFrame(inPanel ? 0 : 3) : nullptr;
    if (inPanel) {
        if (!StatusContext)
            return;
        ContextScope scope(StatusContext);
        BatchScope batch;
        FillRectIn(kBlack, 2 * u, 20 * u, 60 * u, 7 * u);
        GradientTextAt(KernelFonts[FONT_KELVAST], gradient, kNameOrange, 32 * u, 26 * u, ALIGN_CENTER,
                       GlobData.sis.shipName);
    } else {
        if (!SpaceContext)
            return;
        ContextScope scope(SpaceContext);
        BatchScope batch;
        const int w = ScreenWidth - 77 * u - (WindowType == 1 ? 33 * u : 0);
        char text[250];
        std::snprintf(text, sizeof text, "%s %s", Str(528), GlobData.sis.shipName);
        for (size_t i = 0; text[i]; ++i) {
            const unsigned char ch = static_cast<unsigned char>(text[i]);
            // The text is UTF-8, so only ASCII bytes may go through toupper. The two umlauts are
            // pairs of bytes whose second byte is 0x20 lower for the capital: C3 A4 becomes C3 84.
            // The extra step of i passes over that second byte, and other multi-byte letters stay
            // as they are.
            if (ch < 0x80) {
                text[i] = char(std::toupper(ch));
            } else if (ch == 0xC3 && (static_cast<unsigned char>(text[i + 1]) == 0xA4 ||
                                      static_cast<unsigned char>(text[i + 1]) == 0xB6)) {
                text[i + 1] = char(static_cast<unsigned char>(text[i + 1]) - 0x20);  // ä Ä, ö Ö
                ++i;
            }
        }
        // At resolution factor 2 only the middle three quarters are cleared: for w = 800 that is
        // 600 pixels from x = 100.
        const int boxW = ResolutionFactor == 2 ? w * 3 / 4 : w;
        FillRectIn(kBlack, (w - boxW) / 2, u, boxW, 7 * u);
        GradientTextAt(KernelFonts[FONT_MICRO], gradient, kNameOrange, w / 2, 8 * u, ALIGN_CENTER, text);
    }
    if (!noBorderPiece)
        DrawBorderPiece(3);
}

void DrawSisCaptainName(int noBorderPiece)
{
    if (!StatusContext)
        return;
    const int u = PanelUnit();
    ContextScope scope(StatusContext);
    BatchScope batch;
    FillRectIn(Rgb(0, 0, 0xA5), 3 * u, 10 * u, 58 * u, 7 * u);
    // The border piece goes over the fresh fill but under the name, so it cannot cover the text.
    if (!noBorderPiece)
        DrawBorderPiece(8);
    TextAt(KernelFonts[g_optTextGradients == 2 ? FONT_TINY : FONT_TINY_BOLD], Rgb(0xB5, 0x5A, 0xFF), 31 * u, 16 * u,
           ALIGN_CENTER, GlobData.sis.captainName);
}

void DrawSisLanders(void)
{
    Frame* icon = FlagshipStatusFrame(1);
    if (!StatusContext || !icon)
        return;
    const int u = PanelUnit();
    Rect b{};
    GetFrameBounds(icon, &b);
    const Point hot = GetFrameHotSpot(icon);
    const int step = b.extent.width + 2 * u;
    ContextScope scope(StatusContext);
    BatchScope batch;
    // Clears room for ten icons whatever the present number, so that landers shown before do not
    // stay visible when the count drops.
    const int band = 10 * step;
    FillRectIn(kBlack, 32 * u + hot.x - band / 2, 29 * u - hot.y, band, b.extent.height);
    const int n = GlobData.sis.numLanders;
    // Centres the row on x = 32 * u: three icons with a step of 8 start 12 pixels to the left of
    // it. The hot spot is added because stamping takes it off again.
    int x = 32 * u + hot.x - (n * step) / 2;
    for (int i = 0; i < n; ++i, x += step)
        StampAt(icon, x, 29 * u);
}

// Draws one bar for each storage bay and fills the bars from the left with 500 of cargo apiece.
// With 1250 on board, two bars are full, the third is half full and the rest are empty.
void DrawSisStorageBays(int clear)
{
    if (!StatusContext)
        return;
    const int u = PanelUnit();
    const int y = 123 * u;
    ContextScope scope(StatusContext);
    BatchScope batch;
    // Wide enough for 16 bars, which take 16 * 3 - 1 = 47 units. It comes before the check for no
    // bays, so removing the last bay also clears its bar.
    if (clear)
        FillRectIn(kBlack, 32 * u - 24 * u, y, 48 * u, 4 * u);
    const int n = CountFlagshipParts(4);
    if (n == 0)
        return;
    const Color full = kPanelGrey, empty = Rgb(0x31, 0x31, 0x31);
    // A bar is 2 units wide with a gap of 1, and the last gap is not counted: four bars at u = 1
    // are 11 wide and start at 32 - 5 = 27.
    int x = 32 * u - (n * 3 * u - u) / 2;
    int cargo = GlobData.sis.totalElementMass;
    for (int i = 0; i < n; ++i, x += 3 * u) {
        if (cargo >= 500) {
            FillRectIn(full, x, y, 2 * u, 4 * u);
            cargo -= 500;
        } else if (cargo > 0) {
            // Rounds up, so that even 1 unit of cargo shows a pixel: (1 * 4 + 499) / 500 = 1 at u
            // = 1.
            const int h = (cargo * 4 * u + 499) / 500;
            FillRectIn(empty, x, y, 2 * u, 4 * u - h);
            FillRectIn(full, x, y + 4 * u - h, 2 * u, h);
            cargo = 0;
        } else {
            FillRectIn(empty, x, y, 2 * u, 4 * u);
        }
    }
}
