// The abort, fullscreen and screenshot keys, polled by the main thread once a
// pass. The input flush they make leaves the game thread's snapshots to the
// game thread (RequestInputFlush), so the two threads never share them.
#pragma once

#include <cstdint>

int PollGlobalHotkeys(void);

// The global keys pressed since the last call, as bits (1 << the key); the
// main thread takes their presses (the game thread leaves them), so a tap
// whose press and release one drain of the events read is still seen.
uint32_t TakeGlobalHotkeyPresses(void);
// The video flags after the fullscreen key: exclusive fullscreen (0x100)
// returns to a window (0x100 and 0x001 cleared), otherwise desktop
// fullscreen (0x001) toggles; at resolution factor 2 0x008 toggles too.
int ToggleFullscreenFlags(int flags, int resolutionFactor);
