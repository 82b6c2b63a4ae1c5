// Rebinding the menu and flight controls from the setup menu, and the file
// of the player's menu bindings.
#include "game/menus/setup_bindings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/qio/stream.h"
#include "core/runtime/log.h"
#include "core/runtime/threads.h"
#include "game/menus/setup_settings.h"
#include "game/menus/setup_widgets.h"
#include "game/state/game_activity.h"
#include "game/state/kernel_globals.h"
#include "graphics/frames/context.h"
#include "game/ui/input_loop.h"
#include "game/ui/popup_window.h"
#include "graphics/widgets/widget_draw.h"
#include "media/input/control_names.h"
#include "media/input/key_config.h"

namespace {

// The copy reverting goes back to, taken when the menu is built.
MenuControlEntry g_revertCopy[kMenuControlCount];

// Decides by the control's name in MenuControlNames, not by its index. The index is not checked
// here, so callers have to pass one below kMenuControlCount.
bool IsGlobalControl(int control)
{
    static const char* const kGlobal[] = {"exit", "abort", "debug", "fullscreen", "screenshot",
                                          "debug_2", "debug_3", "debug_4"};
    for (const char* name : kGlobal)
        if (std::strcmp(MenuControlNames[control], name) == 0)
            return true;
    return false;
}

// An empty slot gives an empty text. For a set one the three zeros sent to InterrogateInputState
// do not matter, because the gesture passed last is what gets described.
void Describe(const VControl_Gesture& g, char* buffer, size_t size)
{
    if (g.type == VCONTROL_NONE) {
        buffer[0] = '\0';
        return;
    }
    InterrogateInputState(0, 0, 0, buffer, size, &g);
}

// Swaps the full set of gestures of a control in two passes. The old bindings are removed before
// the first new one is added: if a gesture moved from slot 1 to slot 0, a single pass would add it
// for slot 0 and then remove it again as the old content of slot 1. The source must hold
// kMenuGesturesPerControl gestures.
void ReplaceBindings(int control, const VControl_Gesture* source)
{
    // Without a cell there is no live binding to change, and just the table is updated.
    ControlState* cell = MenuControlCell(control);
    for (int n = 0; n < kMenuGesturesPerControl; ++n) {
        VControl_Gesture& g = MenuControls[control].gestures[n];
        if (g.type != VCONTROL_NONE && cell)
            VControl_RemoveGestureBinding(&g, cell);
    }
    for (int n = 0; n < kMenuGesturesPerControl; ++n) {
        VControl_Gesture& g = MenuControls[control].gestures[n];
        g = source[n];
        if (g.type != VCONTROL_NONE && cell)
            VControl_AddGestureBinding(&g, cell);
    }
}

// Waits for the next input; false when the game is being left meanwhile.
bool CaptureGesture(VControl_Gesture* g)
{
    // Capture is started once and then polled. CHECK_ABORT has to be looked at here, because the
    // menu's own loop does not go on while this waits.
    StartGestureCapture();
    while (!TakeCapturedGesture(g)) {
        if (ActivityFlagsSet(CHECK_ABORT))
            return false;
        Thread_yield();
    }
    return true;
}

void ShowPromptLabel(void)
{
    GraphicsContext* old = ScreenContext ? SetGraphicsContext(ScreenContext) : nullptr;
    Rect box;
    DrawLabelPopup(&SetupLabels[3], &box);
    if (ScreenContext)
        SetGraphicsContext(old);
}

int FlightTemplate(void) { return SetupChoices[CHOICE_CONTROL_TEMPLATE].selected; }

}  // namespace

// Compares the fields that count for the type, so two directions of one axis are different
// gestures. Two empty gestures are unequal, which keeps free slots from showing up as conflicts in
// BindMenuGesture.
bool GesturesEqual(const VControl_Gesture& a, const VControl_Gesture& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case VCONTROL_KEY:
        return a.keyOrPort == b.keyOrPort;
    case VCONTROL_AXIS:
        return a.keyOrPort == b.keyOrPort && a.index == b.index && a.direction == b.direction;
    case VCONTROL_BUTTON:
        return a.keyOrPort == b.keyOrPort && a.index == b.index;
    default:
        return false;
    }
}

// The checks run before the first change, so a refusal leaves both the table and the live bindings
// as they were.
bool BindMenuGesture(int control, int slot, const VControl_Gesture& gesture, const char* category, char* conflict,
                     size_t conflictSize)
{
    if (control < 0 || control >= kMenuControlCount || slot < 0 || slot >= kMenuGesturesPerControl)
        return false;
    for (int c = 0; c < kMenuControlCount; ++c) {
        // Two controls that are both not global may share a gesture; a pair is compared once
        // either of them is global. Entries without a name are passed over.
        if (c == control || !MenuControls[c].name[0] || !(IsGlobalControl(c) || IsGlobalControl(control)))
            continue;
        for (const VControl_Gesture& g : MenuControls[c].gestures)
            if (GesturesEqual(g, gesture)) {
                std::snprintf(conflict, conflictSize, "%s", MenuControls[c].name);
                return false;
            }
    }
    // The slot being bound is left out, so giving it the gesture it already holds is accepted.
    for (int n = 0; n < kMenuGesturesPerControl; ++n)
        if (n != slot && GesturesEqual(MenuControls[control].gestures[n], gesture)) {
            std::snprintf(conflict, conflictSize, "same %s", category ? category : "");
            return false;
        }
    ControlState* cell = MenuControlCell(control);
    VControl_Gesture& old = MenuControls[control].gestures[slot];
    // The old gesture must be unbound before the assignment below: old refers to the table entry,
    // and afterwards its former value is gone.
    if (old.type != VCONTROL_NONE && cell)
        VControl_RemoveGestureBinding(&old, cell);
    old = gesture;
    if (cell)
        VControl_AddGestureBinding(&old, cell);
    return true;
}

// Clears the slot in the table even when the control has no cell. An index out of range is
// ignored.
void RemoveMenuGesture(int control, int slot)
{
    if (control < 0 || control >= kMenuControlCount || slot < 0 || slot >= kMenuGesturesPerControl)
        return;
    VControl_Gesture& g = MenuControls[control].gestures[slot];
    if (g.type != VCONTROL_NONE) {
        if (ControlState* cell = MenuControlCell(control))
            VControl_RemoveGestureBinding(&g, cell);
    }
    g = VControl_Gesture{};
}

void RebindControl(WidgetMenuControlEntry* entry)
{
    // A page shows two bindings, so page 2 with the second one highlighted is slot 2 * 2 + 1 = 5,
    // the last of the six.
    const int slot = entry->page * 2 + entry->highlighted;
    // Drops input that is still pending, so that it is not taken as the new binding. The flush at
    // the end likewise keeps the captured input from acting on the menu.
    FlushInput();
    ShowPromptLabel();
    VControl_Gesture g{};
    if (CaptureGesture(&g)) {
        char conflict[64];
        if (!BindMenuGesture(entry->controlIndex, slot, g, entry->category, conflict, sizeof conflict)) {
            char described[40];
            Describe(g, described, sizeof described);
            char text[256];
            std::snprintf(text, sizeof text, "Cannot bind to `%s'\n\nUsing the `%s' (%s) binding",
                          entry->category ? entry->category : "", conflict, described);
            ShowPopupWindowWithFont(text, MenuFont);
        }
    }
    RefreshMenuControlTexts();
    FlushInput();
}

void DeleteMenuControlBinding(WidgetMenuControlEntry* entry)
{
    RemoveMenuGesture(entry->controlIndex, entry->page * 2 + entry->highlighted);
    RefreshMenuControlTexts();
}

// Inverse of the slot formula in RebindControl: slot 5 goes to page 5 / 2 = 2 and column 5 % 2 =
// 1. Widget entry c is taken to show control c.
void RefreshMenuControlTexts(void)
{
    for (int c = 0; c < kSetupMenuControlEntries; ++c)
        for (int n = 0; n < kMenuGesturesPerControl; ++n)
            Describe(MenuControls[c].gestures[n], SetupMenuControlEntries[c].controlname[n / 2][n % 2],
                     WIDGET_CONTROLNAME_SIZE);
}

// Has to run before RevertMenuControls, which would otherwise restore an empty copy.
void RememberMenuControls(void) { std::memcpy(g_revertCopy, MenuControls, sizeof g_revertCopy); }

void RevertMenuControls(void)
{
    // Goes through ReplaceBindings without the conflict check: while the controls are restored one
    // after another, a gesture may still be held by a control whose turn has not come.
    for (int c = 0; c < kMenuControlCount; ++c)
        if (MenuControls[c].name[0])
            ReplaceBindings(c, g_revertCopy[c].gestures);
    RefreshMenuControlTexts();
}

void ResetMenuControlsToDefault(void)
{
    for (int c = 0; c < kMenuControlCount; ++c)
        if (MenuControls[c].name[0])
            ReplaceBindings(c, DefaultMenuControls[c].gestures);
    RefreshMenuControlTexts();
}

// The temporary file replaces override.cfg only once it is complete, so a failure halfway keeps
// the previous file. A null dir counts as a failed open.
bool WriteMenuControlOverridesTo(qio_DirHandle* dir)
{
    static const char kName[] = "override.cfg";
    static const char kTemp[] = "override.cfg.tmp";
    qio_Stream* out = dir ? qio_fopen(dir, kTemp, "w") : nullptr;
    if (!out) {
        LogMessage(log_Error, "Failed to open override.cfg for writing");
        return false;
    }
    bool ok = qio_fputs("# Custom menu control bindings generated by Setup Menu\n\n", out) >= 0;
    for (int c = 0; c < kMenuControlCount && ok; ++c) {
        if (!MenuControls[c].name[0])
            continue;
        // Slots are numbered from 1 in the file, so index 2 is written as .3 after the name. An
        // empty slot still gets its line, with nothing after the equals sign. The first failed
        // write ends both loops.
        for (int n = 0; n < kMenuGesturesPerControl && ok; ++n) {
            const VControl_Gesture& g = MenuControls[c].gestures[n];
            // The name is kept NUL-terminated within its 40 bytes.
            std::string line(MenuControls[c].name, strnlen(MenuControls[c].name, sizeof MenuControls[c].name));
            line += "." + std::to_string(n + 1) + " =";
            if (g.type != VCONTROL_NONE) {
                char dumped[128];
                VControl_DumpGesture(dumped, sizeof dumped, &g);
                line += std::string(" STRING:") + dumped;
            }
            line += "\n";
            ok = qio_fputs(line.c_str(), out) >= 0;
        }
    }
    // The close stands first in the expression so that it runs even after a failed write. Its own
    // failure counts too, since buffered data may reach the file only then.
    ok = qio_fclose(out) == 0 && ok;
    if (!ok || qio_replace(dir, kTemp, dir, kName) != 0) {
        LogMessage(log_Error, "Failed to write override.cfg");
        qio_unlink(dir, kTemp);
        return false;
    }
    return true;
}

void WriteMenuControlOverrides(void) { WriteMenuControlOverridesTo(g_configDir); }

// Changes no setting: it fills the four texts of each flight control for the given template. With
// a null gesture the binding is looked up by template, control and index.
void SelectControlTemplate(int keyTemplate)
{
    for (int c = 0; c < kSetupControlEntries; ++c)
        for (int n = 0; n < 4; ++n)
            InterrogateInputState(keyTemplate, c, n, SetupControlEntries[c].controlname[n / 2][n % 2],
                                  WIDGET_CONTROLNAME_SIZE, nullptr);
}

// Unlike RebindControl, this leaves the capture and the storing to RebindInputState and then
// rereads the texts of the whole template.
void RebindFlightControl(WidgetControlEntry* entry)
{
    FlushInput();
    ShowPromptLabel();
    RebindInputState(FlightTemplate(), entry->controlIndex, entry->page * 2 + entry->highlighted);
    SelectControlTemplate(FlightTemplate());
    FlushInput();
}

void DeleteFlightBinding(WidgetControlEntry* entry)
{
    RemoveInputState(FlightTemplate(), entry->controlIndex, entry->page * 2 + entry->highlighted);
    SelectControlTemplate(FlightTemplate());
}
