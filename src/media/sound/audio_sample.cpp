// Audio samples and their buffer tags.
#include "media/sound/audio_sample.h"

#include "core/runtime/memory.h"

// Builds and frees audio samples and keeps per-buffer tags for them. Creation generates the driver
// buffers at once, so the audio driver must be started before. The tag array is allocated on the
// first AudioSample_tagBuffer call, and lookups before that find nothing; a slot's inUse flag
// decides whether its other fields count.
AudioSample* AudioSample_create(SoundDecoder* decoder, uint32_t bufferCount, const AudioStreamCallbacks* callbacks)
{
    auto* s = static_cast<AudioSample*>(HCalloc(sizeof(AudioSample)));
    s->decoder = decoder;
    s->bufferCount = bufferCount;
    // At least one element is allocated, so a count of 0 does not request a zero-byte block.
    s->buffers = static_cast<audio_Object*>(HCalloc(sizeof(audio_Object) * (bufferCount ? bufferCount : 1)));
    audio_GenBuffers(bufferCount, s->buffers);
    if (callbacks)
        s->callbacks = *callbacks;
    return s;
}

void AudioSample_destroy(AudioSample* sample)
{
    if (!sample)
        return;
    audio_DeleteBuffers(sample->bufferCount, sample->buffers);
    HFree(sample->buffers);
    HFree(sample->tags);
    HFree(sample);
}

void AudioSample_setData(AudioSample* sample, void* data) { sample->data = data; }
void* AudioSample_getData(AudioSample* sample) { return sample->data; }

void AudioSample_setCallbacks(AudioSample* sample, const AudioStreamCallbacks* callbacks)
{
    if (callbacks)
        sample->callbacks = *callbacks;
    else
        sample->callbacks = AudioStreamCallbacks{};
}

SoundDecoder* AudioSample_getDecoder(AudioSample* sample) { return sample->decoder; }

// Takes the first slot that is free or already holds this buffer; false means that other buffers
// hold all bufferCount slots.
bool AudioSample_tagBuffer(AudioSample* sample, audio_Object buffer, void* data)
{
    if (!sample->tags)
        sample->tags = static_cast<AudioBufferTag*>(HCalloc(sizeof(AudioBufferTag) * (sample->bufferCount ? sample->bufferCount : 1)));
    for (uint32_t i = 0; i < sample->bufferCount; ++i) {
        AudioBufferTag& t = sample->tags[i];
        if (!t.inUse || t.buffer == buffer) {
            t.inUse = 1;
            t.buffer = buffer;
            t.data = data;
            return true;
        }
    }
    return false;
}

AudioBufferTag* AudioSample_findBufferTag(AudioSample* sample, audio_Object buffer)
{
    if (!sample->tags)
        return nullptr;
    for (uint32_t i = 0; i < sample->bufferCount; ++i) {
        if (sample->tags[i].inUse && sample->tags[i].buffer == buffer)
            return &sample->tags[i];
    }
    return nullptr;
}

// Frees the slot for reuse but leaves data as it was.
void AudioBufferTag_clear(AudioBufferTag* tag)
{
    tag->inUse = 0;
    tag->buffer = 0;
}
