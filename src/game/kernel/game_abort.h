// Asking the game thread to end, from the main thread.
#pragma once

// Sets the abort flag of the activity word and yields.
void RequestGameAbort(void);
