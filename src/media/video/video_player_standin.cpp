/*
 * Does nothing: start and stop are empty, presentations return 0.
 */
#include "media/video/video_player_standin.h"

void InitVideoPlayer(void) {}
void UninitVideoPlayer(void) {}
int PlayVideoPresentation(const char*) { return 0; }
