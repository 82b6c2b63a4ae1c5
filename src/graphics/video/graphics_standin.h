// Stand-ins for the SDL graphics driver and the draw-command queue's consumer
// until the graphics library provides them: they open no window and draw
// nothing.
#pragma once

void StandinGraphics_InitBaseSdl(void);
int StandinGraphics_Open(int driver, int flags, const char* renderer, int width, int height,
                         int* resolutionFactor, int* windowType);
void StandinGraphics_PumpEvents(void);
void StandinGraphics_ProcessDrawQueue(void);
void StandinGraphics_DiscardDrawQueue(void);
void StandinGraphics_Close(void);
