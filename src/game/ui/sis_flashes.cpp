/*
 * Runs a group of flashing overlays on the screen from one shared alarm. Rectangles are stored in
 * g_set first, and StartFlashes then creates a flash for a slot or moves the one it has; the alarm
 * services the flashes and sets itself again. Slot 0 is the main flash, and an empty slot 0 means
 * that nothing is running. Extra slots are recorded with AddSisFlashRect before the call that sets
 * slot 0. Code that draws beneath the flashes brackets its work with BeginDrawUnderFlash and
 * EndDrawUnderFlash.
 */
#include "game/ui/sis_flashes.h"

#include <cstdint>

#include "core/options/option_globals.h"
#include "core/runtime/alarms.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "game/ui/flash_effect.h"
#include "game/state/kernel_globals.h"
#include "game/ui/panel_draw.h"
#include "graphics/frames/context.h"

namespace {

struct FlashSet {
    FlashContext* flashes[MAX_SIS_FLASHES];
    Rect rects[MAX_SIS_FLASHES];
    // Slot 0 is counted even while it is empty, so this does not drop below 1.
    uint8_t count = 1;
    Alarm* alarm = nullptr;
    // Nesting level of BeginDrawUnderFlash calls.
    uint16_t depth = 0;
    bool paused = false;
};

FlashSet g_set;

// The offset from context to screen coordinates; (0, 0) when no context is current.
Point ClipCorner(void)
{
    Rect clip{};
    if (CurrentContext)
        GetClipRect(&clip);
    return clip.corner;
}

void OnAlarm(void*);

// Slot 0 alone sets the time of the next alarm; the other flashes are serviced in the same beat.
void Schedule(void)
{
    if (!g_set.flashes[0])
        return;
    g_set.alarm = Alarm_addAt(TimeCountToFirstMs(Flash_nextServiceTime(g_set.flashes[0])), OnAlarm, nullptr);
}

void OnAlarm(void*)
{
    // Cleared first, so that nothing tries to cancel an alarm that has already fired.
    g_set.alarm = nullptr;  // the alarm that ran is gone
    for (int i = 0; i < g_set.count; ++i)
        if (g_set.flashes[i])
            Flash_process(g_set.flashes[i]);
    Schedule();
}

// Cancels the alarm before ending the flashes it would service, then resets the group to slot 0.
// With slot 0 empty it returns at once and leaves count as it is.
void StopFlashes(void)
{
    if (!g_set.flashes[0])
        return;
    if (g_set.alarm)
        Alarm_cancel(g_set.alarm);
    g_set.alarm = nullptr;
    for (int i = 0; i < g_set.count; ++i) {
        if (g_set.flashes[i])
            Flash_terminate(g_set.flashes[i]);
        g_set.flashes[i] = nullptr;
    }
    g_set.count = 1;
    g_set.paused = false;
    g_set.depth = 0;
}

void StartFlashes(int outline)
{
    // A main rectangle of width 0 is a request to stop.
    if (g_set.rects[0].extent.width == 0) {
        StopFlashes();
        return;
    }
    for (int i = 0; i < g_set.count; ++i) {
        FlashContext*& f = g_set.flashes[i];
        // A running flash is moved rather than created anew, so its timing carries on.
        if (f) {
            Flash_setOutlineMode(f, outline);
            Flash_setRect(f, &g_set.rects[i]);
            continue;
        }
        f = Flash_createOverlay(ScreenContext, &g_set.rects[i]);
        Flash_setMergeFactors(f, 3, 2, 2);
        Flash_setSpeed(f, 0, 52, 0, 52);
        Flash_setFrameTime(f, 52);
        Flash_setOutlineMode(f, outline);
        Flash_start(f);
        // The alarm is set once the last slot has its flash, and not if one is already pending.
        if (i == g_set.count - 1 && !g_set.alarm)
            Schedule();
    }
}

}  // namespace

void SetSisFlashRect(const Rect* rect, int outline)
{
    if (!rect) {
        StopFlashes();
        return;
    }
    const Point c = ClipCorner();
    g_set.rects[0] = *rect;
    g_set.rects[0].corner.x = int16_t(rect->corner.x + c.x);
    g_set.rects[0].corner.y = int16_t(rect->corner.y + c.y);
    StartFlashes(outline);
}

void SetSisFlashMenuBox(int which, int outline)
{
    // When g_optTextMenu is 2 only -2 is accepted, otherwise -1 as well; other values stop the
    // flashes.
    const bool accepted = g_optTextMenu == 2 ? which == -2 : (which == -1 || which == -2);
    if (!accepted) {
        StopFlashes();
        return;
    }
    const int u = PanelUnit();
    const int S = ScreenWidth, H = ScreenHeight;
    // These are screen coordinates already, so no clip corner is added. For type 0 at 320 by 200
    // with a unit of 1 the box is at (260, 153), 56 by 43, leaving 4 pixels to the right and
    // bottom edges.
    if (WindowType == 0)
        g_set.rects[0] = MakeRect(S - 60 * u, H - 47 * u, 56 * u, 43 * u);
    else if (WindowType == 1)
        g_set.rects[0] = MakeRect(S - 76 * u, H - 72 * u, 56 * u, 53 * u);
    else
        g_set.rects[0] = MakeRect(S - 60 * u, H - 57 * u, 56 * u, 53 * u);
    StartFlashes(outline);
}

// Only records the rectangle; the flash appears with the next StartFlashes. Slots must be filled
// without gaps: slot may be at most count, and equal to it adds one. Once count reaches
// MAX_SIS_FLASHES, further calls are ignored.
void AddSisFlashRect(const Rect* rect, int slot)
{
    if (!rect || slot < 0 || slot >= MAX_SIS_FLASHES || slot > g_set.count || g_set.count >= MAX_SIS_FLASHES)
        return;
    const Point c = ClipCorner();
    g_set.rects[slot] = *rect;
    g_set.rects[slot].corner.x = int16_t(rect->corner.x + c.x);
    g_set.rects[slot].corner.y = int16_t(rect->corner.y + c.y);
    if (slot == g_set.count)
        ++g_set.count;
}

// Ends the extra flashes and leaves slot 0 and the alarm running.
void FreeSisFlashes(void)
{
    for (int i = 1; i < g_set.count; ++i) {
        if (g_set.flashes[i])
            Flash_terminate(g_set.flashes[i]);
        g_set.flashes[i] = nullptr;
    }
    g_set.count = 1;
}

// Returns 1 if this call paused the flashes, 0 if none run or they are paused already. Cancelling
// the alarm halts servicing for the whole group; Flash_pause goes just to flashes with an outline
// mode.
int PauseSisFlashes(void)
{
    if (!g_set.flashes[0] || g_set.paused)
        return 0;
    if (g_set.alarm)
        Alarm_cancel(g_set.alarm);
    g_set.alarm = nullptr;
    g_set.paused = true;
    for (int i = 0; i < g_set.count; ++i)
        if (g_set.flashes[i] && Flash_getOutlineMode(g_set.flashes[i]))
            Flash_pause(g_set.flashes[i]);
    return 1;
}

int ResumeSisFlashes(void)
{
    if (!g_set.paused)
        return 0;
    for (int i = 0; i < g_set.count; ++i)
        if (g_set.flashes[i] && Flash_getOutlineMode(g_set.flashes[i]))
            Flash_continue(g_set.flashes[i]);
    Schedule();
    g_set.paused = false;
    return 1;
}

// Calls may nest: with two Begins and two Ends the backgrounds come back at the first Begin and
// are captured again at the last End. Without a pending alarm, as after a pause, both calls do
// nothing.
void BeginDrawUnderFlash(void)
{
    if (!g_set.alarm)
        return;
    if (g_set.depth++ == 0)
        for (int i = 0; i < g_set.count; ++i)
            if (g_set.flashes[i])
                Flash_restoreBackground(g_set.flashes[i]);
}

void EndDrawUnderFlash(void)
{
    if (!g_set.alarm || g_set.depth == 0)
        return;
    if (--g_set.depth == 0)
        for (int i = 0; i < g_set.count; ++i)
            if (g_set.flashes[i])
                Flash_recaptureAndRedraw(g_set.flashes[i]);
}

int SisFlashCount(void) { return g_set.count; }
Rect SisFlashSlotRect(int slot) { return slot >= 0 && slot < MAX_SIS_FLASHES ? g_set.rects[slot] : Rect{}; }
bool SisFlashesRunning(void) { return g_set.flashes[0] != nullptr; }
