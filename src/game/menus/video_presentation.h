// Presentations that are videos: the screen blanked, the clip played with
// seeking by the left and right keys, and the screen blanked again.
#pragma once

// Plays the "3DOVID" resource of the key; 1 when the video started, else 0.
int PlayVideoPresentation(const char* key);
// Fades to black, clears the screen and puts the fade back at once.
void BlankScreenForVideo(void);
