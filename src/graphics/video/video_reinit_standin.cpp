/*
 * Keeps only the flags of the latest reinit request, starting at -1, and counts screenshot
 * requests.
 */
#include "graphics/video/video_reinit_standin.h"

int GfxFlags = 0;
int GraphicsDriver = 0;
int WindowWidth = 640;
int WindowHeight = 480;
int g_standinReinitFlags = -1;
int g_standinScreenshots = 0;

void KMX_QueueReinitVideo(int, int flags, int, int) { g_standinReinitFlags = flags; }
void KMX_SaveScreenshot(void) { ++g_standinScreenshots; }
