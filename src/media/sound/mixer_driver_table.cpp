// The driver table shared by the SDL and silent mixer drivers.
#include "media/sound/mixer_driver_table.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"
#include "media/sound/audio_sources.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_stream.h"
#include "media/sound/mixer.h"

namespace {

// Binds the audio layer's driver table to the mixer, so callers work through function pointers and
// audio enum indices instead of the mixer's own constants. FillMixerDriverTable points the entries
// straight at mixer functions or at small wrappers that cast property and format codes to
// unsigned, while Uninit, GetError and GetSourcei come from the driver that calls it.
// MixerErrorIndex translates the other way, from mixer error to audio index. InitDriverSources and
// UninitDriverSources are a pair that work on the shared g_audioSources array.
void GetBufferi(audio_Object buffer, int32_t property, int32_t* value)
{
    intptr_t v = 0;
    // The mixer writes a pointer-sized value, so it goes to a local first and is then narrowed to
    // 32 bits. The local starts at 0, so a call that writes nothing yields 0.
    mixer_GetBufferi(buffer, static_cast<uint32_t>(property), &v);
    if (value)
        *value = static_cast<int32_t>(v);
}

void Sourcei(audio_Object s, int32_t p, int32_t v) { mixer_Sourcei(s, static_cast<uint32_t>(p), v); }
void Sourcef(audio_Object s, int32_t p, float v) { mixer_Sourcef(s, static_cast<uint32_t>(p), v); }
void Sourcefv(audio_Object s, int32_t p, const float* v) { mixer_Sourcefv(s, static_cast<uint32_t>(p), v); }
void GetSourcef(audio_Object s, int32_t p, float* v) { mixer_GetSourcef(s, static_cast<uint32_t>(p), v); }
void BufferData(audio_Object b, int32_t f, const void* d, uint32_t size, uint32_t freq)
{
    mixer_BufferData(b, static_cast<uint32_t>(f), d, size, freq);
}

// Matched to the audio enum by position alone, since entry i becomes enumValues[i]: a new enum
// value needs its entry at the same index here. A missing last entry would still compile and read
// as 0.
constexpr int32_t kMixerValues[audio_ENUM_SIZE] = {
    MIX_NO_ERROR,          MIX_INVALID_NAME,      MIX_INVALID_ENUM,     MIX_INVALID_VALUE,
    MIX_INVALID_OPERATION, MIX_OUT_OF_MEMORY,     0xA101,               MIX_POSITION,
    MIX_LOOPING,           MIX_BUFFER,            MIX_GAIN,             MIX_SOURCE_STATE,
    MIX_BUFFERS_QUEUED,    MIX_BUFFERS_PROCESSED, MIX_INITIAL,          MIX_STOPPED,
    MIX_PLAYING,           MIX_PAUSED,            MIX_FREQUENCY,        MIX_BITS,
    MIX_CHANNELS,          MIX_SIZE,              MIX_FORMAT_MONO16,    MIX_FORMAT_STEREO16,
    MIX_FORMAT_MONO8,      MIX_FORMAT_STEREO8,
};

}  // namespace

void FillMixerDriverTable(AudioDriverOps* ops, int driverId, void (*uninit)(void), int (*getError)(void),
                          void (*getSourcei)(audio_Object, int32_t, int32_t*))
{
    ops->Uninit = uninit;
    ops->GetError = getError;
    ops->driverId = driverId;
    for (int i = 0; i < audio_ENUM_SIZE; ++i)
        ops->enumValues[i] = kMixerValues[i];
    ops->GenSources = mixer_GenSources;
    ops->DeleteSources = mixer_DeleteSources;
    ops->IsSource = mixer_IsSource;
    ops->Sourcei = Sourcei;
    ops->Sourcef = Sourcef;
    ops->Sourcefv = Sourcefv;
    ops->GetSourcei = getSourcei;
    ops->GetSourcef = GetSourcef;
    ops->SourceRewind = mixer_SourceRewind;
    ops->SourcePlay = mixer_SourcePlay;
    ops->SourcePause = mixer_SourcePause;
    ops->SourceStop = mixer_SourceStop;
    ops->SourceQueueBuffers = mixer_SourceQueueBuffers;
    ops->SourceUnqueueBuffers = mixer_SourceUnqueueBuffers;
    ops->GenBuffers = mixer_GenBuffers;
    ops->DeleteBuffers = mixer_DeleteBuffers;
    ops->IsBuffer = mixer_IsBuffer;
    ops->GetBufferi = GetBufferi;
    ops->BufferData = BufferData;
}

int MixerErrorIndex(const char* who)
{
    // Read once, so the switch and the log line see the same value.
    const uint32_t e = mixer_GetError();
    switch (e) {
    case MIX_NO_ERROR:
        return audio_NO_ERROR;
    case MIX_INVALID_NAME:
        return audio_INVALID_NAME;
    case MIX_INVALID_ENUM:
        return audio_INVALID_ENUM;
    case MIX_INVALID_VALUE:
        return audio_INVALID_VALUE;
    case MIX_INVALID_OPERATION:
        return audio_INVALID_OPERATION;
    case MIX_OUT_OF_MEMORY:
        return audio_OUT_OF_MEMORY;
    default:
        LogMessage(log_Debug, "%s: unknown value %x", who, e);
        return audio_DRIVER_FAILURE;
    }
}

SoundDecoderFormats MixerDecoderFormats(void)
{
    SoundDecoderFormats f{};
    // The two flags agree on little-endian, so 16-bit samples need no byte swap. The formats below
    // are audio enum values, not MIX_ constants.
    f.hostBigEndian = 0;
    f.wantBigEndian = 0;
    f.mono8 = audio_FORMAT_MONO8;
    f.stereo8 = audio_FORMAT_STEREO8;
    f.mono16 = audio_FORMAT_MONO16;
    f.stereo16 = audio_FORMAT_STEREO16;
    return f;
}

void InitDriverSources(const char* mutexName)
{
    for (AudioSource& s : g_audioSources) {
        audio_GenSources(1, &s.handle);
        s.streamMutex = RecursiveMutex_create(mutexName, 2);
    }
}

void UninitDriverSources(void)
{
    for (int i = 0; i < NUM_AUDIO_SOURCES; ++i) {
        AudioSource& s = g_audioSources[i];
        // The stream is stopped first, while the source's mutex and driver handle still exist.
        if (s.sample && s.sample->decoder)
            StopStream(i);
        HFree(s.scopeBuffer);
        s.scopeBuffer = nullptr;
        s.scopeSize = 0;
        if (s.streamMutex)
            RecursiveMutex_destroy(s.streamMutex);
        s.streamMutex = nullptr;
        audio_DeleteSources(1, &s.handle);
        s.handle = 0;
        // The pointer is only dropped; the sample itself is not freed here.
        s.sample = nullptr;
    }
}
