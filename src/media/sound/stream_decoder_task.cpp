// The stream decoder task: music fades and the refilling of processed
// stream buffers.
#include "media/sound/stream_decoder_task.h"

#include <SDL.h>

#include "core/runtime/log.h"
#include "core/runtime/tasks.h"
#include "core/runtime/timing.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_stream.h"
#include "media/sound/mixer.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_engine.h"
#include "media/sound/stream_scope.h"

Mutex* g_musicFadeMutex;

namespace {

// The sleep between passes: at most the idle pause, in these steps while a
// music fade runs.
constexpr uint32_t kIdlePauseMs = 100;
constexpr uint32_t kFadeStepMs = 20;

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
    if (!sample || !sample->decoder || !src.streaming || sample->decoder->state == SOUNDDECODER_ERROR)
        return false;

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

namespace {

// Posted by the mixer when a buffer has finished playing: the one moment a
// stream has a buffer to refill.
SDL_sem* g_buffersDone;

void PostBuffersDone(void)
{
    if (SDL_sem* sem = g_buffersDone)
        SDL_SemPost(sem);
}

bool FadeRunning(void)
{
    if (!g_musicFadeMutex)
        return false;
    MutexGuard lock(g_musicFadeMutex);
    return g_musicFade.duration != 0;
}

// How long the task may sleep after a pass: until the mixer finishes a
// buffer, at most the idle pause; in steps short enough for a smooth
// volume while a fade runs.
uint32_t SleepLimitMs(bool active)
{
    if (active && FadeRunning())
        return kFadeStepMs;
    return kIdlePauseMs;
}

}  // namespace

void StreamDecoder_openWakeups(void)
{
    if (!g_buffersDone)
        g_buffersDone = SDL_CreateSemaphore(0);
    mixer_SetBufferDoneHook(PostBuffersDone);
}

void StreamDecoder_closeWakeups(void)
{
    mixer_SetBufferDoneHook(nullptr);
    if (g_buffersDone) {
        SDL_DestroySemaphore(g_buffersDone);
        g_buffersDone = nullptr;
    }
}

void StreamDecoder_sleep(bool active)
{
    const uint32_t limit = SleepLimitMs(active);
    if (!g_buffersDone) {
        Thread_pause(MsToTimeCount(limit));
        return;
    }
    SDL_SemWaitTimeout(g_buffersDone, limit);
    // One pass serves every buffer finished so far.
    while (SDL_SemTryWait(g_buffersDone) == 0) {
    }
}

int StreamDecoderTaskFunc(Task* task)
{
    while (!Task_readState(task, TASK_EXIT))
        StreamDecoder_sleep(StreamDecoder_runPass());
    FinishTask(task);
    return 0;
}
