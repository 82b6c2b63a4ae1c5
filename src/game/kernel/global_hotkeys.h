// The abort, fullscreen and screenshot keys, polled by the main thread once a
// pass.
#pragma once

int PollGlobalHotkeys(void);
