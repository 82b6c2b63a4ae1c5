// Asking the game thread to end, from the main thread.
#pragma once

// Sets the abort flag of the activity word, wakes the game thread from a
// wait for input, and yields.
void RequestGameAbort(void);
