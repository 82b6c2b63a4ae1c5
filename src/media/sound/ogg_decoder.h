// The "Ogg Vorbis" decoder type over libvorbisfile, reading through the
// virtual file system.
#pragma once

#include "media/sound/sound_decoder.h"

extern const SoundDecoderOps ova_DecoderOps;
