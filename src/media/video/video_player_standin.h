// Stand-in for the video player until it exists.
#pragma once

void InitVideoPlayer(void);
void UninitVideoPlayer(void);

// Plays a video presentation by its resource key: nothing yet (the video
// did not start, 0).
int PlayVideoPresentation(const char* key);
