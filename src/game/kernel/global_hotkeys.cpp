// Stand-in until the input cells exist: no key can be held, so there is
// nothing to poll.
#include "game/kernel/global_hotkeys.h"

int PollGlobalHotkeys(void) { return 0; }
