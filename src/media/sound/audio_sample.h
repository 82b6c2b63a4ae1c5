// Audio samples: a decoder bound to a set of driver buffers, with the
// owner's data, buffer tags and the stream callbacks.
#pragma once

#include <cstdint>

#include "media/sound/audio_driver.h"

struct SoundDecoder;
struct AudioSample;

struct AudioBufferTag {
    uint32_t inUse;
    audio_Object buffer;
    void* data;
};

struct AudioStreamCallbacks {
    // Asked before the stream starts; false cancels the start.
    bool (*onStart)(AudioSample* sample);
    // The decoder reached its end; true when another decoder was put into
    // the sample, which is then decoded on.
    bool (*onDecoderEnd)(AudioSample* sample, audio_Object lastBuffer);
    void (*onStreamEnd)(AudioSample* sample);
    void (*onTaggedBuffer)(AudioSample* sample, AudioBufferTag* tag);
    void (*onQueueBuffer)(AudioSample* sample, audio_Object buffer);
};

struct AudioSample {
    SoundDecoder* decoder;  // not owned
    float length;           // seconds
    audio_Object* buffers;  // owned
    uint32_t bufferCount;
    AudioBufferTag* tags;   // bufferCount of them once tagged, owned
    uint32_t offset;        // ticks added to the stream's elapsed time
    void* data;             // the owner's
    AudioStreamCallbacks callbacks;
};

AudioSample* AudioSample_create(SoundDecoder* decoder, uint32_t bufferCount, const AudioStreamCallbacks* callbacks);
// Deletes the driver buffers and frees the sample; the decoder is the owner's.
void AudioSample_destroy(AudioSample* sample);
void AudioSample_setData(AudioSample* sample, void* data);
void* AudioSample_getData(AudioSample* sample);
void AudioSample_setCallbacks(AudioSample* sample, const AudioStreamCallbacks* callbacks);
SoundDecoder* AudioSample_getDecoder(AudioSample* sample);
bool AudioSample_tagBuffer(AudioSample* sample, audio_Object buffer, void* data);
AudioBufferTag* AudioSample_findBufferTag(AudioSample* sample, audio_Object buffer);
void AudioBufferTag_clear(AudioBufferTag* tag);
