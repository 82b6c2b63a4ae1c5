// Effects on the five effect channels, volumes and positions.
#include "media/sound/sound_effects.h"

#include <cmath>

#include "core/options/option_globals.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"

// Plays sound-bank samples on the driver sources of the shared g_audioSources table. Starting an
// effect stops and drains its channel, finds the sample behind the bank entry, sets the position
// and then binds the buffer and plays. Stopping has to come before draining, since draining
// unqueues just the buffers the driver reports as processed. Draining also clears the owner, so a
// new owner is set after it.
void StopSoundChannel(int channel)
{
    audio_SourceStop(g_audioSources[channel].handle);
    DrainSoundChannel(channel);
}

void StopAllEffectChannels(void)
{
    for (int i = FIRST_SFX_SOURCE; i <= LAST_SFX_SOURCE; ++i)
        StopSoundChannel(i);
}

void DrainSoundChannel(int channel)
{
    AudioSource& src = g_audioSources[channel];
    src.owner = nullptr;
    int32_t processed = 0;
    audio_GetSourcei(src.handle, audio_BUFFERS_PROCESSED, &processed);
    if (processed > 0) {
        // Up to 64 handles fit on the stack; a longer list comes from the heap and is freed below.
        audio_Object local[64];
        audio_Object* buffers = processed > 64
                                    ? static_cast<audio_Object*>(HMalloc(sizeof(audio_Object) * processed))
                                    : local;
        audio_SourceUnqueueBuffers(src.handle, static_cast<uint32_t>(processed), buffers);
        if (buffers != local)
            HFree(buffers);
    }
    audio_SourceRewind(src.handle);
}

void PlaySoundOnChannel(uint16_t channel, StringEntry* soundEntry, SfxPosition position, void* owner,
                        uint8_t /*priority*/)
{
    if (channel > LAST_SFX_SOURCE)
        return;
    StopSoundChannel(channel);
    // Effect channels that ended by themselves are drained too, which drops their owners and
    // played buffers before the new effect starts.
    for (int i = FIRST_SFX_SOURCE; i <= LAST_SFX_SOURCE; ++i) {
        int32_t state = 0;
        audio_GetSourcei(g_audioSources[i].handle, audio_SOURCE_STATE, &state);
        if (state == audio_STOPPED) {
            DrainSoundChannel(i);
            audio_GetError();
        }
    }
    // The lookup follows the stop, so an entry without a sample still silences the channel.
    AudioSample** cell = GetSoundBankSample(soundEntry);
    if (!cell || !*cell)
        return;
    AudioSource& src = g_audioSources[channel];
    src.sample = *cell;
    src.owner = owner;
    if (g_optPositionalSfx)
        SetSoundChannelPosition(channel, position);
    else
        SetSoundChannelPosition(channel, SfxPosition{false, 0, 0});
    audio_Sourcei(src.handle, audio_BUFFER, static_cast<int32_t>(src.sample->buffers[0]));
    audio_SourcePlay(src.handle);
}

bool IsSoundChannelBusy(int channel)
{
    int32_t state = 0;
    audio_GetSourcei(g_audioSources[channel].handle, audio_SOURCE_STATE, &state);
    return state == audio_PLAYING;
}

void* GetChannelOwner(int channel) { return g_audioSources[channel].owner; }
void SetChannelOwner(int channel, void* owner) { g_audioSources[channel].owner = owner; }

// The entry's text is not text but the bytes of an AudioSample pointer; the result points at that
// cell, so callers test both the cell and what it holds.
AudioSample** GetSoundBankSample(StringEntry* soundEntry)
{
    if (!soundEntry)
        return nullptr;
    return reinterpret_cast<AudioSample**>(const_cast<char*>(StrEntry_text(soundEntry)));
}

void StopChannel(uint16_t channel) { StopSoundChannel(channel); }

void SetSoundChannelPosition(int channel, SfxPosition position)
{
    float pos[3];
    if (position.positional) {
        // 160 pixels make one unit, and screen y becomes z. An effect at (24, 32) lands at (0.15,
        // 0.2), distance 0.25, and is pushed out by 0.5 / 0.25 to (0.3, 0.4).
        pos[0] = position.x / 160.0f;
        pos[1] = 0.0f;
        pos[2] = position.y / 160.0f;
        const float d = std::sqrt(pos[0] * pos[0] + pos[2] * pos[2]);
        if (d == 0.0f) {
            // At the listener the mixer would play 100 times louder: put
            // the sound straight ahead at the least distance instead.
            pos[2] = -MIN_SFX_DISTANCE;
        } else if (d < MIN_SFX_DISTANCE) {
            pos[0] *= MIN_SFX_DISTANCE / d;
            pos[2] *= MIN_SFX_DISTANCE / d;
        }
    } else {
        pos[0] = 0.0f;
        pos[1] = 0.0f;
        pos[2] = -1.0f;
    }
    audio_Sourcefv(g_audioSources[channel].handle, audio_POSITION, pos);
}

void SetSoundChannelVolume(int channel, int volume, uint8_t /*priority*/)
{
    audio_Sourcef(g_audioSources[channel].handle, audio_GAIN, volume / 255.0f * g_effectsVolumeScale);
}

// Writes the scale straight to the gain, replacing what SetSoundChannelVolume set on these
// channels; g_effectsVolumeScale is left alone.
void SetEffectsVolume(float scale)
{
    for (int i = FIRST_SFX_SOURCE; i <= LAST_SFX_SOURCE; ++i)
        audio_Sourcef(g_audioSources[i].handle, audio_GAIN, scale);
}

bool IsAnySoundPlaying(void)
{
    for (int i = 0; i < NUM_AUDIO_SOURCES; ++i) {
        AudioSource& src = g_audioSources[i];
        if (src.sample && src.sample->decoder) {
            if (src.streaming)
                return true;
            continue;
        }
        int32_t state = 0;
        audio_GetSourcei(src.handle, audio_SOURCE_STATE, &state);
        if (state == audio_PLAYING)
            return true;
    }
    return false;
}

void WaitSoundChannelIdle(int channel)
{
    for (;;) {
        // Tested before the sleep, so an idle channel returns at once.
        const bool busy = channel == -1 ? IsAnySoundPlaying() : IsSoundChannelBusy(channel);
        if (!busy || QuitRequested)
            return;
        Thread_sleep(42);
    }
}
