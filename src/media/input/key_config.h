// The input front end: the control cells the program registers, the key
// configuration read from the binding files into the resource index, and
// the setup menu's calls on flight bindings.
//
// Key files (property files of gesture texts, see vcontrol.h):
//   "menu.key"     content directory, default menu bindings ("menu." keys)
//   "override.cfg" configuration directory, the player's menu bindings
//   "flight.cfg"   configuration directory, the player's flight bindings
//                  ("keys." keys), written by SaveKeyBindings
//   "vrn.key"      content directory, default flight bindings, read only
//                  when "keys.version" is undefined after "flight.cfg"
#pragma once

#include <cstddef>

#include "media/input/control_names.h"
#include "media/input/vcontrol.h"

struct qio_DirHandle;

inline constexpr int kMenuGesturesPerControl = 6;
inline constexpr int kFlightGesturesPerControl = 4;

struct MenuControlEntry {
    char name[40];
    VControl_Gesture gestures[kMenuGesturesPerControl];  // type 0 where undefined
};
static_assert(sizeof(MenuControlEntry) == 136);

// From "menu.key" alone, and after "override.cfg".
extern MenuControlEntry DefaultMenuControls[kMenuControlCount];
extern MenuControlEntry MenuControls[kMenuControlCount];

// Registers the menu cells (one per menu control) and the flight cells
// (players x controls, player p's control j at p * controls + j). A negative
// count is fatal.
void KMX_SetInputVectors(ControlState* menu, int menuCount, ControlState* flight, int players, int controls);
// Opens the game controllers, reads the key files and binds every gesture;
// returns 0. Fatal when the controller subsystem fails or no cells are
// registered.
int initKeyConfig(void);
void uninitKeyConfig(void);

// The cell a menu control is bound to; null before the cells are registered
// or for an index out of range.
ControlState* MenuControlCell(int control);
// Fills a table from the current "menu." keys.
void FillMenuControlTable(MenuControlEntry* table);
// Clears the press latch of every bound cell.
void ClearControlPressLatches(void);

// A short description of a flight binding for the setup menu: player,
// control and slot select it, or `gesture` gives it directly when not null.
// Invalid indexes give the empty text.
void InterrogateInputState(int player, int control, int slot, char* buffer, size_t size,
                           const VControl_Gesture* gesture);
void RemoveInputState(int player, int control, int slot);
// Replaces a flight binding with the next input. Waits for it, yielding,
// until it comes or the program is quitting (the window was closed, or the
// abort check says so); gives 1 when bound, 0 when it gave up, -1 for
// invalid indexes.
int RebindInputState(int player, int control, int slot);
// Writes every flight binding and "version" to the file, through a
// temporary file renamed into place.
void SaveKeyBindings(qio_DirHandle* dir, const char* fileName);

// The gesture in a player's flight slot (type 0 when none or out of range).
VControl_Gesture GetFlightGesture(int player, int control, int slot);

// Whether the game is being aborted; RebindInputState stops waiting once it
// says so. The game installs it at start-up; null means never.
void SetInputAbortCheck(bool (*check)(void));

// Set at the end of initKeyConfig; events are ignored until then.
bool InputReady(void);
