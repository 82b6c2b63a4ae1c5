// Streamed music and speech.
#include "media/sound/music_speech.h"

#include <atomic>

#include "core/options/option_globals.h"
#include "core/runtime/sync.h"
#include "core/startup/startup_globals.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_stream.h"
#include "media/sound/sound_decoder.h"
#include "media/sound/sound_kernel_hooks.h"
#include "media/sound/stream_decoder_task.h"

// Plays one piece of music and one speech stream on their fixed sources, and keeps the music's
// volume. Each current handle is set after its stream is started and cleared after it is stopped;
// most music calls do nothing unless their handle is the current one or the wildcard. Stream calls
// run under the source's stream mutex, while volume changes go through the fade mutex, so that an
// explicit volume and a running fade do not overwrite each other.
MusicHandle* g_currentMusic;
MusicHandle* g_currentSpeech;

namespace {

std::atomic<int> g_musicVolume{160};  // set by the game and by the fade task

// The music and speech locks are the sources' stream mutexes.
struct SourceLock {
    // The mutex pointer may be null, in which case nothing is locked. It is kept in m so that the
    // destructor unlocks the very mutex that was locked.
    explicit SourceLock(int source) : m(g_audioSources[source].streamMutex)
    {
        if (m)
            RecursiveMutex_lock(m);
    }
    ~SourceLock()
    {
        if (m)
            RecursiveMutex_unlock(m);
    }
    SourceLock(const SourceLock&) = delete;
    SourceLock& operator=(const SourceLock&) = delete;
    RecursiveMutex* m;
};

// The wildcard matches even when no music is current, which is why most callers test
// g_currentMusic as well. A null handle never matches.
bool Matches(MusicHandle* handle) { return handle == MUSIC_ANY || (handle && handle == g_currentMusic); }
bool Aborting(void) { return (Sound_gameActivity() & SOUND_CHECK_ABORT) != 0; }

}  // namespace

// A null, wildcard or empty handle is ignored and leaves the current music as it was. The address
// of the cell is kept, not its content, so the cell must stay valid until the music is halted or
// replaced.
void StartMusicStream(MusicHandle* handle, bool looping, uint8_t /*priority*/)
{
    if (!handle || handle == MUSIC_ANY || !*handle)
        return;
    {
        SourceLock lock(MUSIC_SOURCE);
        PlayStream(*handle, MUSIC_SOURCE, looping, true, true);
    }
    g_currentMusic = handle;
}

// Does not ask for current music first: the wildcard stops the source even if no handle is
// recorded.
void HaltMusicStream(MusicHandle* handle)
{
    if (!Matches(handle))
        return;
    {
        SourceLock lock(MUSIC_SOURCE);
        StopStream(MUSIC_SOURCE);
    }
    g_currentMusic = nullptr;
}

bool IsMusicStreamPlaying(MusicHandle* handle)
{
    if (!g_currentMusic || !Matches(handle))
        return false;
    SourceLock lock(MUSIC_SOURCE);
    return IsSourceStreaming(MUSIC_SOURCE);
}

void SeekMusicStream(MusicHandle* handle, uint32_t milliseconds)
{
    if (!g_currentMusic || !Matches(handle))
        return;
    SourceLock lock(MUSIC_SOURCE);
    SeekStream(MUSIC_SOURCE, milliseconds);
}

void SuspendMusicStream(MusicHandle* handle)
{
    if (!g_currentMusic || !Matches(handle))
        return;
    SourceLock lock(MUSIC_SOURCE);
    PauseStream(MUSIC_SOURCE);
}

void ResumeMusicStream(MusicHandle* handle)
{
    if (!g_currentMusic || !Matches(handle))
        return;
    SourceLock lock(MUSIC_SOURCE);
    ResumeStream(MUSIC_SOURCE);
}

uint32_t GetMusicStreamPosition(void)
{
    if (!g_currentMusic || Aborting())
        return 0;
    SourceLock lock(MUSIC_SOURCE);
    uint32_t position;
    float length;
    if (IsStreamTrackerMusic(MUSIC_SOURCE)) {
        position = GetStreamFrame(MUSIC_SOURCE);
        length = GetStreamModuleLength(MUSIC_SOURCE);
    } else {
        position = GetStreamTime(MUSIC_SOURCE);
        length = GetStreamLength(MUSIC_SOURCE);
    }
    // The length loses its fraction before the comparison. A position equal to it is kept, and one
    // beyond it becomes 0.
    return position > static_cast<uint32_t>(length) ? 0 : position;
}

// Returns the decoder's own string, so it must not be used after the decoder is gone.
const char* GetMusicStreamFile(void)
{
    if (!g_currentMusic || !*g_currentMusic || Aborting())
        return nullptr;
    SoundDecoder* d = (*g_currentMusic)->decoder;
    return d ? d->fileName : nullptr;
}

// 0 means there is no key: no music, no decoder, or an abort in progress. The resume table relies
// on this, as 0 marks its free entries.
uint32_t GetMusicStreamKey(void)
{
    if (!g_currentMusic || !*g_currentMusic || Aborting())
        return 0;
    SoundDecoder* d = (*g_currentMusic)->decoder;
    return d ? d->resumeKey : 0;
}

void ApplyMusicFadeStep(int volume)
{
    // Clamps to 0-255, so 300 is stored as 255 and -2 as 0; -1 is the keep value and stores
    // nothing.
    if (volume != KEEP_MUSIC_VOLUME)
        g_musicVolume = volume < 0 ? 0 : (volume > 255 ? 255 : volume);
    // The volume is stored even if the driver has no Sourcef yet. The gain is the fraction of 255
    // times the scale: 160 gives about 0.63 of the scale.
    if (g_audioDriver.Sourcef)
        audio_Sourcef(g_audioSources[MUSIC_SOURCE].handle, audio_GAIN, g_musicVolume.load() / 255.0f * g_musicVolumeScale);
}

void ApplyMusicVolume(int volume)
{
    // Without the mutex there is nothing to be in step with, so the volume is applied directly.
    if (!g_musicFadeMutex) {
        ApplyMusicFadeStep(volume);
        return;
    }
    // A volume set at once ends the fade still running, in one step with the
    // decoder task's passes: a later step of that fade would otherwise land
    // after this set and undo it. Re-applying the volume leaves the fade be,
    // and is in step with it too (it would put back a stale volume).
    MutexGuard lock(g_musicFadeMutex);
    if (volume != KEEP_MUSIC_VOLUME)
        StreamDecoder_endFadeHeld();
    ApplyMusicFadeStep(volume);
}

uint8_t GetMusicVolume(void) { return static_cast<uint8_t>(g_musicVolume.load()); }

// A negative end volume from the stream decoder task means that no fade runs, so the present
// volume is the answer.
uint8_t GetMusicEndVolume(void)
{
    const int end = StreamDecoder_fadeEndVolume();
    return end >= 0 ? static_cast<uint8_t>(end) : GetMusicVolume();
}

// A quit request or a negative duration turns the fade into one of 0 ticks.
TimeCount StartMusicFade(int endVolume, int16_t duration)
{
    if (QuitRequested || duration < 0)
        duration = 0;
    // If the fade is accepted, the returned tick is one past the duration: 100 ticks from tick
    // 5000 gives 5101. Otherwise the end volume is set at once and the fade counts as over now.
    if (SetMusicStreamFade(duration, endVolume))
        return TimeCount_now() + static_cast<TimeCount>(duration) + 1;
    ApplyMusicVolume(endVolume);
    return TimeCount_now();
}

void ApplySpeechVolume(void)
{
    if (g_audioDriver.Sourcef)
        audio_Sourcef(g_audioSources[SPEECH_SOURCE].handle, audio_GAIN, g_speechVolumeScale);
}

void StartSpeechStream(MusicHandle* handle)
{
    if (!handle || handle == MUSIC_ANY || !*handle)
        return;
    {
        SourceLock lock(SPEECH_SOURCE);
        PlayStream(*handle, SPEECH_SOURCE, false, false, true);
    }
    g_currentSpeech = handle;
}

// Speech has no handle to match, so whatever is current is stopped.
void HaltSpeechStream(void)
{
    if (!g_currentSpeech)
        return;
    {
        SourceLock lock(SPEECH_SOURCE);
        StopStream(SPEECH_SOURCE);
    }
    g_currentSpeech = nullptr;
}

bool StartGameSound(void) { return true; }
void EndGameSound(void) {}
