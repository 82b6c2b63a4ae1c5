// The VidEre sound decoder: the stereo ADPCM sound track of the program's
// ".duk" video container, read frame by frame through its ".frm" index.
#pragma once

#include <cstdint>

#include "media/sound/sound_decoder.h"

extern const SoundDecoderOps duka_DecoderOps;

// The step-index change for each 4-bit code, and the step sizes.
extern const int8_t duka_IndexTable[16];
extern const int16_t duka_StepTable[89];

// Decodes one nibble of one channel: updates the predictor and the step
// index (kept within 0..88) and gives the sample.
int16_t duka_DecodeNibble(uint8_t nibble, int32_t* predictor, int* stepIndex);
