// The nosound driver: no device; a task advances the mixer's play
// positions in real time so streams and subtitles behave as with sound.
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
// One pass of the playback loop: mixes 2048 silent samples and returns the
// ticks to wait before the next (0 when late). Tests drive the task with it.
TimeCount noSound_PlaybackPass(uint8_t* buffer);
int noSound_PlaybackTaskFunc(Task* task);
