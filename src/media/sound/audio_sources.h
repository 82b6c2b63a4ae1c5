// The seven audio sources of the sound engine: effect channels 0-4, the
// music source 5 and the speech source 6.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/runtime/timing.h"
#include "media/sound/audio_driver.h"

struct AudioSample;
struct RecursiveMutex;

constexpr int NUM_AUDIO_SOURCES = 7;
constexpr int FIRST_SFX_SOURCE = 0;
constexpr int LAST_SFX_SOURCE = 4;
constexpr int NUM_SFX_CHANNELS = 5;
constexpr int MUSIC_SOURCE = 5;
constexpr int SPEECH_SOURCE = 6;

struct AudioSource {
    AudioSample* sample;
    audio_Object handle;  // the driver source
    std::atomic<uint8_t> streaming;  // read by the game thread without the lock
    // Created by the driver. Recursive: the track player and the video
    // player take it again from the stream callbacks that run under it.
    RecursiveMutex* streamMutex;
    TimeCount startTime;
    TimeCount pauseTime;
    void* owner;
    audio_Object lastQueuedBuffer;
    // The oscilloscope ring.
    uint8_t* scopeBuffer;
    uint32_t scopeSize;
    uint32_t scopeWrite;
    uint32_t scopeRead;
    TimeCount scopeTime;
};

extern AudioSource g_audioSources[NUM_AUDIO_SOURCES];
