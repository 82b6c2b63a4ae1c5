// The nosound driver.
#include "media/sound/nosound_driver.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/tasks.h"
#include "media/sound/audio_stream.h"
#include "media/sound/mixer.h"
#include "media/sound/mixer_driver_table.h"
#include "media/sound/mixsdl_driver.h"
#include "media/sound/sound_decoder.h"

Task* g_noSoundTask;

namespace {
constexpr int kPassBytes = 2048;  // mono 8-bit samples at 22050 Hz, ~93 ms
constexpr TimeCount kPassTicks = 78;
}  // namespace

int noSound_GetError(void) { return MixerErrorIndex("noSound_GetError"); }

void noSound_GetSourcei(audio_Object source, int32_t property, int32_t* value)
{
    mixSDL_GetSourcei(source, property, value);
    if (static_cast<uint32_t>(property) == MIX_SOURCE_STATE && value && *value == audio_DRIVER_FAILURE)
        LogMessage(log_Debug, "noSound_GetSourcei(): unknown value %lx", static_cast<unsigned long>(*value));
}

int noSound_Init(AudioDriverOps* driverOps, int qualityFlags)
{
    LogMessage(log_Info, "Using nosound audio driver.");
    LogMessage(log_Info, "Initializing mixer.");
    if (!mixer_Init(22050, MIX_FORMAT_MONO8, MIX_QUALITY_NONE, MIX_FAKE_DATA)) {
        LogMessage(log_Error, "Mixer initialization failed: %x", mixer_GetError());
        return -1;
    }
    LogMessage(log_Info, "Mixer initialized.");
    LogMessage(log_Info, "Initializing sound decoders.");
    const SoundDecoderFormats formats = MixerDecoderFormats();
    if (SoundDecoder_Init(qualityFlags, &formats) != 0) {
        LogMessage(log_Error, "Sound decoders initialization failed.");
        mixer_Uninit();
        return -1;
    }
    LogMessage(log_Info, "Sound decoders initialized.");
    FillMixerDriverTable(driverOps, audio_DRIVER_NOSOUND, noSound_Uninit, noSound_GetError, noSound_GetSourcei);
    InitDriverSources("Nosound stream mutex");
    if (InitStreamDecoder() != 0) {
        LogMessage(log_Error, "Stream decoder initialization failed.");
        UninitDriverSources();
        SoundDecoder_Uninit();
        mixer_Uninit();
        return -1;
    }
    g_noSoundTask = StartTask(noSound_PlaybackTaskFunc, 1024, "nosound audio playback");
    return 0;
}

TimeCount noSound_PlaybackPass(uint8_t* buffer)
{
    const TimeCount t0 = TimeCount_now();
    mixer_MixFake(nullptr, buffer, kPassBytes);
    const int32_t delay = static_cast<int32_t>(t0 + kPassTicks - TimeCount_now());
    return delay > 0 ? static_cast<TimeCount>(delay) : 0;
}

int noSound_PlaybackTaskFunc(Task* task)
{
    auto* buffer = static_cast<uint8_t*>(HMalloc(kPassBytes));
    while (!Task_readState(task, TASK_EXIT)) {
        const TimeCount delay = noSound_PlaybackPass(buffer);
        if (delay > 0)
            Thread_pause(delay);
    }
    HFree(buffer);
    FinishTask(task);
    return 0;
}

void noSound_Uninit(void)
{
    UninitStreamDecoder();
    UninitDriverSources();
    if (g_noSoundTask) {
        StopTask(g_noSoundTask);
        g_noSoundTask = nullptr;
    }
    mixer_Uninit();
    SoundDecoder_Uninit();
}
