// Driver selection, start and stop, and the audio_ wrappers that translate
// the enum indexes through the driver's table.
#include "media/sound/audio_driver.h"

#include <cstdlib>

#include "core/runtime/log.h"
#include "media/sound/mixsdl_driver.h"
#include "media/sound/nosound_driver.h"
#include "media/sound/sound_engine.h"

// Holds the table of the one active driver and sends sound calls through it. StartAudioDriver has
// a driver's init function fill g_audioDriver, then applies the volumes and sets the started flag,
// which StopAudioDriver checks before it runs Uninit. The forwarding audio_ wrappers do not check
// the table's pointers, so they need a successful start first. Property and format indexes are
// looked up in enumValues on the way; handles, counts and values pass unchanged.
AudioDriverOps g_audioDriver;
uint8_t g_audioDriverStarted;

// Reduces the request to one init call with at most one fallback: 2 becomes 0, 0 tries the SDL
// mixer and then the silent driver, and a number other than 0 or 2 goes directly to the silent
// driver.
int StartAudioDriver(int driver, int qualityFlags)
{
    int rc;
    if (driver == audio_DRIVER_OPENAL) {
        LogMessage(log_Warning, "OpenAL driver not compiled in, so using MixSDL");
        driver = audio_DRIVER_MIXSDL;
    }
    if (driver == audio_DRIVER_MIXSDL) {
        rc = mixSDL_Init(&g_audioDriver, qualityFlags);
        if (rc != 0) {
            // No usable audio device: play on silently rather than end.
            LogMessage(log_Error, "No audio device could be opened; falling back to the nosound audio driver.");
            rc = noSound_Init(&g_audioDriver, qualityFlags);
        }
    } else {
        rc = noSound_Init(&g_audioDriver, qualityFlags);
    }
    // The fallback overwrites the mixer's rc, so nonzero here means that the silent driver itself
    // failed.
    if (rc != 0) {
        LogMessage(log_Fatal,
                   "Sound driver initialization failed.\nThis may happen when a soundcard is not present or not "
                   "available.\nNOTICE: Try running VRN with '--sound=none' option");
        std::exit(1);
    }
    // Volumes follow the init so that a driver call made while applying them finds a filled table.
    SetEffectsVolume(g_effectsVolumeScale);
    ApplySpeechVolume();
    ApplyMusicVolume(GetMusicVolume());
    g_audioDriverStarted = 1;
    return 0;
}

void StopAudioDriver(void)
{
    if (!g_audioDriverStarted)
        return;
    // Cleared before Uninit, so a second call returns at the check above.
    g_audioDriverStarted = 0;
    if (g_audioDriver.Uninit)
        g_audioDriver.Uninit();
}

namespace {
// Does no bounds check: index must lie from 0 to audio_ENUM_SIZE - 1.
int32_t E(int index) { return g_audioDriver.enumValues[index]; }
}  // namespace

int audio_GetError(void) { return g_audioDriver.GetError(); }
void audio_GenSources(uint32_t count, audio_Object* handles) { g_audioDriver.GenSources(count, handles); }
void audio_DeleteSources(uint32_t count, audio_Object* handles) { g_audioDriver.DeleteSources(count, handles); }
bool audio_IsSource(audio_Object handle) { return g_audioDriver.IsSource(handle); }

// Only the property is translated: audio_LOOPING reads enumValues[8], while value reaches the
// driver as given.
void audio_Sourcei(audio_Object source, int propertyIndex, int32_t value)
{
    g_audioDriver.Sourcei(source, E(propertyIndex), value);
}

void audio_Sourcef(audio_Object source, int propertyIndex, float value)
{
    g_audioDriver.Sourcef(source, E(propertyIndex), value);
}

void audio_Sourcefv(audio_Object source, int propertyIndex, const float* value)
{
    g_audioDriver.Sourcefv(source, E(propertyIndex), value);
}

void audio_GetSourcei(audio_Object source, int propertyIndex, int32_t* value)
{
    g_audioDriver.GetSourcei(source, E(propertyIndex), value);
}

void audio_GetSourcef(audio_Object source, int propertyIndex, float* value)
{
    g_audioDriver.GetSourcef(source, E(propertyIndex), value);
}

void audio_SourceRewind(audio_Object source) { g_audioDriver.SourceRewind(source); }
void audio_SourcePlay(audio_Object source) { g_audioDriver.SourcePlay(source); }
void audio_SourcePause(audio_Object source) { g_audioDriver.SourcePause(source); }
void audio_SourceStop(audio_Object source) { g_audioDriver.SourceStop(source); }

void audio_SourceQueueBuffers(audio_Object source, uint32_t count, const audio_Object* buffers)
{
    g_audioDriver.SourceQueueBuffers(source, count, buffers);
}

void audio_SourceUnqueueBuffers(audio_Object source, uint32_t count, audio_Object* buffers)
{
    g_audioDriver.SourceUnqueueBuffers(source, count, buffers);
}

void audio_GenBuffers(uint32_t count, audio_Object* handles) { g_audioDriver.GenBuffers(count, handles); }
void audio_DeleteBuffers(uint32_t count, audio_Object* handles) { g_audioDriver.DeleteBuffers(count, handles); }
bool audio_IsBuffer(audio_Object handle) { return g_audioDriver.IsBuffer(handle); }

void audio_GetBufferi(audio_Object buffer, int propertyIndex, int32_t* value)
{
    g_audioDriver.GetBufferi(buffer, E(propertyIndex), value);
}

void audio_BufferData(audio_Object buffer, int formatIndex, const void* data, uint32_t size, uint32_t frequency)
{
    g_audioDriver.BufferData(buffer, E(formatIndex), data, size, frequency);
}

// Answers from the index alone, without the table, so it works before a driver starts. Channels
// times bytes gives the frame size, as 2 * 2 = 4 bytes for audio_FORMAT_STEREO16.
bool audio_GetFormatInfo(int formatIndex, int* channels, int* bytesPerSample)
{
    switch (formatIndex) {
    case audio_FORMAT_MONO16:
        *channels = 1;
        *bytesPerSample = 2;
        return true;
    case audio_FORMAT_STEREO16:
        *channels = 2;
        *bytesPerSample = 2;
        return true;
    case audio_FORMAT_MONO8:
        *channels = 1;
        *bytesPerSample = 1;
        return true;
    case audio_FORMAT_STEREO8:
        *channels = 2;
        *bytesPerSample = 1;
        return true;
    default:
        return false;
    }
}
