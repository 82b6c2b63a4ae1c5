// The stream decoder task: music fades and the refilling of processed
// stream buffers.
#include "media/sound/stream_decoder_task.h"

#include "core/runtime/log.h"
#include "core/runtime/tasks.h"
#include "core/runtime/timing.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_stream.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_engine.h"
#include "media/sound/stream_scope.h"

Mutex* g_musicFadeMutex;

namespace {

struct MusicFade {
    int32_t volumeChange;
    int32_t startVolume;
    int32_t duration;  // ticks; 0: no fade running
    TimeCount startTime;
};

MusicFade g_musicFade;

void ProcessFade(void)
{
    if (!g_musicFadeMutex)
        return;
    MutexGuard lock(g_musicFadeMutex);
    if (g_musicFade.duration == 0)
        return;
    int32_t elapsed = static_cast<int32_t>(TimeCount_now() - g_musicFade.startTime);
    if (elapsed > g_musicFade.duration)
        elapsed = g_musicFade.duration;
    const int32_t volume = g_musicFade.startVolume + elapsed * g_musicFade.volumeChange / g_musicFade.duration;
    ApplyMusicVolume(static_cast<int16_t>(volume));
    if (elapsed >= g_musicFade.duration)
        g_musicFade.duration = 0;
}

const char* FileName(SoundDecoder* d) { return d && d->fileName ? d->fileName : "(null)"; }

// Services one source under its stream mutex; true when it was active.
bool ProcessSource(int index)
{
    AudioSource& src = g_audioSources[index];
    RecursiveMutexGuard lock(src.streamMutex);
    AudioSample* sample = src.sample;
    if (!sample || !sample->decoder || !src.streaming)
        return false;
    if (sample->decoder->state == SOUNDDECODER_ERROR) {
        // The decoder failed while the stream started (a decode error later
        // ends the stream below): nothing more will come, so the stream is
        // over, and those waiting for it see that.
        LogMessage(log_Warning, "StreamDecoderTaskFunc(): stream of %s ended by a decoding error",
                   FileName(sample->decoder));
        src.streaming = 0;
        return false;
    }

    int32_t processed = 0, queued = 0, state = 0;
    audio_GetSourcei(src.handle, audio_BUFFERS_PROCESSED, &processed);
    audio_GetSourcei(src.handle, audio_BUFFERS_QUEUED, &queued);
    if (processed == 0) {
        audio_GetSourcei(src.handle, audio_SOURCE_STATE, &state);
        if (state != audio_PLAYING) {
            if (queued == 0 && sample->decoder->state == SOUNDDECODER_EOF) {
                LogMessage(log_Info, "StreamDecoderTaskFunc(): finished playing %s", FileName(sample->decoder));
                src.streaming = 0;
                if (sample->callbacks.onStreamEnd)
                    sample->callbacks.onStreamEnd(sample);
            } else {
                LogMessage(log_Warning, "StreamDecoderTaskFunc(): buffer underrun playing %s",
                           FileName(sample->decoder));
                audio_SourcePlay(src.handle);
            }
        }
    }

    bool endSeen = false;
    for (int32_t i = 0; i < processed; ++i) {
        audio_Object buffer = 0;
        audio_GetError();
        audio_SourceUnqueueBuffers(src.handle, 1, &buffer);
        int error = audio_GetError();
        if (error != audio_NO_ERROR) {
            LogMessage(log_Warning, "StreamDecoderTaskFunc(): error after audio_SourceUnqueueBuffers: %x, file %s",
                       error, FileName(sample->decoder));
            break;
        }
        if (sample->callbacks.onTaggedBuffer && sample->tags) {
            AudioBufferTag* tag = AudioSample_findBufferTag(sample, buffer);
            if (tag)
                sample->callbacks.onTaggedBuffer(sample, tag);
        }
        if (src.scopeBuffer && src.scopeSize) {
            int32_t size = 0;
            audio_GetBufferi(buffer, audio_SIZE, &size);
            src.scopeRead = (src.scopeRead + static_cast<uint32_t>(size)) % src.scopeSize;
            src.scopeTime = TimeCount_now();
        }
        SoundDecoder* decoder = sample->decoder;
        if (!decoder)
            continue;
        if (decoder->state == SOUNDDECODER_EOF) {
            if (endSeen)
                continue;
            if (sample->callbacks.onDecoderEnd && sample->callbacks.onDecoderEnd(sample, src.lastQueuedBuffer) &&
                sample->decoder) {
                decoder = sample->decoder;
            } else {
                endSeen = true;
                continue;
            }
        } else if (decoder->state != SOUNDDECODER_OK) {
            continue;
        }
        const uint32_t decoded = SoundDecoder_Decode(decoder);
        if (decoder->state == SOUNDDECODER_ERROR) {
            LogMessage(log_Warning, "StreamDecoderTaskFunc(): SoundDecoder_Decode error %d, file %s", 1,
                       FileName(decoder));
            src.streaming = 0;
            continue;
        }
        if (decoded == 0)
            continue;
        audio_BufferData(buffer, decoder->format, decoder->buffer, decoded, decoder->frequency);
        error = audio_GetError();
        if (error != audio_NO_ERROR) {
            LogMessage(log_Warning, "StreamDecoderTaskFunc(): error after audio_BufferData: %x, file %s, decoded %d",
                       error, FileName(decoder), static_cast<int>(decoded));
            continue;
        }
        audio_SourceQueueBuffers(src.handle, 1, &buffer);
        error = audio_GetError();
        if (error != audio_NO_ERROR) {
            LogMessage(log_Warning,
                       "StreamDecoderTaskFunc(): error after audio_SourceQueueBuffers: %x, file %s, decoded %d", error,
                       FileName(decoder), static_cast<int>(decoded));
            continue;
        }
        src.lastQueuedBuffer = buffer;
        if (sample->callbacks.onQueueBuffer)
            sample->callbacks.onQueueBuffer(sample, buffer);
        if (src.scopeBuffer)
            AddScopeData(index, decoded);
    }
    return true;
}

}  // namespace

bool SetMusicStreamFade(int32_t duration, int endVolume)
{
    if (duration < 0)
        duration = 0;
    if (!g_musicFadeMutex)
        return false;  // no driver started
    MutexGuard lock(g_musicFadeMutex);
    g_musicFade.startTime = TimeCount_now();
    g_musicFade.startVolume = GetMusicVolume();
    g_musicFade.duration = duration;
    g_musicFade.volumeChange = endVolume - g_musicFade.startVolume;
    return duration > 0;
}

bool StreamDecoder_runPass(void)
{
    ProcessFade();
    bool active = ProcessSource(MUSIC_SOURCE);
    active = ProcessSource(SPEECH_SOURCE) || active;
    return active;
}

int StreamDecoderTaskFunc(Task* task)
{
    while (!Task_readState(task, TASK_EXIT)) {
        if (StreamDecoder_runPass())
            Thread_yield();
        else
            Thread_pause(ONE_SECOND / 10);
    }
    FinishTask(task);
    return 0;
}
