/*
 * Decides which ship a side sends into battle next and, where the player has a choice among
 * several, lets them pick it in a window. SelectNextStarShip settles the cases that need no window
 * and otherwise calls RunPicker, which loads the graphics, draws the window and hands a
 * PickShipState to the input loop. The loop calls PickShipInput until it returns 0, and the result
 * is left in the state's choice. DrawPickShipWindow must run before DrawPickShipItem, as it sets
 * the shared g_pickOrigin that the latter draws from.
 */
#include "game/battle/pick_ship.h"

#include <cstdio>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/battle/battle_loop.h"
#include "game/battle/ship_descriptor.h"
#include "game/battle/starship.h"
#include "game/ui/flagship_panel.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "game/ui/screen_frame.h"
#include "game/ui/sis_flashes.h"
#include "graphics/drawing/drawing_api.h"
#include "graphics/files/gfx_resources.h"
#include "graphics/frames/context.h"
#include "graphics/frames/drawable.h"
#include "graphics/text/text_run.h"
#include "media/sound/sound_effects.h"

bool g_gameOverFlag = false;
// When set, decides the next ship in an ACTIVITY_NONE battle; returning false means no ship,
// whatever was written to out.
bool (*g_pickNextBattleShip)(int side, StarShip** out) = nullptr;

namespace {

Drawable* g_pickShipGraphics = nullptr;
Point g_pickOrigin{};

Frame* PickFrame(int n)
{
    return g_pickShipGraphics ? GetFrameAt(GetFirstFrame(g_pickShipGraphics), uint16_t(n)) : nullptr;
}

StarShip* Flagship(void)
{
    // The flagship must stay the last ship of side 0's queue, as its place there is how it is told
    // from the escorts.
    QueueLink* tail = g_sideShipQueues[0].tail;
    return tail ? StarShipOf(tail) : nullptr;
}

StarShip* FirstShip(int side)
{
    QueueLink* head = g_sideShipQueues[side & 1].head;
    return head ? StarShipOf(head) : nullptr;
}

Font* InfoFont(void) { return KernelFonts[g_optTextGradients == 2 ? FONT_TINY : FONT_TINY_BOLD]; }

const char* CaptainName(const StarShip* s)
{
    if (!s->raceStrings || s->captainIndex >= StrEntry_tableCount(s->raceStrings))
        return "";
    return StrEntry_text(StrEntry_atIndex(s->raceStrings, s->captainIndex));
}

Frame* ShipIcon(const StarShip* s) { return s->icons; }

// The species name of an escort (its race strings' entry 2), "an escort"
// when it has none.
const char* SpeciesName(const StarShip* s)
{
    constexpr unsigned kSpeciesNameEntry = 2;
    if (!s->raceStrings || kSpeciesNameEntry >= StrEntry_tableCount(s->raceStrings))
        return "an escort";
    const char* name = StrEntry_text(StrEntry_atIndex(s->raceStrings, kSpeciesNameEntry));
    return name && *name ? name : "an escort";
}

StarShip* RunPicker(void)
{
    LoadPickShipGraphics();
    PickShipState state{};
    state.base.inputFunc = PickShipInput;
    state.column = 3;
    state.row = 0;
    if (SpaceContext) {
        SetSpaceWindowContext();
        Rect area{};
        DrawPickShipWindow(0, &area);
    }
    state.origin = g_pickOrigin;
    uint16_t moveMask = 0, selectMask = 0;
    // Saved because PickShipInput silences the menu sounds and plays its own effects; the old
    // masks are put back after the loop.
    GetMenuSounds(&moveMask, &selectMask);
    SetMenuSounds(15, 16);
    RunInputLoop(&state.base, true);
    SetMenuSounds(moveMask, selectMask);
    // The flash was set from state.cursor, a local here, so it is ended before the function
    // returns.
    SetSisFlashRect(nullptr, 0);
    // Taking the flagship gives up the escorts still left: the count drops to 1, the flagship
    // itself.
    if (state.choice && state.choice == Flagship())
        BattleShipsLeft[0] = 1;
    WaitSoundChannelIdle(0);
    FreePickShipGraphics();
    return state.choice;
}

StarShip* NextShipHook(int side, StarShip* oldShip) { return SelectNextStarShip(oldShip, side); }

}  // namespace

void InstallNextShipChoice(void) { SetNextShipPicker(NextShipHook); }

StarShip* SelectNextStarShip(StarShip* last, int side)
{
    side &= 1;
    if (IsInHyperOrQuasispace())
        return FirstShip(side);
    if (CurrentActivity() == ACTIVITY_NONE) {
        if (!BattleShipsLeft[0] || !BattleShipsLeft[1])
            return nullptr;
        StarShip* chosen = nullptr;
        if (g_pickNextBattleShip)
            return g_pickNextBattleShip(side, &chosen) ? chosen : nullptr;
        return PickFirstUnusedShip(side, last);
    }
    if (side == 1) {
        if (g_battleServices.isFleetEndless && g_battleServices.isFleetEndless(1)) {
            // An endless fleet puts the last ship's record back in order: the crew is refilled,
            // the captain becomes an index from 5 to 20, and the count goes up so that side 1 does
            // not run out.
            if (last) {
                last->side = 1;
                last->crew = last->maxCrew;
                last->captainIndex = uint8_t((GlobalRandom() & 15) + 5);
            }
            ++BattleShipsLeft[1];
            return FirstShip(1);
        }
        if (!last)
            return FirstShip(1);
        return last->link.succ ? StarShipOf(last->link.succ) : nullptr;
    }
    if (!last) {
        if (BattleShipsLeft[0] == 1)
            return Flagship();
        if (BattleShipsLeft[0] == 0)
            return nullptr;
    } else if (BattleShipsLeft[0] == 0) {
        // With no ships left, a last ship without crew was lost, and the game with it; one with
        // crew got away and pays in fuel. The fuel stops at 0: 500 becomes 0, 501 becomes 1.
        if (last->crew == 0) {
            g_gameOverFlag = true;
            GlobData.sis.crewEnlisted = CREW_GAME_LOST;
        } else if (!g_optInfiniteFuel) {
            // Escaping costs five units of fuel.
            GlobData.sis.fuel = GlobData.sis.fuel < 501 ? 0 : GlobData.sis.fuel - 500;
        }
        return nullptr;
    }
    if (!BattleShipsLeft[1])
        return nullptr;
    return RunPicker();
}

Frame* LoadPickShipGraphics(void)
{
    if (!g_pickShipGraphics)
        g_pickShipGraphics = static_cast<Drawable*>(LoadGfxResource("graphics.pickship"));
    return PickFrame(g_optFlagshipColor == 2 ? 0 : 2);
}

void FreePickShipGraphics(void)
{
    if (g_pickShipGraphics)
        DeleteDrawable(g_pickShipGraphics);
    g_pickShipGraphics = nullptr;
}

void DrawPickShipItem(const Rect* rect, int frameIndex)
{
    Frame* f = PickFrame(frameIndex);
    if (!f || !rect || !CurrentContext)
        return;
    Rect old{};
    GetClipRect(&old);
    Rect clip = *rect;
    // The clip is set in coordinates that include the old corner, while drawing counts from the
    // new clip's corner. With the origin at (40, 30) and rect at (45, 34) the frame is stamped at
    // (-5, -4), so the part inside rect lands where the whole picture has it.
    clip.corner.x = int16_t(clip.corner.x + old.corner.x);
    clip.corner.y = int16_t(clip.corner.y + old.corner.y);
    SetClipRect(&clip);
    StampAt(f, g_pickOrigin.x - rect->corner.x, g_pickOrigin.y - rect->corner.y);
    SetClipRect(&old);
}

Point PickShipOrigin(void) { return g_pickOrigin; }

Point PickShipNameBaseline(void)
{
    // The two info boxes take the top of the picture on either side of the
    // flagship and the ship places its rows down to the flagship's cursor
    // (54 units): the name goes on its own strip under all of them, centred
    // on the flagship.
    const int u = PanelUnit();
    return Point{int16_t(76 * u), int16_t(64 * u)};
}

void DrawPickShipWindow(int withFrame, Rect* out)
{
    Frame* picture = PickFrame(g_optFlagshipColor == 2 ? 0 : 2);
    if (!picture || !CurrentContext)
        return;
    const int u = PanelUnit();
    Rect clip{};
    GetClipRect(&clip);
    // A clip of zero width stands for the whole foreground frame, so the centring uses that
    // frame's size.
    if (clip.extent.width == 0 && GetForegroundFrame())
        GetFrameBounds(GetForegroundFrame(), &clip);
    Rect b{};
    GetFrameBounds(picture, &b);
    BatchScope batch;
    // Where the picture goes: centred, or under the window's frame, which is
    // then the window's corner (the victory tally is drawn on the frame).
    Point at{int16_t((clip.extent.width - b.extent.width) / 2), int16_t((clip.extent.height - b.extent.height) / 2)};
    if (withFrame && PickFrame(1)) {
        Rect fb{};
        GetFrameBounds(PickFrame(1), &fb);
        const int fx = (clip.extent.width - fb.extent.width) / 2, fy = (clip.extent.height - fb.extent.height) / 2;
        StampAt(PickFrame(1), fx, fy);
        g_pickOrigin = Point{int16_t(fx), int16_t(fy)};
        at.y = int16_t(fy + fb.extent.height);
        *out = MakeRect(fx, fy + fb.extent.height, fb.extent.width, clip.extent.height - fy - fb.extent.height);
    } else {
        g_pickOrigin = at;
        *out = MakeRect(at.x, at.y, b.extent.width, b.extent.height);
    }
    StampAt(picture, at.x, at.y);
    const Point name = PickShipNameBaseline();
    const Color nameColour = Rgb(0x94, 0x94, 0x94);
    GradientTextAt(KernelFonts[FONT_KELVAST], g_optTextGradients == 2 ? FontGradientFrame(6) : nullptr, nameColour,
                   at.x + name.x, at.y + name.y, ALIGN_CENTER, GlobData.sis.shipName);
    Drawable* status = KernelFrames[FRAME_STATUS];
    Frame* usedMark = status ? GetFrameAt(GetFirstFrame(status), 3) : nullptr;
    for (QueueLink* l = g_sideShipQueues[0].head; l; l = l->succ) {
        StarShip* s = StarShipOf(l);
        if (s->captainIndex == 0)
            continue;
        // Six escorts a row, with 26 units left free for the flagship after the third: fleetIndex
        // 4 gives x = 5 + 80 + 26 = 111 units in row 0, fleetIndex 8 gives 45 units in row 1.
        const int c = s->fleetIndex % 6, r = s->fleetIndex / 6;
        const int x = at.x + 5 * u + c * 20 * u + (c >= 3 ? 26 * u : 0);
        const int y = at.y + 16 * u + r * 20 * u;
        FillRectIn(kBlack, x, y, 16 * u, 16 * u);
        // The icon fills its square, whatever the picture's hot spot.
        Frame* icon = ShipIcon(s);
        const int ix = icon ? x + icon->hotSpot.x : x, iy = icon ? y + icon->hotSpot.y : y;
        // Species 0 marks a ship that PickCursorShip no longer offers: without crew it gets its
        // icon and the used mark, with crew a silhouette in a single colour.
        if (s->speciesId != 0 || s->crew == 0) {
            StampAt(icon, ix, iy);
            if (s->speciesId == 0)
                StampAt(usedMark, x - u, y);
        } else {
            StampFilledAt(icon, ix, iy, Rgb(0x00, 0x00, 0xA5));
        }
    }
}

// Wraps over seven columns and two rows, so left from column 0 gives column 6. Left wins over
// right and down over up when both are pressed. False means no movement, and PickShipInput then
// redraws nothing.
bool MovePickCursor(int8_t* column, int8_t* row, bool left, bool right, bool up, bool down)
{
    int c = *column, r = *row;
    if (left)
        --c;
    else if (right)
        ++c;
    if (down)
        ++r;
    else if (up)
        --r;
    if (c == *column && r == *row)
        return false;
    if (c < 0)
        c = 6;
    else if (c > 6)
        c = 0;
    if (r < 0)
        r = 1;
    else if (r > 1)
        r = 0;
    *column = int8_t(c);
    *row = int8_t(r);
    return true;
}

StarShip* PickCursorShip(int column, int row)
{
    // The flagship spans both rows, so the row does not matter here.
    if (column == 3)
        return Flagship();
    // Undoes the layout of DrawPickShipWindow by skipping the flagship's column: column 4 in row 1
    // is fleetIndex 3 + 6 = 9. An empty or used place yields null.
    const int c = column < 3 ? column : column - 1;
    const int index = c + 6 * row;
    for (QueueLink* l = g_sideShipQueues[0].head; l; l = l->succ) {
        StarShip* s = StarShipOf(l);
        if (s->captainIndex != 0 && s->fleetIndex == index && s->speciesId != 0)
            return s;
    }
    return nullptr;
}

int PickShipInput(MenuLoopState* base)
{
    // The loop passes back the &state.base it got from RunPicker; the cast needs base to be the
    // first member of PickShipState.
    auto* state = reinterpret_cast<PickShipState*>(base);
    if (ActivityFlagsSet(CHECK_ABORT)) {
        state->choice = nullptr;
        return 0;
    }
    SetMenuSounds(0, 0);
    const int32_t* pulsed = RepeatedInputState.cells;
    // The first call reads no keys and goes straight to drawing, so the starting place gets its
    // cursor and texts.
    if (!state->initialised) {
        state->initialised = true;
    } else {
        if (pulsed[MenuCell(KEY_MENU_SELECT)]) {
            // Select on a place without a ship is ignored, and the loop goes on.
            if (!state->choice)
                return 1;
            PlayMenuEffect(1);
            return 0;
        }
        if (!MovePickCursor(&state->column, &state->row, pulsed[MenuCell(KEY_MENU_LEFT)] != 0,
                            pulsed[MenuCell(KEY_MENU_RIGHT)] != 0, pulsed[MenuCell(KEY_MENU_UP)] != 0,
                            pulsed[MenuCell(KEY_MENU_DOWN)] != 0))
            return 1;
        PlayMenuEffect(0);
    }
    const int u = PanelUnit();
    const Point o = state->origin;
    state->choice = PickCursorShip(state->column, state->row);
    LogMessage(log_Info, "The ship picker's cursor is at column %d, row %d: %s.", int(state->column), int(state->row),
               !state->choice ? "no ship" : state->choice == Flagship() ? "the flagship" : SpeciesName(state->choice));
    if (state->column == 3) {
        state->cursor = MakeRect(o.x + 63 * u, o.y + 2 * u, 26 * u, 52 * u);
    } else {
        // The box leaves a margin of 2 units around the 16-unit icon: in column 4 it starts at 3 +
        // 80 + 6 = 89 units, the icon at 5 + 60 + 26 = 91.
        const int k = state->column;
        state->cursor =
            MakeRect(o.x + 3 * u + k * 20 * u + (k > 3 ? 6 * u : 0), o.y + 14 * u + state->row * 20 * u, 20 * u, 20 * u);
    }
    if (CurrentContext) {
        BatchScope batch;
        // Both boxes are wiped even when there is no ship, so that the texts of the previous place
        // disappear.
        const Rect nameBox = MakeRect(o.x + 5 * u, o.y + 4 * u, 56 * u, 7 * u);
        const Rect crewBox = MakeRect(o.x + 91 * u, o.y + 4 * u, 56 * u, 7 * u);
        if (ResolutionFactor == 2) {
            DrawPickShipItem(&nameBox, 0);
            DrawPickShipItem(&crewBox, 0);
        } else {
            FillRectIn(kBlack, nameBox);
            FillRectIn(kBlack, crewBox);
        }
        if (StarShip* s = state->choice) {
            const bool flagship = s == Flagship();
            const char* name = flagship ? GlobData.sis.captainName : CaptainName(s);
            TextAt(InfoFont(), Rgb(0xA5, 0x52, 0x00), nameBox.corner.x + 28 * u, nameBox.corner.y + 6 * u,
                   ALIGN_CENTER, name);
            // The flagship's crew is read from GlobData, not from its StarShip. The maximum shows
            // only when crew is missing: 30 of 42 prints 30/42, a full crew just 42.
            const unsigned crew = flagship ? GlobData.sis.crewEnlisted : s->crew;
            const unsigned max = flagship ? CrewPodCapacity() : s->maxCrew;
            char buf[32];
            if (crew < max)
                std::snprintf(buf, sizeof buf, "%u/%u", crew, max);
            else
                std::snprintf(buf, sizeof buf, "%u", crew);
            TextAt(InfoFont(), Rgb(0x00, 0xA5, 0x00), crewBox.corner.x + 28 * u, crewBox.corner.y + 6 * u, ALIGN_CENTER,
                   buf);
        }
    }
    SetSisFlashRect(nullptr, 0);
    SetSisFlashRect(&state->cursor, g_optTextMenu == 2);
    return 1;
}
