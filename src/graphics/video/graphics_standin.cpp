#include "graphics/video/graphics_standin.h"

#include "core/runtime/timing.h"

void StandinGraphics_InitBaseSdl(void) {}
int StandinGraphics_Open(int, int, const char*, int, int, int*, int*) { return 0; }
void StandinGraphics_PumpEvents(void) {}
// The real renderer pass waits on the display; without one, give the
// game thread the processor for a moment instead of spinning.
void StandinGraphics_ProcessDrawQueue(void) { Thread_yield(); }
void StandinGraphics_DiscardDrawQueue(void) {}
void StandinGraphics_Close(void) {}
