// The "AIFF" decoder type: AIFF files of uncompressed PCM and AIFF-C files
// with SDX2 compression (one byte per 16-bit sample).
#pragma once

#include <cstdint>

#include "media/sound/sound_decoder.h"

extern const SoundDecoderOps aifa_DecoderOps;

// One SDX2 step: the 16-bit sample for byte x after the channel's previous
// sample (the predictor), which it updates.
int16_t aifa_Sdx2Sample(int8_t x, int32_t* predictor);
