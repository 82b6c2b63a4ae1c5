// The netplay connect dialog: listen on a port or connect to a host and
// port, and the local input delay. It writes a player's netplay settings
// only when Connect or Listen is chosen.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "game/ui/input_loop.h"

struct Widget;
struct WidgetTextEntry;

struct ConnectDialogState {
    MenuLoopState loop;  // ConnectDialogInput
    TimeCount lastFrameTime;
    int initialised;
    int player;
    int result;
};

// 1 when Connect or Listen was chosen; 0 after Cancel or an abort.
int RunConnectDialog(int player);
int ConnectDialogInput(MenuLoopState* state);

// The dialog's pieces, for the screen and for tests.
extern ConnectDialogState* CurrentConnectDialog;
WidgetTextEntry* ConnectDialogHostEntry(void);
WidgetTextEntry* ConnectDialogPortEntry(void);
int* ConnectDialogDelayValue(void);
int ConnectDialogConnect(Widget* self, int event);
int ConnectDialogListen(Widget* self, int event);
int ConnectDialogCancel(Widget* self, int event);
