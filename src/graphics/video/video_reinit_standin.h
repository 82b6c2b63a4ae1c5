// Stand-in for the video re-initialisation and screenshot commands until the
// renderer provides them: the request is remembered and nothing else
// happens.
#pragma once

// The video flags: desktop full screen 0x001, exclusive full screen 0x100,
// 0x008 a scaler bit of the high-resolution modes.
extern int GfxFlags;
extern int GraphicsDriver;
extern int WindowWidth;
extern int WindowHeight;

void KMX_QueueReinitVideo(int driver, int flags, int width, int height);
void KMX_SaveScreenshot(void);

// What the last reinit request asked for, and how many screenshots were
// asked for.
extern int g_standinReinitFlags;
extern int g_standinScreenshots;
