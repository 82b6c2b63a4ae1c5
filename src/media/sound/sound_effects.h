// Sound effects on the five effect channels (sources 0-4), and the volume
// and position of every source.
#pragma once

#include <cstdint>

struct StringEntry;
struct AudioSample;

// Where an effect sounds: with positional set, x and y in screen pixels
// relative to the listener.
struct SfxPosition {
    bool positional;
    int32_t x;
    int32_t y;
};

// The priority argument of the calls below is accepted for the game's
// callers and not used: every channel plays what it was last given.
void PlaySoundOnChannel(uint16_t channel, StringEntry* soundEntry, SfxPosition position, void* owner,
                        uint8_t priority);
void StopSoundChannel(int channel);
void StopAllEffectChannels(void);
// Forgets the owner, unqueues the played buffers and rewinds the source.
void DrainSoundChannel(int channel);
bool IsSoundChannelBusy(int channel);
void* GetChannelOwner(int channel);
void SetChannelOwner(int channel, void* owner);
AudioSample** GetSoundBankSample(StringEntry* soundEntry);
void StopChannel(uint16_t channel);
void SetSoundChannelPosition(int channel, SfxPosition position);
// gain = volume / 255 x the effects volume scale.
void SetSoundChannelVolume(int channel, int volume, uint8_t priority);
void SetEffectsVolume(float scale);
// A source whose sample streams counts while it streams, any other while
// its driver state is playing.
bool IsAnySoundPlaying(void);
// Waits (polling every 42 ticks, giving up on a quit request) until the
// channel is idle, or with -1 until nothing plays.
void WaitSoundChannelIdle(int channel);

// The distance to which a positional effect nearer the listener is pushed.
constexpr float MIN_SFX_DISTANCE = 0.5f;
