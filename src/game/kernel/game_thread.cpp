#include "game/kernel/game_thread.h"

#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"

// The game itself does not exist yet: the thread ends normally at once, which
// lets the main loop shut the program down in order.
int Kelvast2Main(void*)
{
    SetLogExitBox(false, false);
    g_gameThreadDone = 1;
    return 0;
}
