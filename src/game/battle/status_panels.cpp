/*
 * Draws the status panel of each battle side: ship picture, crew and energy bars, names and the
 * animated captain window. InstallBattlePanels hands the drawing functions to the battle engine as
 * hooks, and StatusBlockTop, set by InitStatusBlockTops, tells them where each side's panel
 * starts. DrawShipStatusBlock paints the whole block, after which DeltaStatusBars repaints just
 * the cells that changed. DrawCaptainWindow must run before DrawCaptainAnimation, as it finds the
 * frames the animation stamps. The animation compares oldStatusFlags with statusFlags, and
 * DrawCaptainStatus makes them equal again at the end of its work.
 */
#include "game/battle/status_panels.h"

#include <algorithm>
#include <cstdio>

#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/battle_panel_hooks.h"
#include "game/battle/element.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/ui/bevel_box.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/text_run.h"

int16_t StatusBlockTop[2];

namespace {

constexpr Color kLabelShadow = Rgb(0x42, 0x42, 0x42);

bool PcTextMenu(void) { return g_optTextMenu == 2; }

// Null when the status drawable is not loaded.
Frame* StatusFrame(int n)
{
    Drawable* d = KernelFrames[FRAME_STATUS];
    return d ? GetFrameAt(GetFirstFrame(d), uint16_t(n)) : nullptr;
}

Font* NameFont(void) { return KernelFonts[PcTextMenu() ? FONT_TINY : FONT_TINY_BOLD]; }

// The species name: entry 2 of the species strings, as the ship descriptor
// specifies them (the panel's own description says entry 1).
const char* RaceString(const ShipDescriptor* d, int n)
{
    // Null for a missing descriptor, a missing table or an entry outside it, so callers must allow
    // for a null name.
    if (!d || !d->raceStrings || n < 0 || n >= StrEntry_tableCount(d->raceStrings))
        return nullptr;
    return StrEntry_text(StrEntry_atIndex(d->raceStrings, n));
}

constexpr int kSpeciesNameEntry = 2;

// Captain index 0 means there is no captain name among the species strings; the side then tells
// the platform (1) from the flagship (0).
bool IsPlatform(const StarShip* s) { return s && s->captainIndex == 0 && s->side == 1; }
bool IsFlagship(const StarShip* s) { return s && s->captainIndex == 0 && s->side == 0; }

// The picture lies below the 65 units of the status block, with a gap of 1 or 4 units. With a unit
// of 1 and a top of 0 it starts at 66 or 69.
int CaptainPictureTop(int top)
{
    const int u = PanelUnit();
    const int k1 = (PcTextMenu() || WindowType == 0) ? 1 : 4;
    return top + 65 * u + k1 * u;
}

void DrawShipStatusFrame(int t)
{
    const int u = PanelUnit();
    FillRectIn(kPanelDark, 0, t + u, 64 * u, u);
    FillRectIn(kPanelDark, 0, t + 2 * u, 63 * u, u);
    FillRectIn(kPanelDark, 0, t + 2 * u, u, 63 * u);
    FillRectIn(kPanelDark, u, t + 2 * u, u, 63 * u);
    FillRectIn(kPanelLight, 63 * u, t + 2 * u, u, 63 * u);
    FillRectIn(kPanelLight, 62 * u, t + 3 * u, u, 62 * u);
    FillRectIn(kBlack, 0, t, 64 * u, u);
}

void DrawStatusBlockTitle(const char* text, int t)
{
    const int u = PanelUnit();
    Font* f = KernelFonts[FONT_KELVAST];
    // The light copy goes one unit lower and first, so that the black text lies over it as a
    // raised title.
    TextAt(f, kPanelLight, 32 * u, t + 10 * u, ALIGN_CENTER, text);
    TextAt(f, kBlack, 32 * u, t + 9 * u, ALIGN_CENTER, text);
}

// Sizes both frames from the maximum values, not the current ones, so they stay put as cells come
// and go.
void DrawBarFrames(const ShipDescriptor* d, int t)
{
    const int u = PanelUnit();
    const int n = std::min<int>(d->maxCrew, MAX_CREW_CELLS) + 1;
    if (ResolutionFactor == 2) {
        const int k = (d->maxEnergy + 1) >> 1;
        const Rect crew = MakeRect(12, t + 220 - 4 * n, 36, 4 * n + 8);
        const Rect energy = MakeRect(204, t + 216 - 8 * k, 36, 8 * k + 12);
        DrawStampedBevelBox(&crew, true, kBlack, 9, false);
        DrawStampedBevelBox(&energy, true, kBlack, 9, false);
        return;
    }
    // The bar heights count cells, which are U high: scaled by U so that the
    // frames hold the cells at every factor.
    const int a = (n | 1) * u;
    const int b = ((d->maxEnergy + 1) & ~1) * u + u;
    FillRectIn(kPanelDark, 3 * u, t + 56 * u, 9 * u, u);
    FillRectIn(kPanelDark, 51 * u, t + 56 * u, 9 * u, u);
    FillRectIn(kPanelDark, 59 * u, t + 56 * u - b, u, b);
    FillRectIn(kPanelDark, 11 * u, t + 56 * u - a, u, a);
    FillRectIn(kPanelLight, 3 * u, t + 55 * u - a, 9 * u, u);
    FillRectIn(kPanelLight, 51 * u, t + 55 * u - b, 9 * u, u);
    FillRectIn(kPanelLight, 51 * u, t + 55 * u - b, u, b + u);
    FillRectIn(kPanelLight, 3 * u, t + 55 * u - a, u, a + u);
    FillRectIn(kBlack, 4 * u, t + 56 * u - a, 7 * u, a);
    FillRectIn(kBlack, 52 * u, t + 56 * u - b, 7 * u, b);
}

// The bar alone cannot show a crew that may exceed its cells.
bool ShowsCrewNumber(const ShipDescriptor* d)
{
    return d->maxCrew > MAX_CREW_CELLS || (d->shipFlags & SHIPF_CREW_UNLIMITED);
}

void PaintCells(const CellPaint* cells, int count, bool crew, int top)
{
    for (int i = 0; i < count; ++i)
        FillRectIn(cells[i].colour, crew ? CrewCellRect(top, cells[i].cell) : EnergyCellRect(top, cells[i].cell));
}

constexpr Color kFlashColors[5] = {Rgb(0x7B, 0, 0), Rgb(0xFF, 0xCE, 0xCE), Rgb(0xFF, 0x8C, 0), Rgb(0xFF, 0xE7, 0),
                                   Rgb(0xFF, 0xFF, 0xFF)};
constexpr Color kShrinkColors[15] = {
    Rgb(0xF7, 0xFF, 0x94), Rgb(0xFF, 0xFF, 0x52), Rgb(0xFF, 0xFF, 0x00), Rgb(0xFF, 0xE7, 0x00), Rgb(0xFF, 0xC6, 0x00),
    Rgb(0xFF, 0xAD, 0x00), Rgb(0xFF, 0x8C, 0x00), Rgb(0xFF, 0x73, 0x00), Rgb(0xFF, 0x52, 0x00), Rgb(0xFF, 0x39, 0x00),
    Rgb(0xFF, 0x18, 0x00), Rgb(0xDE, 0x00, 0x00), Rgb(0xBD, 0x00, 0x00), Rgb(0x9C, 0x00, 0x00), Rgb(0x7B, 0x00, 0x00)};
struct SwitchOffLine {
    int x1, x2;
    Color colour;
};
constexpr SwitchOffLine kLines[5] = {{29, 34, Rgb(0xFF, 0x94, 0x29)},
                                     {25, 38, Rgb(0xFF, 0x00, 0x00)},
                                     {22, 41, Rgb(0xDE, 0x00, 0x00)},
                                     {20, 43, Rgb(0x39, 0x00, 0x00)},
                                     {19, 44, Rgb(0x9C, 0x00, 0x00)}};  // by L - 11

// Plays the captain picture going dark as lifeSpan falls: a flash of five colours from 35 to 31, a
// shrinking box from 30 to 16, a line from 15 to 11, then a dot. Other values draw nothing.
void DrawSwitchOff(int lifeSpan, int yC)
{
    const int u = PanelUnit();
    const int L = lifeSpan;
    Rect r = MakeRect(4 * u, yC, 55 * u, 30 * u);
    if (L >= 31 && L <= 35) {
        FillRectIn(kFlashColors[35 - L], r);
    } else if (L >= 16 && L <= 30) {
        // The box is inset by one more unit on each side every step: 55 by 30 units at 30, down to
        // 27 by 2 at 16.
        const int j = 30 - L;
        r.corner.x = int16_t(r.corner.x + j * u);
        r.corner.y = int16_t(r.corner.y + j * u);
        r.extent.width = int16_t(r.extent.width - 2 * j * u);
        r.extent.height = int16_t(r.extent.height - 2 * j * u);
        // The last box would be only as high as its own black border; one more unit leaves a
        // single coloured row inside.
        if (r.extent.height == 2 * u)
            r.extent.height = int16_t(r.extent.height + u);
        const Color old = SetForegroundColor(kBlack);
        // One outline for each pixel of the unit gives a border one unit thick. It covers the
        // outer ring of the colour left by the step before, which is what makes the box appear to
        // shrink.
        for (int i = 0; i < u; ++i) {
            Rect o = MakeRect(r.corner.x + i, r.corner.y + i, r.extent.width - 2 * i, r.extent.height - 2 * i);
            DrawRectOutline(&o, false);
        }
        SetForegroundColor(old);
        FillRectIn(kShrinkColors[j], r.corner.x + u, r.corner.y + u, r.extent.width - 2 * u,
                   r.extent.height - 2 * u);
    } else if (L >= 11 && L <= 15) {
        // The line takes over where the box ended: at 15 it runs from unit 19 to 44 on row 15,
        // just the inside of the last box.
        const SwitchOffLine& l = kLines[L - 11];
        FillRectIn(l.colour, l.x1 * u, yC + 15 * u, (l.x2 - l.x1) * u, u);
    } else if (L >= 0 && L <= 10) {
        // Moves the dot back onto the unit grid. With a unit of 4, its x is 16 + 110 - 2 = 124,
        // which is column 31.
        const int less = ResolutionFactor == 2 ? 2 : 0;
        const Color c = L == 10 ? Rgb(0xBD, 0, 0) : L == 9 ? Rgb(0x7B, 0, 0) : L == 8 ? Rgb(0x5A, 0, 0) : kBlack;
        FillRectIn(c, 4 * u + (55 * u) / 2 - less, yC + (31 * u) / 2 - less, u, u);
    }
}

// The battle engine has already changed the shown values when it calls the
// hook: take the change back and let the bars apply it while they draw.
void DeltaStatusBarsHook(ShipDescriptor* d, int side, int crewDelta, int energyDelta)
{
    // After a loss of 4 the engine passes crew 18 and -4: this restores 22, and DeltaStatusBars
    // brings it back to 18 while blackening cells.
    d->crew = uint16_t(d->crew - crewDelta);
    d->energy = uint8_t(d->energy - energyDelta);
    DeltaStatusBars(d, StatusBlockTop[side & 1], crewDelta, energyDelta);
}

int16_t StatusBlockTopHook(int side) { return StatusBlockTop[side & 1]; }

}  // namespace

void StampStatusMark(const Point* point, Element* mark)
{
    if (!point || !mark || !mark->currentFrame || !StatusContext)
        return;
    ContextScope scope(StatusContext);
    BatchScope batch;
    StampAt(mark->currentFrame, point->x, point->y);
}

void DrawStatusBlockBevel(StarShip* ship)
{
    if (!ship || !StatusContext || ResolutionFactor != 2)
        return;
    if ((ship->side & 1) == 1 && CurrentActivity() == ACTIVITY_FINAL_BATTLE)
        return;
    const int u = PanelUnit();
    const Rect box = MakeRect(0, StatusBlockTop[ship->side & 1] + 4, 64 * u,
                              ScreenHeight / 2 - 4 - (WindowType == 1 ? 16 * u : 0));
    ContextScope scope(StatusContext);
    DrawStampedBevelBox(&box, false, Color{0, 0, 0, 0}, 0x21, false);
}

namespace {

}  // namespace

// Side 1 has the upper half of the screen and side 0 the lower. Window type 1 shortens each panel
// by 16 units, so side 0 moves up by as much: with a height of 240 and a unit of 1 it starts at
// 104 instead of 120.
void InitStatusBlockTops(void)
{
    const int u = PanelUnit();
    StatusBlockTop[0] = int16_t(ScreenHeight / 2 - (WindowType == 1 ? 16 * u : 0));
    StatusBlockTop[1] = 0;
}

void InstallBattlePanels(void)
{
    // Value-initialised, so a hook that is not assigned below stays null.
    BattlePanelOps ops{};
    ops.deltaStatusBars = DeltaStatusBarsHook;
    ops.drawShipStatusBlock = DrawShipStatusBlock;
    ops.drawCaptainWindow = DrawCaptainWindow;
    ops.drawStatusBlockBevel = DrawStatusBlockBevel;
    ops.animateCaptain = DrawCaptainAnimation;
    ops.updateCaptainStatus = DrawCaptainStatus;
    ops.statusBlockTop = StatusBlockTopHook;
    ops.stampStatusMark = StampStatusMark;
    SetBattlePanelOps(ops);
}

// Cells count from 1 at the bottom, odd ones on the right and even ones on the left. With a unit
// of 1, cells 1 and 2 share the row at top + 54 and cell 3 is above them at top + 52.
Rect CrewCellRect(int top, int k)
{
    const int u = PanelUnit();
    const int row = (k + 1) / 2;
    return MakeRect((k & 1) ? 8 * u : 5 * u, top + 56 * u - row * 2 * u, 2 * u, u);
}

Rect EnergyCellRect(int top, int k)
{
    const int u = PanelUnit();
    const int row = (k + 1) / 2;
    return MakeRect((k & 1) ? 56 * u : 53 * u, top + 56 * u - row * 2 * u, 2 * u, u);
}

// Lists the cells to repaint for a crew change without drawing them, and returns their number.
// Both counts are capped at the bar's size, so a change wholly above it yields no ordinary cells.
// Cells beyond the capacity are dropped.
int PlanCrewCells(uint16_t shipFlags, uint16_t oldCrew, uint16_t newCrew, CellPaint* out, int capacity)
{
    int n = 0;
    auto add = [&](int cell, Color c) {
        if (n < capacity)
            out[n++] = CellPaint{int16_t(cell), c};
    };
    const int oldShown = std::min<int>(oldCrew, MAX_CREW_CELLS);
    const int newShown = std::min<int>(newCrew, MAX_CREW_CELLS);
    if (newCrew < oldCrew) {
        // Losses go from the top cell down and gains from the bottom up, so the bar stays free of
        // gaps.
        for (int k = oldShown; k > newShown; --k)
            add(k, kBlack);
    } else if (newCrew > oldCrew) {
        const Color c = (shipFlags & SHIPF_CREW_IMMUNE) ? kPanelGrey : kCrewGreen;
        for (int k = oldShown + 1; k <= newShown; ++k)
            add(k, c);
    }
    // For an unlimited crew, cell 1 tells whether the count is above the bar's size. It is
    // repainted when the crew leaves 0 or crosses that size, and comes last so that it overrides
    // the colour just planned for cell 1.
    if ((shipFlags & SHIPF_CREW_UNLIMITED) && newCrew != 0 &&
        (oldCrew == 0 || (oldCrew > MAX_CREW_CELLS) != (newCrew > MAX_CREW_CELLS)))
        add(1, newCrew > MAX_CREW_CELLS ? kCrewGreen : kCrewMarker);
    return n;
}

// Stops at 0 and 255, so the result may be less than the delta: energy 3 with -5 blackens cells 3,
// 2 and 1 and returns 3. The caller takes the result as the change really made, so the capacity
// must hold the whole change.
int PlanEnergyCells(uint8_t oldEnergy, int delta, CellPaint* out, int capacity)
{
    int n = 0;
    int e = oldEnergy;
    for (; delta < 0 && e > 0; ++delta, --e)
        if (n < capacity)
            out[n++] = CellPaint{int16_t(e), kBlack};
    for (; delta > 0 && e < 255; --delta)
        if (n < capacity)
            out[n++] = CellPaint{int16_t(++e), kEnergyRed};
    return n;
}

// Applies the deltas to the descriptor as well as to the bars, so the descriptor must still hold
// the old values. It draws in the current context, which the caller sets.
void DrawCrewEnergyCells(ShipDescriptor* d, int top, int crewDelta, int energyDelta)
{
    CellPaint cells[256];
    if (crewDelta != 0) {
        const uint16_t oldCrew = d->crew;
        const uint16_t newCrew = uint16_t(oldCrew + crewDelta);
        PaintCells(cells, PlanCrewCells(d->shipFlags, oldCrew, newCrew, cells, 256), true, top);
        // Stored before the number is drawn, since DrawCrewNumber prints the descriptor's value.
        d->crew = newCrew;
        if (ShowsCrewNumber(d))
            DrawCrewNumber(d, top);
    }
    if (energyDelta != 0) {
        const int n = PlanEnergyCells(d->energy, energyDelta, cells, 256);
        PaintCells(cells, n, false, top);
        // Uses the number of cells planned, not the delta, so the energy cannot wrap past 0 or
        // 255.
        d->energy = uint8_t(d->energy + (energyDelta < 0 ? -n : n));
    }
}

void DeltaStatusBars(ShipDescriptor* d, int top, int crewDelta, int energyDelta)
{
    if (crewDelta == 0 && energyDelta == 0)
        return;
    ContextScope scope(StatusContext);
    BatchScope batch;
    DrawCrewEnergyCells(d, top, crewDelta, energyDelta);
}

void DrawCrewNumber(ShipDescriptor* d, int top)
{
    const int u = PanelUnit();
    const bool pc = PcTextMenu();
    const int x = pc ? 12 * u : 10 * u;
    // Clears the former digits first, as a shorter number would not cover them. The field is 24
    // units wide in both layouts, from unit 3 for centred text or from unit 8 for left-aligned
    // text.
    FillRectIn(kPanelGrey, pc ? x - 9 * u : x - 2 * u, top + 59 * u, 24 * u, 5 * u);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u", unsigned(d->crew));
    TextAt(KernelFonts[FONT_KELVAST], kBlack, x, top + 64 * u, pc ? ALIGN_CENTER : ALIGN_LEFT, buf);
}

// Mode 0 draws both labels, a positive mode only the energy label in its normal look, and a
// negative one the energy label filled with the low-energy colour.
void DrawCrewEnergyLabels(int top, int mode)
{
    const int u = PanelUnit();
    const bool pc = PcTextMenu();
    const int y = top + 62 * u;
    if (mode == 0)
        StampAt(StatusFrame(pc ? 4 : 0), 12 * u, y);
    Frame* energy = StatusFrame(pc ? 5 : 1);
    if (mode >= 0) {
        if (ResolutionFactor == 2 && energy) {
            Rect b{};
            GetFrameBounds(energy, &b);
            const Point hot = GetFrameHotSpot(energy);
            // The hot spot is subtracted so that the cleared box lies exactly where the stamp
            // will.
            FillRectIn(kPanelGrey, 51 * u - hot.x, y - hot.y, b.extent.width, b.extent.height);
        }
        StampAt(energy, 51 * u, y);
    } else {
        StampFilledAt(energy, 51 * u, y, kLowEnergyLabel);
    }
}

void ClearShipStatusBox(int top)
{
    const int u = PanelUnit();
    ContextScope scope(StatusContext);
    FillRectIn(kPanelGrey, 2 * u, top + 3 * u, 60 * u, 62 * u);
}

// An odd byte is a control caught halfway between rest (0) and fully pressed (2), so it still
// needs a step.
bool CaptainAnimationPending(const ShipDescriptor* d)
{
    for (uint8_t a : d->captainAnimation)
        if (a & 1)
            return true;
    return false;
}

// Draws the whole block from scratch. Without a ship it goes at the top of the context and shows
// the cost in place of the captain's name.
void DrawShipStatusBlock(ShipDescriptor* d, StarShip* ship, const Point* shift, int skipFrame)
{
    if (!d || !StatusContext)
        return;
    const int u = PanelUnit();
    const int t = ship ? StatusBlockTop[ship->side & 1] : 0;
    // The controls go back to rest, as a freshly drawn captain shows none of them pressed.
    if (ship)
        std::fill(std::begin(d->captainAnimation), std::end(d->captainAnimation), uint8_t(0));
    ContextScope scope(StatusContext);
    Rect oldClip{};
    GetClipRect(&oldClip);
    Point oldOrigin{};
    bool shifted = false;
    if (shift) {
        Rect clip = oldClip;
        // Only the even part of the vertical shift moves the clip and the origin; an odd row is
        // made up by a taller clip. A shift of 5 moves them by 4 and adds one row.
        const int evenY = shift->y & ~1;
        clip.corner.x = int16_t(clip.corner.x + shift->x);
        clip.corner.y = int16_t(clip.corner.y + evenY);
        clip.extent.height = int16_t(clip.extent.height + (shift->y & 1));
        SetClipRect(&clip);
        oldOrigin = SetDrawOrigin(Point{int16_t(-shift->x), int16_t(-evenY)});
        shifted = true;
    }
    {
        // The inner block ends the batch while the shifted clip and origin are still in force;
        // they are put back only after it.
        BatchScope batch;
        if (!skipFrame)
            DrawShipStatusFrame(t);
        FillRectIn(kPanelGrey, 2 * u, t + 3 * u, 60 * u, 62 * u);
        if (d->icons)
            StampAt(GetFrameAtOffset(d->icons, 1), 32 * u, t + 31 * u);
        DrawBarFrames(d, t);

        const int nameY = t + (PcTextMenu() ? 58 * u : 64 * u);
        if (!ship || ship->captainIndex != 0) {
            DrawCrewEnergyLabels(t, 0);
            DrawStatusBlockTitle(RaceString(d, kSpeciesNameEntry), t);
            char line[30];
            if (ship) {
                const char* captain = RaceString(d, ship->captainIndex);
                if (g_optTextMenu == 1)
                    CopyBlanksToTabs(line, sizeof line, captain);
                else
                    std::snprintf(line, sizeof line, "%s", captain ? captain : "");
            } else {
                std::snprintf(line, sizeof line, "%d", int(d->cost));
            }
            TextAt(NameFont(), kBlack, 32 * u, nameY, ALIGN_CENTER, line);
        } else if (IsFlagship(ship)) {
            DrawCrewEnergyLabels(t, 0);
            DrawStatusBlockTitle(GlobData.sis.shipName, t);
        }

        const uint16_t c = d->crew;
        const uint8_t e = d->energy;
        // The bars are built as a gain from nothing: the values are set to 0 and then passed as
        // deltas, which paints every filled cell and leaves the descriptor as it was.
        d->crew = 0;
        d->energy = 0;
        if (c || e)
            DrawCrewEnergyCells(d, t, c, e);
    }
    if (shifted) {
        SetDrawOrigin(oldOrigin);
        SetClipRect(&oldClip);
    }
}

void DrawCaptainWindow(StarShip* ship)
{
    if (!ship || !ship->descriptor || !StatusContext)
        return;
    ShipDescriptor* d = ship->descriptor;
    const int u = PanelUnit();
    const int t = StatusBlockTop[ship->side & 1];
    const int H = ScreenHeight / 2;
    const int W = WindowType == 1 ? 16 * u : 0;
    const int yC = CaptainPictureTop(t);
    if (d->captainBackground) {
        Frame* bg = GetFrameAt(d->captainBackground, 0);
        if (bg) {
            // Frame 0 is the background, and the controls follow in runs: turning from 1, thrust
            // from 6, weapon from 9, special from 12. The steps of StepCaptainAnimation fit these
            // runs, with five frames for turning and three for each other control.
            d->captainBackground = bg;
            d->captainTurnFrame = GetFrameAt(bg, 1);
            d->captainThrustFrame = GetFrameAt(bg, 6);
            d->captainWeaponFrame = GetFrameAt(bg, 9);
            d->captainSpecialFrame = GetFrameAt(bg, 12);
        }
    }
    ContextScope scope(StatusContext);
    BatchScope batch;
    int height = H - 65 * u - W;
    if (!PcTextMenu())
        height -= WindowType == 0 ? u : 2 * u;
    FillRectIn(kPanelGrey, 2 * u, t + 65 * u, 60 * u + (ResolutionFactor == 2 ? 4 : 0), height);
    FillRectIn(kPanelDark, u, t + 65 * u, u, H - 67 * u - W);
    FillRectIn(kPanelDark, 0, t + 65 * u, u, H - 66 * u - W);
    FillRectIn(kPanelLight, 63 * u, t + 65 * u, u, H - 65 * u - W);
    FillRectIn(kPanelLight, 62 * u, t + 65 * u, u, H - 65 * u - W);
    FillRectIn(kPanelLight, u, t + H - 2 * u - W, 62 * u, u);
    FillRectIn(kPanelLight, 0, t + H - u - W, 63 * u, u);
    if (ResolutionFactor == 2) {
        const Rect box = MakeRect(12, yC - 4, 228, 128);
        DrawStampedBevelBox(&box, true, kBlack, 9, false);
    } else {
        FillRectIn(kPanelDark, 59 * u, yC, u, 30 * u);
        FillRectIn(kPanelDark, 3 * u, yC + 30 * u, 57 * u, u);
        FillRectIn(kPanelLight, 3 * u, yC - u, 57 * u, u);
        FillRectIn(kPanelLight, 3 * u, yC, u, 30 * u);
    }
    StampAt(d->captainBackground, 4 * u, yC);
    if (IsFlagship(ship))
        TextAt(NameFont(), kCrewGreen, 32 * u, yC + 6 * u, ALIGN_CENTER, GlobData.sis.captainName);
    if (ShowsCrewNumber(d))
        DrawCrewNumber(d, t);
}

// Advances the five control bytes (left, right, thrust, weapon, special) by one frame and lists
// the frames to stamp. Pressing thrust takes its byte from 0 to 1 with stamp offset 1; the next
// call finds it odd and takes it to 2; then it rests until release, which runs it back the same
// way.
int StepCaptainAnimation(uint8_t a[5], uint16_t oldFlags, uint16_t s, CaptainStamp* out, int capacity)
{
    const uint16_t changed = uint16_t(oldFlags ^ s);
    if (!(changed & SHIP_INPUT_MASK)) {
        // With no control changed, only a byte caught halfway still calls for work.
        bool pending = false;
        for (int i = 0; i < 5; ++i)
            pending = pending || (a[i] & 1);
        if (!pending)
            return 0;
    }
    // A step moves toward 2 while the control is held and back toward 0
    // when it is not; it never leaves 0..2, so the frames stay in the set.
    auto step = [&](uint8_t& v, uint16_t bit) {
        if (s & bit) {
            if (v < 2)
                ++v;
        } else if (v > 0) {
            --v;
        }
    };
    bool left = false, right = false, thrust = false, weapon = false, special = false;
    if ((changed & SHIP_LEFT) || (a[0] & 1)) {
        // Left and right share one picture, so moving one clears the other.
        if (!(changed & SHIP_RIGHT)) {
            a[1] = 0;
            step(a[0], SHIP_LEFT);
            left = true;
        } else if (s & SHIP_RIGHT) {
            // Turning straight from left to right skips the return to the middle: left drops to 0
            // and right starts at 1. The branch below does the same the other way.
            a[0] = 0;
            a[1] = 1;
            right = true;
        } else {
            a[0] = 1;
            a[1] = 0;
            left = true;
        }
    } else if ((changed & SHIP_RIGHT) || (a[1] & 1)) {
        a[0] = 0;
        step(a[1], SHIP_RIGHT);
        right = true;
    }
    if ((changed & SHIP_THRUST) || (a[2] & 1)) {
        step(a[2], SHIP_THRUST);
        thrust = true;
    }
    if ((changed & SHIP_WEAPON) || (a[3] & 1)) {
        step(a[3], SHIP_WEAPON);
        weapon = true;
    }
    if ((changed & SHIP_SPECIAL) || (a[4] & 1)) {
        // The special's byte is also the Rindak's arming count, which its
        // module raises past 2: it steps without the upper bound, and only
        // the drawn frame stays in the set.
        if (s & SHIP_SPECIAL)
            ++a[4];
        else if (a[4] > 0)
            --a[4];
        special = true;
    }
    int n = 0;
    auto add = [&](uint8_t part, int offset) {
        if (n < capacity)
            out[n++] = CaptainStamp{part, int8_t(offset)};
    };
    if (left) {
        // Turning is built up from several stamps around the middle frame, 2. A left byte of 1
        // stamps 1, 2, 3 and a byte of 2 adds 4; a right byte of 2 stamps 3, 2, 1, 0. On release
        // the run ends on 2 again.
        add(0, 1);
        for (int k = 2; k <= 2 + a[0]; ++k)
            add(0, k);
    }
    if (right) {
        add(0, 3);
        for (int k = 2; k >= 2 - a[1]; --k)
            add(0, k);
    }
    if (thrust)
        add(1, a[2]);
    if (weapon)
        add(2, a[3]);
    if (special)
        add(3, a[4] < 2 ? a[4] : 2);
    return n;
}

int StepCaptainOf(Element* element, CaptainStamp* out, int capacity)
{
    StarShip* ship = element ? element->owner : nullptr;
    if (!ship || !ship->descriptor || IsPlatform(ship))
        return 0;
    return StepCaptainAnimation(ship->descriptor->captainAnimation, ship->oldStatusFlags, ship->statusFlags, out,
                                capacity);
}

// Makes the old flags equal to the new ones, so the next comparison sees only fresh changes. A
// dead ship's controls are released first.
void SettleCaptainStatus(Element* element)
{
    StarShip* ship = element ? element->owner : nullptr;
    if (!ship || !ship->descriptor || IsPlatform(ship))
        return;
    if (element->hitPoints == 0)
        ship->statusFlags &= uint16_t(~SHIP_INPUT_MASK);
    ship->oldStatusFlags = ship->statusFlags;
}

void DrawCaptainAnimation(Element* element)
{
    CaptainStamp stamps[16];
    // The step is taken even without a status context, so the control bytes keep pace with the
    // input when nothing is drawn.
    const int n = StepCaptainOf(element, stamps, 16);
    if (n == 0 || !StatusContext)
        return;
    StarShip* ship = element->owner;
    ShipDescriptor* d = ship->descriptor;
    const int u = PanelUnit();
    const int yC = CaptainPictureTop(StatusBlockTop[ship->side & 1]);
    Frame* bases[4] = {d->captainTurnFrame, d->captainThrustFrame, d->captainWeaponFrame, d->captainSpecialFrame};
    ContextScope scope(StatusContext);
    BatchScope batch;
    for (int i = 0; i < n; ++i)
        if (bases[stamps[i].part])
            StampAt(GetFrameAtOffset(bases[stamps[i].part], stamps[i].offset), 4 * u, yC);
}

void DrawCaptainStatus(Element* element)
{
    StarShip* ship = element ? element->owner : nullptr;
    if (!ship || !ship->descriptor || IsPlatform(ship))
        return;
    ShipDescriptor* d = ship->descriptor;
    const int t = StatusBlockTop[ship->side & 1];
    ContextScope scope(StatusContext ? StatusContext : nullptr);
    const bool draw = StatusContext != nullptr;
    // The switch-off runs only when hit points and crew are both gone and the element is on a
    // timed life, whose lifeSpan picks the picture.
    if (element->hitPoints == 0 && d->crew == 0 && (element->stateFlags & EF_TIMED) && draw) {
        BatchScope batch;
        DrawSwitchOff(element->lifeSpan, CaptainPictureTop(t));
    }
    // The label is redrawn only on the frame where the low-energy flag flips.
    if (((ship->oldStatusFlags ^ ship->statusFlags) & SHIP_LOW_ENERGY) && draw) {
        BatchScope batch;
        DrawCrewEnergyLabels(t, (ship->statusFlags & SHIP_LOW_ENERGY) ? -1 : 1);
    }
    // Must come last: it copies the flags that the label check above compares. It also runs when
    // there is no context to draw in.
    SettleCaptainStatus(element);
}
