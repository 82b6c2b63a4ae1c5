/*
 * Gives callers a stop-driver function that does nothing at all.
 */
#include "core/audio_standin.h"

void StandinAudio_StopDriver(void) {}
