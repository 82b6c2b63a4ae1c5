/*
 * Lets the player pick an escort on the status panel and move crew between it and the flagship.
 * The state holds the escorts' panel spots sorted for navigation, and the selected spot, not a
 * queue index, is what leads back to the ship. RosterInput has two modes: choosing, where the
 * selected picture blinks, and transfer, where up, down and the zoom keys move crew. A change of
 * selection restores the old picture, selects, and saves the new background before the blink draws
 * over it.
 */
#include "game/orbit/crew_roster.h"

#include <algorithm>
#include <cstdio>

#include "core/runtime/log.h"
#include "core/options/option_globals.h"
#include "core/startup/startup_globals.h"
#include "game/battle/ship_descriptor.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_sound.h"
#include "game/state/kernel_globals.h"
#include "game/ui/bevel_box.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/panel_draw.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_flashes.h"
#include "game/ui/sis_status_text.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/drawable.h"

namespace {

constexpr Color kBlinkStart = Rgb(255, 0, 0);
constexpr TimeCount kBlinkStep = 56;

// The escort at place k of the queue stands at EscortSpot(k), so the walk counts places until the
// spot matches. Null when no escort stands there.
ShipFragment* EscortAt(Point p)
{
    int k = 0;
    for (QueueLink* l = GlobData.escortQueue.head; l && k < NUM_ESCORT_SPOTS; l = l->succ, ++k)
        if (EscortSpot(k).x == p.x && EscortSpot(k).y == p.y)
            return LinkAs<ShipFragment>(l);
    return nullptr;
}

// The species' master entry decides; the ship's own value serves only when there is none.
uint16_t MaxCrewOf(const ShipFragment* ship)
{
    const MasterShip* m = FindMasterShip(ship->speciesId);
    return m ? m->maxCrew : ship->maxCrew;
}

void FlashStatusStrip(void)
{
    Rect r;
    GetSisStatusRect(&r);
    SetSisFlashRect(&r, 0);
}


// The spot must be set first, as both calls find the ship through it. A change of 0 moves nobody
// and just shows the crew count.
void Select(RosterMenuState* st, uint8_t index)
{
    st->index = index;
    st->selected = st->points[index];
    FindRosterPicture(st);
    ChangeShipCrew(st, 0);
}

}  // namespace

bool CompareRosterPoints(const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

void FindRosterPicture(RosterMenuState* st)
{
    const ShipFragment* ship = EscortAt(st->selected);
    // A ship without icons leaves the picture null.
    st->picture = ship && ship->icons ? GetFrameAt(GetFirstFrame(ship->icons), 2) : nullptr;
}

void DrawRosterShip(int x, int y, Frame* picture, bool filled)
{
    ContextScope context(StatusContext);
    StampEscortPicture(picture, Point{int16_t(x), int16_t(y)}, filled, Rgb(0xFF, 0xFF, 0xFF));
}

// Returns 0 when the change is refused, which RosterInput uses to stop a run of steps.
int ChangeShipCrew(RosterMenuState* st, int16_t delta)
{
    ShipFragment* ship = EscortAt(st->selected);
    if (!ship)
        return 0;
    const int c = int(ship->crew) + delta;
    // An escort keeps at least one crew member: taking one from a crew of 1 is refused and the
    // flagship's gauges stay untouched.
    if (c <= 0) {
        ship->crew = 1;
        return 0;
    }
    const uint16_t m = MaxCrewOf(ship);
    // Only adding is refused above the maximum. With 22 aboard and a maximum of 20, the count can
    // still be shown or lowered to 21.
    if (c > m && delta == 1)
        return 0;
    ship->crew = uint16_t(c);
    char buf[24];
    // A full ship shows one number, others two: 20 of 20 reads "20", 12 of 20 reads "12/20".
    if (c >= m)
        std::snprintf(buf, sizeof buf, "%u", unsigned(c));
    else
        std::snprintf(buf, sizeof buf, "%u/%u", unsigned(c), unsigned(m));
    // The status strip may be flashing in transfer mode, so the text is drawn between these two
    // calls.
    BeginDrawUnderFlash();
    DrawSisStatusText(buf);
    EndDrawUnderFlash();
    if (delta != 0) {
        // What the escort gains the flagship loses, hence the opposite sign.
        UpdateSisGauges(int16_t(-delta), 0, 0);
        FlashStatusStrip();
    }
    return 1;
}

void SaveRosterBackground(RosterMenuState* st)
{
    // Elsewhere the background stays null and RestoreRosterShip stamps the plain picture instead.
    if (ResolutionFactor != 2 || !StatusContext)
        return;
    FreeRosterBackground(st);
    const int s = PanelUnit();
    ContextScope context(StatusContext);
    const Rect area{Point{int16_t(st->selected.x * s), int16_t(st->selected.y * s)}, Extent{int16_t(16 * s), int16_t(16 * s)}};
    // Must be captured before the blink stamps its colour there, or the coloured shape would be
    // kept.
    st->background = CaptureScreenRect(&area);
    LogMessage(log_Debug, "Saved x:%u, y:%u", unsigned(area.corner.x), unsigned(area.corner.y));
}

void RestoreRosterShip(const RosterMenuState* st)
{
    if (!st->background) {
        DrawRosterShip(st->selected.x, st->selected.y, st->picture, false);
        return;
    }
    const int s = PanelUnit();
    ContextScope context(StatusContext);
    StampAt(st->background, st->selected.x * s, st->selected.y * s);
}

void FreeRosterBackground(RosterMenuState* st)
{
    // The frame belongs to a drawable, and it is the drawable that has to be deleted.
    if (st->background)
        DeleteDrawable(GetOwningDrawable(st->background));
    // Cleared so that a second call, or a restore after it, does not use the freed frame.
    st->background = nullptr;
}

void BlinkSelectedShip(RosterMenuState* st)
{
    ContextScope context(StatusContext);
    StampEscortPicture(st->picture, st->selected, true, st->blink);
    const TimeCount now = TimeCount_now();
    // Too early for the next colour: the loop is asked to wake in time for it.
    if (now < st->nextBlink) {
        InputLoop_wakeBy(st->nextBlink);
        return;
    }
    st->nextBlink = now + kBlinkStep;
    InputLoop_wakeBy(st->nextBlink);
    // Green and blue rise together by 16 from 0, turning red paler. After 13 steps they reach 208,
    // above the limit, and the next step starts again at pure red.
    if (st->blink.g <= 205) {
        st->blink.g = uint8_t(st->blink.g + 16);
        st->blink.b = uint8_t(st->blink.b + 16);
    } else {
        st->blink = kBlinkStart;
    }
    StampEscortPicture(st->picture, st->selected, true, st->blink);
}

bool InitRosterState(RosterMenuState* st)
{
    *st = RosterMenuState{};
    st->base.inputFunc = RosterInput;
    int n = 0;
    // A queue without a pool counts as empty.
    for (QueueLink* l = GlobData.escortQueue.pool ? GlobData.escortQueue.head : nullptr; l && n < NUM_ESCORT_SPOTS;
         l = l->succ)
        st->points[n] = EscortSpot(n), ++n;
    if (n == 0)
        return false;
    st->count = uint8_t(n);
    // From here on the index follows the columns, not the queue, which is why EscortAt searches by
    // spot.
    std::sort(st->points, st->points + n, CompareRosterPoints);
    st->blink = kBlinkStart;
    Select(st, 0);
    return true;
}

int RosterInput(MenuLoopState* base)
{
    auto* st = reinterpret_cast<RosterMenuState*>(base);
    const auto pressed = [](int key) { return RepeatedInputState.cells[MenuCell(key)] != 0; };
    if (ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD))
        return 0;
    if (pressed(KEY_MENU_CANCEL)) {
        // In transfer mode cancel only goes back to choosing; a second one leaves the screen.
        if (!st->transfer)
            return 0;
        st->transfer = false;
        SetSisFlashRect(nullptr, 0);
        SetMenuSounds(399, 16);
        return 1;
    }
    if (pressed(KEY_MENU_SELECT)) {
        st->transfer = !st->transfer;
        if (st->transfer) {
            // The blink is not reached during transfer, so the ship is marked once by a steady
            // white shape.
            DrawRosterShip(st->selected.x, st->selected.y, st->picture, true);
            FlashStatusStrip();
            SetMenuSounds(387, 48);
        } else {
            SetSisFlashRect(nullptr, 0);
            SetMenuSounds(399, 16);
        }
        return 1;
    }
    if (st->transfer) {
        int delta = 0, steps = 0;
        if (pressed(KEY_MENU_UP))
            delta = 1, steps = 1;
        else if (pressed(KEY_MENU_ZOOM_IN))
            delta = 1, steps = 10;
        else if (pressed(KEY_MENU_DOWN))
            delta = -1, steps = 1;
        else if (pressed(KEY_MENU_ZOOM_OUT))
            delta = -1, steps = 10;
        if (steps == 0)
            return 1;
        int last = 1;
        // Crew moves one at a time, so a step of ten does what it can: an escort with 4 gives 3,
        // then the refusal ends the run and sounds the effect. Those already moved stay moved.
        for (int i = 0; i < steps; ++i) {
            // Adding needs crew on the flagship, and taking back needs room in its crew pods.
            if ((delta > 0 && GlobData.sis.crewEnlisted == 0) ||
                (delta < 0 && GlobData.sis.crewEnlisted >= CrewPodCapacity())) {
                last = 0;
                break;
            }
            last = ChangeShipCrew(st, int16_t(delta));
            if (!last)
                break;
        }
        if (!last)
            PlayMenuEffect(2);
        return 1;
    }
    // The left column takes the larger half: of 5 escorts, 0 to 2 are on the left and 3 and 4 on
    // the right.
    const int f = st->count, l = (f + 1) / 2, e = st->index;
    int next = e;
    if (f > 1) {
        if (pressed(KEY_MENU_LEFT) || pressed(KEY_MENU_RIGHT)) {
            // The last on the left has no sure neighbour across, so it goes to the last of all:
            // with 5 escorts, 2 to 4.
            if (e == l - 1) {
                next = f - 1;
            } else if (e < l) {
                next = e + l;
                // When the spot across lies lower than this one, the one above it is taken.
                if (e > 0 && next < f && st->points[next].y > st->points[e].y)
                    --next;
                if (next >= f)
                    next = f - 1;
            } else {
                next = e - l;
                // The same going left: a spot that lies higher gives way to the next one down.
                if (st->points[next].y < st->points[e].y)
                    ++next;
            }
        } else if (pressed(KEY_MENU_DOWN)) {
            // Down and up wrap within their column: with 5 escorts, down goes from 2 to 0 and from
            // 4 to 3, and up does the reverse.
            next = e == f - 1 ? l : e == l - 1 ? 0 : e + 1;
        } else if (pressed(KEY_MENU_UP)) {
            next = e == 0 ? l - 1 : e == l ? f - 1 : e - 1;
        }
    }
    if (next != e) {
        // Must run before Select, which overwrites the spot and picture it needs.
        RestoreRosterShip(st);
        Select(st, uint8_t(next));
        SaveRosterBackground(st);
    }
    BlinkSelectedShip(st);
    return 1;
}

int RunRosterScreen(void)
{
    RosterMenuState state;
    if (!InitRosterState(&state))
        return 0;
    LogMessage(log_Info, "The roster shows %u escorts.", unsigned(state.count));
    if (g_optTextMenu == 2)
        DrawMenuItems(49, 2);
    SaveRosterBackground(&state);
    SetMenuSounds(15, 16);
    RunInputLoop(&state.base, false);
    // The last selected ship gets its plain look back before the kept background is freed.
    RestoreRosterShip(&state);
    FreeRosterBackground(&state);
    SetSisFlashRect(nullptr, 0);
    DrawSisStatusText();
    return 1;
}
