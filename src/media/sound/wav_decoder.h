// The "Wave" decoder type: RIFF/WAVE files of uncompressed 8- or 16-bit PCM.
#pragma once

#include "media/sound/sound_decoder.h"

extern const SoundDecoderOps wava_DecoderOps;
