// The nosound driver.
#include "media/sound/nosound_driver.h"

#include <SDL.h>

#include <atomic>

#include "core/runtime/log.h"
#include "core/runtime/tasks.h"
#include "media/sound/audio_stream.h"
#include "media/sound/mixer.h"
#include "media/sound/mixer_driver_table.h"
#include "media/sound/mixsdl_driver.h"
#include "media/sound/sound_decoder.h"

// Runs the mixer without a device, on a clock of its own that a task moves forward. Each pass
// advances the mixer to the present tick and learns how long until something is due; the task then
// sleeps on a semaphore for that long, or until the mixer's play hook posts it. The semaphore,
// clock and hook must exist before the task starts and go only after it has stopped.
Task* g_noSoundTask;

namespace {

// Posted when a source starts playing or each buffer becomes wanted (the
// wait is worked out anew) and when the task is to stop.
SDL_sem* g_noSoundWake;
std::atomic<uint32_t> g_noSoundPasses{0};

void PostWake(void)
{
    // Without a semaphore the wake is dropped; the task then pauses for a fixed time instead of
    // waiting on it.
    if (SDL_sem* sem = g_noSoundWake)
        SDL_SemPost(sem);
}

}  // namespace

int noSound_GetError(void) { return MixerErrorIndex("noSound_GetError"); }

void noSound_GetSourcei(audio_Object source, int32_t property, int32_t* value)
{
    // Shares the state translation of the SDL driver, as both run on the same mixer.
    mixSDL_GetSourcei(source, property, value);
    if (static_cast<uint32_t>(property) == MIX_SOURCE_STATE && value && *value == audio_DRIVER_FAILURE)
        LogMessage(log_Debug, "noSound_GetSourcei(): unknown value %lx", static_cast<unsigned long>(*value));
}

int noSound_Init(AudioDriverOps* driverOps, int qualityFlags)
{
    LogMessage(log_Info, "Using nosound audio driver.");
    LogMessage(log_Info, "Initializing mixer.");
    // Low-rate mono without interpolation keeps the work small, as nothing is heard.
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
        // Undoes the earlier steps in reverse. The wake-ups and the task do not exist yet here.
        UninitDriverSources();
        SoundDecoder_Uninit();
        mixer_Uninit();
        return -1;
    }
    // Comes before the task, whose first pass already uses the mixer's clock and whose wait needs
    // the semaphore.
    noSound_openWakeups();
    g_noSoundTask = StartTask(noSound_PlaybackTaskFunc, 1024, "nosound audio playback");
    return 0;
}

void noSound_openWakeups(void)
{
    // An existing semaphore is kept, so a second call does not leak one.
    if (!g_noSoundWake)
        g_noSoundWake = SDL_CreateSemaphore(0);
    mixer_FakeClockEnable(true);
    mixer_SetPlayHook(PostWake);
}

void noSound_closeWakeups(void)
{
    // The hook goes first, so that the mixer no longer calls PostWake when the semaphore is
    // destroyed.
    mixer_SetPlayHook(nullptr);
    mixer_FakeClockEnable(false);
    if (g_noSoundWake) {
        SDL_DestroySemaphore(g_noSoundWake);
        g_noSoundWake = nullptr;
    }
}

int32_t noSound_PlaybackPass(TimeCount now)
{
    // Relaxed order is enough, as the count guards no other data.
    g_noSoundPasses.fetch_add(1, std::memory_order_relaxed);
    mixer_FakeRunTo(now);
    return mixer_FakeTicksUntilDue();
}

uint32_t noSound_passCount(void) { return g_noSoundPasses.load(std::memory_order_relaxed); }

// A wake posted before the wait begins is not lost: the semaphore holds it and the wait returns at
// once.
void noSound_Wait(int32_t ticks)
{
    SDL_sem* sem = g_noSoundWake;
    if (!sem) {
        // The pause cannot be cut short by a wake, so an endless wait becomes one second and the
        // exit state is still looked at regularly.
        Thread_pause(ticks < 0 ? ONE_SECOND : static_cast<TimeCount>(ticks));
        return;
    }
    if (ticks < 0)
        SDL_SemWait(sem);
    else
        SDL_SemWaitTimeout(sem, (static_cast<uint32_t>(ticks) * 1000 + ONE_SECOND - 1) / ONE_SECOND);
    // One pass serves every wake posted so far.
    while (SDL_SemTryWait(sem) == 0) {
    }
}

int noSound_PlaybackTaskFunc(Task* task)
{
    // The state is read after each wait and before the next pass, so a wake that was drained is
    // still followed by a look at it.
    while (!Task_readState(task, TASK_EXIT))
        noSound_Wait(noSound_PlaybackPass(TimeCount_now()));
    FinishTask(task);
    return 0;
}

void noSound_Uninit(void)
{
    UninitStreamDecoder();
    UninitDriverSources();
    if (g_noSoundTask) {
        // The task may wait for a source to play: it is told to stop, then
        // woken to see that.
        Task_setState(g_noSoundTask, TASK_EXIT);
        PostWake();
        // The task has to be stopped before the semaphore it waits on is destroyed below.
        StopTask(g_noSoundTask);
        g_noSoundTask = nullptr;
    }
    noSound_closeWakeups();
    mixer_Uninit();
    SoundDecoder_Uninit();
}
