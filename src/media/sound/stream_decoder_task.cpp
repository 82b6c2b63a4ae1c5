// The stream decoder task: music fades and the refilling of processed
// stream buffers.
#include "media/sound/stream_decoder_task.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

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
// Music alone is refilled at least this often.
constexpr uint32_t kMusicAheadMaxMs = 500;
// The longest wait for the silent driver's passes to tell of finished
// buffers (they do; this only bounds a wake that was missed).
constexpr uint32_t kBuffersWakeLimitMs = 4000;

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
    ApplyMusicFadeStep(static_cast<int16_t>(volume));
    if (elapsed >= g_musicFade.duration)
        g_musicFade.duration = 0;
}

const char* FileName(SoundDecoder* d) { return d && d->fileName ? d->fileName : "(null)"; }

// What the last pass found: whether speech streams, whether the music's
// buffers carry tags (a video's pictures follow them), and how long the
// music queued so far will play.
struct PassFindings {
    bool speech;
    bool taggedMusic;
    bool musicStopped;  // the music's driver source no longer plays
    uint32_t musicAheadMs;
};

PassFindings g_found;

// Milliseconds the queued buffers of a source play, from the decoder's
// buffer length and format.
uint32_t QueuedMs(const AudioSource& src, const SoundDecoder* decoder)
{
    int channels = 0, bytes = 0;
    int32_t queued = 0;
    audio_GetSourcei(src.handle, audio_BUFFERS_QUEUED, &queued);
    if (queued <= 0 || !decoder->frequency || !audio_GetFormatInfo(int(decoder->format), &channels, &bytes) ||
        channels <= 0 || bytes <= 0)
        return 0;
    const uint64_t perSecond = uint64_t(decoder->frequency) * uint64_t(channels) * uint64_t(bytes);
    return uint32_t(uint64_t(decoder->bufferSize) * uint64_t(queued) * 1000 / perSecond);
}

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

    struct Note {
        AudioSource& src;
        AudioSample* sample;
        int index;
        ~Note()
        {
            if (index == SPEECH_SOURCE) {
                g_found.speech = true;
            } else if (sample->decoder) {
                g_found.musicAheadMs = QueuedMs(src, sample->decoder);
                g_found.taggedMusic = sample->callbacks.onTaggedBuffer != nullptr;
                int32_t state = 0;
                audio_GetSourcei(src.handle, audio_SOURCE_STATE, &state);
                g_found.musicStopped = state != audio_PLAYING;
            }
        }
    } note{src, sample, index};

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
    if (duration > 0)
        StreamDecoder_wake();  // the task may be waiting for a stream
    return duration > 0;
}

void StreamDecoder_endFadeHeld(void) { g_musicFade.duration = 0; }

int StreamDecoder_fadeEndVolume(void)
{
    if (!g_musicFadeMutex)
        return -1;
    MutexGuard lock(g_musicFadeMutex);
    if (g_musicFade.duration == 0)
        return -1;
    return std::clamp(g_musicFade.startVolume + g_musicFade.volumeChange, 0, 255);
}

void StreamDecoder_dropFade(void)
{
    if (!g_musicFadeMutex)
        return;
    MutexGuard lock(g_musicFadeMutex);
    g_musicFade = MusicFade{};
}

namespace {
std::atomic<uint32_t> g_passes{0};
}  // namespace

uint32_t StreamDecoder_passCount(void) { return g_passes.load(std::memory_order_relaxed); }

bool StreamDecoder_runPass(void)
{
    g_passes.fetch_add(1, std::memory_order_relaxed);
    g_found = PassFindings{false, false, false, 0};
    ProcessFade();
    bool active = ProcessSource(MUSIC_SOURCE);
    active = ProcessSource(SPEECH_SOURCE) || active;
    return active;
}

namespace {

// Posted by the mixer when a buffer has finished playing, the moment a
// stream has a buffer to refill, while speech streams (its subtitles and a
// video's pictures follow the buffers played); and when a stream starts.
SDL_sem* g_buffersDone;
std::atomic<bool> g_wakeOnBuffers{false};

void PostBuffersDone(void)
{
    if (!g_wakeOnBuffers.load(std::memory_order_relaxed))
        return;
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

// How long the task may sleep after a pass: the idle pause; with speech,
// until the mixer finishes a buffer; with music alone, until half of what is
// queued has played (whole refills, a few a second); in steps short enough
// for a smooth volume while a fade runs.
uint32_t SleepLimitMs(bool active, bool buffersWake)
{
    uint32_t limit = kIdlePauseMs;
    if (active && !g_found.speech && g_found.musicAheadMs)
        limit = std::clamp(g_found.musicAheadMs / 2, kIdlePauseMs, kMusicAheadMaxMs);
    // (Once the music's source has stopped, its end or an underrun is
    // seen at the next pass, with no pass of the driver's to tell of it.)
    if (active && !g_found.speech && buffersWake && !g_found.musicStopped)
        limit = kBuffersWakeLimitMs;
    if (active && FadeRunning())
        limit = kFadeStepMs;
    return limit;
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

void StreamDecoder_wake(void)
{
    if (SDL_sem* sem = g_buffersDone)
        SDL_SemPost(sem);
}

void StreamDecoder_sleep(bool active)
{
    // Under the silent driver's clock buffers finish only at its passes,
    // which come when half a queue has played: music too then waits for
    // them (a pass that finishes a buffer or stops a source tells).
    const bool buffersWake = g_found.speech || (active && mixer_FakeClockOn());
    const uint32_t limit = SleepLimitMs(active, buffersWake);
    g_wakeOnBuffers.store(buffersWake);
    // The silent driver's clock then stops at each finished buffer rather
    // than at half queues.
    mixer_SetEachBufferWanted(g_found.speech || g_found.taggedMusic);
    if (!g_buffersDone) {
        Thread_pause(MsToTimeCount(limit));
        return;
    }
    // Nothing streams and no fade runs: nothing to do until a stream starts
    // or resumes, a fade is set or the task is stopped, each of which wakes
    // this.
    if (!active && !FadeRunning())
        SDL_SemWait(g_buffersDone);
    else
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
