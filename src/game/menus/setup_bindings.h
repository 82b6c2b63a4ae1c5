// The key bindings of the setup menu: the menu controls (six bindings each,
// with the conflict rules and the "override.cfg" writer) and the flight
// controls of the two key templates.
#pragma once

#include <cstddef>

#include "media/input/vcontrol.h"

struct WidgetControlEntry;
struct WidgetMenuControlEntry;
struct qio_DirHandle;

bool GesturesEqual(const VControl_Gesture& a, const VControl_Gesture& b);

// Binds a gesture to slot `slot` (0 to 5) of menu control `control`. A
// gesture another control has, where either control is global (exit,
// abort, debug, fullscreen, screenshot and the three debug keys), or that
// the same control has in another slot, is refused: false, with what holds
// it in `conflict` ("same <category>" for the second case).
bool BindMenuGesture(int control, int slot, const VControl_Gesture& gesture, const char* category,
                     char* conflict, size_t conflictSize);
void RemoveMenuGesture(int control, int slot);

// The widget slots of the menu key entries: wait for the next input and bind
// it (a refusal is shown in a pop-up), delete the highlighted binding.
void RebindControl(WidgetMenuControlEntry* entry);
void DeleteMenuControlBinding(WidgetMenuControlEntry* entry);
void RefreshMenuControlTexts(void);
// Keeps the current bindings as the copy that reverting goes back to.
void RememberMenuControls(void);
void RevertMenuControls(void);
void ResetMenuControlsToDefault(void);
// Writes "override.cfg" into `dir` through a temporary file; false when it
// could not be written (logged).
bool WriteMenuControlOverridesTo(qio_DirHandle* dir);
void WriteMenuControlOverrides(void);

// Flight keys: the template shown (choice 20) and its texts.
void SelectControlTemplate(int keyTemplate);
void RebindFlightControl(WidgetControlEntry* entry);
void DeleteFlightBinding(WidgetControlEntry* entry);
