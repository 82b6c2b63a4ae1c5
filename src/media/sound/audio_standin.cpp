/*
 * Supplies an empty StandinAudio_StopDriver, so calling it has no effect.
 */
#include "media/sound/audio_standin.h"

void StandinAudio_StopDriver(void) {}
