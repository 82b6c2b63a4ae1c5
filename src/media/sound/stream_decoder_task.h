// The task "audio stream decoder": refills the processed buffers of the
// music and speech streams and carries out music fades.
#pragma once

#include "core/runtime/sync.h"

struct Task;

// One pass of the task's loop (the fade, then music and speech); true when
// a source was active. Tests run the task one pass at a time through this.
bool StreamDecoder_runPass(void);
int StreamDecoderTaskFunc(Task* task);

extern Mutex* g_musicFadeMutex;
