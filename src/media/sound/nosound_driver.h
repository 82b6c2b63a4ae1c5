// The nosound driver: no device; a task advances the mixer's play
// positions in real time so streams and subtitles behave as with sound. It
// wakes when a buffer someone waits for has played, or a source starts;
// while nothing plays it sleeps.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "media/sound/audio_driver.h"

struct Task;

extern Task* g_noSoundTask;

int noSound_Init(AudioDriverOps* driverOps, int qualityFlags);
void noSound_Uninit(void);
int noSound_GetError(void);
void noSound_GetSourcei(audio_Object source, int32_t property, int32_t* value);
// One pass of the playback loop at `now`: the playing sources advance by the
// time since the last pass; returns the ticks to wait until the next buffer
// end someone waits for, -1 while nothing plays (the task then waits for a
// source to start). Tests drive the loop with it.
int32_t noSound_PlaybackPass(TimeCount now);
// The wait after a pass: that many ticks, or until a source starts playing
// (or the task is stopped), whichever comes first; -1 waits for that alone.
void noSound_Wait(int32_t ticks);
// Passes made since the program started (tests count the task's wake-ups).
uint32_t noSound_passCount(void);
// The task's wake-ups and the mixer's clock, on before the task starts and
// off after it has stopped.
void noSound_openWakeups(void);
void noSound_closeWakeups(void);
int noSound_PlaybackTaskFunc(Task* task);
