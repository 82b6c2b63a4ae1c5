// Starting, stopping, pausing and seeking streams, and their queries.
#include "media/sound/audio_stream.h"

#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/tasks.h"
#include "core/runtime/timing.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_engine.h"
#include "media/sound/stream_decoder_task.h"
#include "media/sound/stream_scope.h"

// Runs streams on the entries of g_audioSources. PlayStream stops the source, asks onStart, and
// lets StartStreamBuffers decode into the sample's buffers, queue them, start playback and wake
// the decoder task. Elapsed time is kept as a start tick, which resuming and seeking shift so that
// now minus startTime stays right while playing. InitStreamDecoder creates the task, its wakeups
// and the fade mutex, and UninitStreamDecoder stops the task before it removes the other two.
AudioSource g_audioSources[NUM_AUDIO_SOURCES];

namespace {
Task* g_streamDecoderTask;
}  // namespace

void StartStreamBuffers(AudioSample* sample, int source, bool looping, bool scope, bool rewind)
{
    AudioSource& src = g_audioSources[source];
    SoundDecoder* decoder = sample->decoder;
    if (!decoder)
        return;
    // Old tags go before any buffer is queued, so those set from onQueueBuffer below survive.
    if (sample->tags)
        std::memset(sample->tags, 0, sizeof(AudioBufferTag) * sample->bufferCount);
    uint32_t offset = sample->offset;
    // Without a rewind the decoder goes on where it stands, and the time before that point counts
    // as elapsed: standing at 3 s adds three seconds of ticks to sample->offset.
    if (rewind)
        SoundDecoder_Rewind(decoder);
    else
        offset += static_cast<uint32_t>(SoundDecoder_GetTime(decoder) * ONE_SECOND);

    if (source == MUSIC_SOURCE)
        src.startTime = 0;
    src.sample = sample;
    decoder->looping = looping;
    // Looping is left to the decoder; a looping driver source would repeat its queued buffers
    // instead of using them up.
    audio_Sourcei(src.handle, audio_LOOPING, 0);

    if (scope) {
        HFree(src.scopeBuffer);
        // Room for a full set of decoded buffers plus 256 bytes: 8 buffers of 4096 give 33024.
        src.scopeSize = decoder->bufferSize * sample->bufferCount + 256;
        src.scopeBuffer = static_cast<uint8_t*>(HCalloc(src.scopeSize));
        src.scopeWrite = src.scopeRead = 0;
    }

    for (uint32_t i = 0; i < sample->bufferCount; ++i) {
        const uint32_t decoded = SoundDecoder_Decode(decoder);
        if (decoded == 0)
            break;
        audio_Object buf = sample->buffers[i];
        audio_BufferData(buf, decoder->format, decoder->buffer, decoded, decoder->frequency);
        audio_SourceQueueBuffers(src.handle, 1, &buf);
        src.lastQueuedBuffer = buf;
        if (sample->callbacks.onQueueBuffer)
            sample->callbacks.onQueueBuffer(sample, buf);
        if (src.scopeBuffer)
            AddScopeData(source, decoded);
        if (decoder->state == SOUNDDECODER_OK)
            continue;
        // The callback may have put another decoder into the sample, so the pointer is read again,
        // and the next buffers take the new decoder's format and frequency.
        if (decoder->state == SOUNDDECODER_EOF && sample->callbacks.onDecoderEnd &&
            sample->callbacks.onDecoderEnd(sample, buf) && sample->decoder) {
            decoder = sample->decoder;
            continue;
        }
        break;
    }

    const TimeCount now = TimeCount_now();
    src.scopeTime = now;
    // Backdated, so that now minus startTime equals offset at once.
    src.startTime = now - offset;
    src.streaming = 1;
    src.pauseTime = 0;
    audio_SourcePlay(src.handle);
    StreamDecoder_wake();  // the decoder task may be waiting for a stream
}

void PlayStream(AudioSample* sample, int source, bool looping, bool scope, bool rewind)
{
    if (!sample)
        return;
    // Stopping comes before the question, so a refused start leaves the source without a sample.
    StopStream(source);
    if (!sample->callbacks.onStart || sample->callbacks.onStart(sample))
        StartStreamBuffers(sample, source, looping, scope, rewind);
}

void StopStream(int source)
{
    AudioSource& src = g_audioSources[source];
    StopSoundChannel(source);
    src.streaming = 0;
    src.sample = nullptr;
    HFree(src.scopeBuffer);
    src.scopeBuffer = nullptr;
    src.scopeSize = 0;
    src.scopeRead = src.scopeWrite = 0;
    src.pauseTime = 0;
}

void PauseStream(int source)
{
    AudioSource& src = g_audioSources[source];
    src.streaming = 0;
    // A repeated pause keeps the first time, so the whole pause is measured.
    if (src.pauseTime == 0)
        src.pauseTime = TimeCount_now();
    audio_SourcePause(src.handle);
}

void ResumeStream(int source)
{
    AudioSource& src = g_audioSources[source];
    // Moves the start by the length of the pause: started at 100, paused at 160 and resumed at
    // 200, it becomes 140, and elapsed time goes on from 60.
    if (src.pauseTime != 0)
        src.startTime += TimeCount_now() - src.pauseTime;
    src.pauseTime = 0;
    src.streaming = 1;
    audio_SourcePlay(src.handle);
    StreamDecoder_wake();
}

void SeekStream(int source, uint32_t milliseconds)
{
    AudioSource& src = g_audioSources[source];
    AudioSample* sample = src.sample;
    if (!sample || !sample->decoder)
        return;
    // Both are read before StopStream, which frees scopeBuffer and clears the source's sample.
    const bool looping = sample->decoder->looping;
    const bool scope = src.scopeBuffer != nullptr;
    StopSoundChannel(source);
    SoundDecoder_Seek(sample->decoder, milliseconds);
    StopStream(source);
    // No rewind, since that would undo the seek; the start time then follows from the decoder's
    // new position.
    if (!sample->callbacks.onStart || sample->callbacks.onStart(sample))
        StartStreamBuffers(sample, source, looping, scope, false);
}

bool IsSourceStreaming(int source) { return g_audioSources[source].streaming != 0; }

namespace {
SoundDecoder* StreamDecoder(int source)
{
    AudioSample* s = g_audioSources[source].sample;
    return s ? s->decoder : nullptr;
}
}  // namespace

uint32_t GetStreamFrame(int source)
{
    SoundDecoder* d = StreamDecoder(source);
    return d ? SoundDecoder_GetFrame(d) : 0;
}

uint16_t GetStreamModuleLength(int source)
{
    SoundDecoder* d = StreamDecoder(source);
    return d ? d->modulePositions : 0;
}

bool IsStreamTrackerMusic(int source)
{
    SoundDecoder* d = StreamDecoder(source);
    // Depends on the exact text returned by moda_GetName.
    return d && std::strcmp(SoundDecoder_GetName(d), "MikMod") == 0;
}

float GetStreamLength(int source)
{
    SoundDecoder* d = StreamDecoder(source);
    return d ? d->length * 1000.0f : 0.0f;
}

uint32_t GetStreamTime(int source)
{
    SoundDecoder* d = StreamDecoder(source);
    if (!d)
        return 0;
    const float t = SoundDecoder_GetTime(d);
    // The cast drops the fraction before scaling: 12.7 s gives 12000.
    return t > 0 ? static_cast<uint32_t>(t) * 1000u : 0u;
}

int InitStreamDecoder(void)
{
    // Mutex and wakeups exist before the task that may use them, and a failed start takes both
    // down again.
    g_musicFadeMutex = Mutex_create("Stream fade mutex", 2);
    StreamDecoder_openWakeups();
    g_streamDecoderTask = StartTask(StreamDecoderTaskFunc, 1024, "audio stream decoder");
    if (!g_streamDecoderTask) {
        StreamDecoder_closeWakeups();
        Mutex_destroy(g_musicFadeMutex);
        g_musicFadeMutex = nullptr;
        return -1;
    }
    return 0;
}

void UninitStreamDecoder(void)
{
    if (g_streamDecoderTask) {
        // The task may wait for a stream: it is told to stop, then woken.
        Task_setState(g_streamDecoderTask, TASK_EXIT);
        StreamDecoder_wake();
        StopTask(g_streamDecoderTask);
        g_streamDecoderTask = nullptr;
    }
    StreamDecoder_dropFade();
    StreamDecoder_closeWakeups();
    if (g_musicFadeMutex) {
        Mutex_destroy(g_musicFadeMutex);
        g_musicFadeMutex = nullptr;
    }
}
