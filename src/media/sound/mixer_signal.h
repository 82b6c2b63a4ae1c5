// The mixer's signal path: the sample readers that resample a buffer to the
// output rate, and the position arithmetic they share. Buffer conversion and
// the mixing functions are declared in mixer.h.
#pragma once

#include <cstdint>

struct MixerSource;
struct MixerBuffer;

// Same rate: the sample at the play position, which advances one sample.
float mixer_ReadNextSample(MixerSource* source, bool firstChannel);
// Steps through the buffer without interpolation.
float mixer_ResampleNone(MixerSource* source, bool firstChannel);
// Linear interpolation between the frame at the position and the next.
float mixer_ResampleLinear(MixerSource* source, bool firstChannel);
// Catmull-Rom interpolation over four frames.
float mixer_ResampleCubic(MixerSource* source, bool firstChannel);

// Moves a position on by one output frame's step of the buffer.
void mixer_AdvancePosition(uint32_t* position, uint32_t* fraction, const MixerBuffer* buffer);

// Calls the buffer-done hook, if any (the silent driver's clock tells of a
// source it stopped this way too).
void mixer_CallBufferDoneHook(void);
