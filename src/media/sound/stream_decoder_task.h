// The task "audio stream decoder": refills the processed buffers of the
// music and speech streams and carries out music fades.
#pragma once

#include <cstdint>

#include "core/runtime/sync.h"

struct Task;

// One pass of the task's loop (the fade, then music and speech); true when
// a source was active. Tests run the task one pass at a time through this.
bool StreamDecoder_runPass(void);
// Passes run since the program started (tests count the task's wake-ups).
uint32_t StreamDecoder_passCount(void);
// The sleep after a pass: with nothing streaming and no fade running, until
// woken (a stream starts or resumes, a fade is set, the task stops); with
// speech streaming, until the mixer has finished a buffer (the moment a
// stream has one to refill, and its subtitles or pictures move), at most a
// tenth of a second; with music alone, until half of its queued buffers have
// played (at most half a second), or, under the silent driver's clock, until
// its passes finish a buffer or stop the source; in short steps while a
// music fade runs. Without the mixer's wake-ups open it pauses for the limit.
void StreamDecoder_sleep(bool active);
// Ends the sleep at once (a stream has started or resumed, a fade was set,
// the task is to stop).
void StreamDecoder_wake(void);
// Ends a music fade where it stands (the task is stopping: the next start
// has nothing to fade).
void StreamDecoder_dropFade(void);
// Ends a music fade where it stands; the caller holds the fade mutex (a
// volume set at once ends the fade in one step with it).
void StreamDecoder_endFadeHeld(void);
// The volume a running music fade ends at; -1 when none runs.
int StreamDecoder_fadeEndVolume(void);
// The mixer's wake-ups of the sleep, opened before the task starts and
// closed after it has stopped.
void StreamDecoder_openWakeups(void);
void StreamDecoder_closeWakeups(void);
int StreamDecoderTaskFunc(Task* task);

extern Mutex* g_musicFadeMutex;
