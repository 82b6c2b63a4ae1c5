// The "MikMod" decoder type: tracker modules (IT, MOD, S3M, STM, XM) played
// by libmikmod through a driver of our own that writes the library's
// software mix into the decoder's buffer.
#pragma once

#include "media/sound/sound_decoder.h"

extern const SoundDecoderOps moda_DecoderOps;
