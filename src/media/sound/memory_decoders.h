// The two internal decoder types: "Buffer" serves a sound already decoded
// into the decoder's buffer, "Null" yields silence for the run time of a
// missing file.
#pragma once

#include "media/sound/sound_decoder.h"

extern const SoundDecoderOps bufa_DecoderOps;
extern const SoundDecoderOps nula_DecoderOps;
