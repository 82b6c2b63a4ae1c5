// Stand-in for the video player until it exists.
#pragma once

void InitVideoPlayer(void);
void UninitVideoPlayer(void);
