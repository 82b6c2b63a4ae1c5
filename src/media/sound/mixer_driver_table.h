// What the two mixer drivers share: the driver table forwarding to the
// mixer, the decoder formats they ask for, and the set-up and tear-down of
// the seven audio sources' driver side.
#pragma once

#include "media/sound/audio_driver.h"
#include "media/sound/sound_decoder.h"

// Fills the table: the given Uninit, GetError, id and GetSourcei, the 26
// enum values of the mixer, and the mixer operations.
void FillMixerDriverTable(AudioDriverOps* ops, int driverId, void (*uninit)(void), int (*getError)(void),
                          void (*getSourcei)(audio_Object, int32_t, int32_t*));
// The mixer's error mapped to an enum index; other values log "%s: unknown
// value %x" with the caller's name and give audio_DRIVER_FAILURE.
int MixerErrorIndex(const char* who);
// The formats handed to the decoders: 8-bit and 16-bit, mono and stereo,
// in host byte order.
SoundDecoderFormats MixerDecoderFormats(void);
// Creates each audio source's driver source and stream mutex.
void InitDriverSources(const char* mutexName);
// Stops each source's stream, frees its scope ring, destroys its mutex and
// deletes its driver source.
void UninitDriverSources(void);
