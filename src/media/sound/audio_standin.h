// Stand-in for stopping the audio driver until the sound library provides
// it: no driver is ever started.
#pragma once

void StandinAudio_StopDriver(void);
