// The mixer's records and its one global state, shared by the source and
// buffer operations (mixer.cpp) and the signal path (mixer_signal.cpp).
// Nothing outside the mixer includes this.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "media/sound/mixer.h"

struct RecursiveMutex;
struct MixerSource;

// Reads one sample of the source's current buffer as a float in the
// converted range and advances the play position.
using MixerReader = float (*)(MixerSource* source, bool firstChannel);

struct MixerBuffer {
    uint32_t magic;  // "MIXB"
    uint8_t locked;  // data being converted with the buffer mutex released
    uint32_t state;
    uint8_t* data;   // converted samples, owned (null under MIX_FAKE_DATA)
    uint32_t size;   // bytes of converted data
    uint32_t frameSize;
    uint32_t step;
    uint32_t stepFraction;
    MixerReader reader;
    const void* origData;
    uint32_t rate;
    uint32_t origSize;
    uint32_t channels;
    uint32_t bytesPerSample;
    MixerBuffer* next;
    mixer_Object handle;
};

struct MixerSource {
    uint32_t magic;  // "MIXS"
    uint8_t locked;
    uint32_t state;
    uint8_t looping;
    float gain;  // requested gain x 0.75
    float leftGain;
    float rightGain;
    uint32_t queuedCount;
    uint32_t processedCount;
    MixerBuffer* firstQueued;
    MixerBuffer* current;
    MixerBuffer* previous;
    MixerBuffer* lastQueued;
    uint32_t position;
    uint32_t fraction;
    float lastSample;
    mixer_Object handle;
};

constexpr uint32_t MIXER_SOURCE_MAGIC = 0x5358494D;  // "MIXS" in memory order
constexpr uint32_t MIXER_BUFFER_MAGIC = 0x4258494D;  // "MIXB"

// Live objects by handle: slot index + 1 in the low 15 bits, the table's
// kind bit, and the slot's generation in the high 16 bits, so a deleted
// handle is not found again.
template <typename T>
struct MixerHandleTable {
    std::vector<T*> slots;
    std::vector<uint16_t> generations;
    // Set in every handle of the table (in the low half), so that a
    // source's handle never names a buffer and the other way round.
    uint32_t kindBit;
};

struct MixerState {
    MixerSource* active[MIX_MAX_ACTIVE];
    RecursiveMutex* activeMutex;
    RecursiveMutex* bufferMutex;
    RecursiveMutex* sourceMutex;
    uint32_t flags;
    MixerReader upsampler;
    MixerReader downsampler;
    MixerReader sameRate;
    std::atomic<uint32_t> lastError;
    uint32_t channels;
    uint32_t frequency;
    uint32_t frameSize;
    uint32_t bytesPerSample;
    uint32_t format;
    bool initialized;
    // The silent driver's clock (mixer_fake_clock.cpp), under the source
    // mutex: whether it runs, the time mixed up to, and the part of an
    // output frame (in ticks x frequency) carried to the next run.
    bool fakeClock;
    uint32_t fakeTime;
    uint64_t fakeCarry;
    std::atomic<bool> eachBufferWanted;
    MixerHandleTable<MixerSource> sources{{}, {}, 0};       // under the source mutex
    MixerHandleTable<MixerBuffer> buffers{{}, {}, 0x8000};  // under the buffer mutex
};

extern MixerState g_mixer;

void mixer_SetError(uint32_t error);
// Looks a handle up (the caller holds the table's mutex); null when it names
// no live object.
MixerSource* mixer_FindSource(mixer_Object handle);
MixerBuffer* mixer_FindBuffer(mixer_Object handle);
void mixer_SourceDeactivate(MixerSource* source);
