// A recording audio driver: while alive it stands in for the started driver,
// gives every audio source a handle of its own, and records what the sound
// code asks of each source (plays, positions, stops). A source plays until it
// is stopped, or until its state has been asked for a set number of times,
// so that waits for idle channels end. Header only: media and game tests
// include it.
#pragma once

#include <cstring>

#include "core/text/string_table.h"
#include "media/sound/audio_driver.h"
#include "media/sound/audio_sample.h"
#include "media/sound/audio_sources.h"

namespace fakes {

struct RecordedSource {
    bool playing;
    int plays;           // audio_SourcePlay calls
    int stateQueries;    // audio_SOURCE_STATE reads
    int playsFor;        // state reads until it ends by itself; < 0 never
    float position[3];   // the last audio_POSITION set
    int positionWrites;
};

class RecordingAudioDriver {
public:
    RecordingAudioDriver()
    {
        savedDriver_ = g_audioDriver;
        for (int i = 0; i < NUM_AUDIO_SOURCES; ++i) {
            savedHandles_[i] = g_audioSources[i].handle;
            savedOwners_[i] = g_audioSources[i].owner;
            savedSamples_[i] = g_audioSources[i].sample;
            g_audioSources[i].handle = audio_Object(i + 1);
            g_audioSources[i].owner = nullptr;
            g_audioSources[i].sample = nullptr;
        }
        std::memset(Sources(), 0, sizeof(RecordedSource) * NUM_AUDIO_SOURCES);
        for (int i = 0; i < NUM_AUDIO_SOURCES; ++i)
            Sources()[i].playsFor = -1;
        AudioDriverOps ops{};
        ops.Uninit = [] {};
        ops.GetError = [] { return 0; };
        ops.driverId = audio_DRIVER_NOSOUND;
        for (int i = 0; i < audio_ENUM_SIZE; ++i)
            ops.enumValues[i] = i;  // the indexes are the values
        ops.GenSources = [](uint32_t, audio_Object*) {};
        ops.DeleteSources = [](uint32_t, audio_Object*) {};
        ops.IsSource = [](audio_Object h) { return Of(h) != nullptr; };
        ops.Sourcei = [](audio_Object, int32_t, int32_t) {};
        ops.Sourcef = [](audio_Object, int32_t, float) {};
        ops.Sourcefv = [](audio_Object h, int32_t property, const float* v) {
            RecordedSource* s = Of(h);
            if (s && property == audio_POSITION) {
                std::memcpy(s->position, v, sizeof s->position);
                ++s->positionWrites;
            }
        };
        ops.GetSourcei = [](audio_Object h, int32_t property, int32_t* value) {
            RecordedSource* s = Of(h);
            *value = 0;
            if (!s)
                return;
            if (property == audio_SOURCE_STATE) {
                ++s->stateQueries;
                if (s->playing && s->playsFor >= 0 && s->playsFor-- == 0)
                    s->playing = false;
                *value = s->playing ? audio_PLAYING : audio_STOPPED;
            }
        };
        ops.GetSourcef = [](audio_Object, int32_t, float* value) { *value = 0; };
        ops.SourceRewind = [](audio_Object) {};
        ops.SourcePlay = [](audio_Object h) {
            if (RecordedSource* s = Of(h)) {
                s->playing = true;
                ++s->plays;
            }
        };
        ops.SourcePause = [](audio_Object) {};
        ops.SourceStop = [](audio_Object h) {
            if (RecordedSource* s = Of(h))
                s->playing = false;
        };
        ops.SourceQueueBuffers = [](audio_Object, uint32_t, const audio_Object*) {};
        ops.SourceUnqueueBuffers = [](audio_Object, uint32_t, audio_Object*) {};
        ops.GenBuffers = [](uint32_t, audio_Object*) {};
        ops.DeleteBuffers = [](uint32_t, audio_Object*) {};
        ops.IsBuffer = [](audio_Object) { return true; };
        ops.GetBufferi = [](audio_Object, int32_t, int32_t* value) { *value = 0; };
        ops.BufferData = [](audio_Object, int32_t, const void*, uint32_t, uint32_t) {};
        g_audioDriver = ops;
    }
    ~RecordingAudioDriver()
    {
        g_audioDriver = savedDriver_;
        for (int i = 0; i < NUM_AUDIO_SOURCES; ++i) {
            g_audioSources[i].handle = savedHandles_[i];
            g_audioSources[i].owner = savedOwners_[i];
            g_audioSources[i].sample = savedSamples_[i];
        }
    }
    RecordingAudioDriver(const RecordingAudioDriver&) = delete;
    RecordingAudioDriver& operator=(const RecordingAudioDriver&) = delete;

    // What source (channel) `channel` was asked to do.
    RecordedSource& source(int channel) { return Sources()[channel]; }
    // Makes a channel play on its own, ending after `stateReads` reads of
    // its state.
    void playFor(int channel, int stateReads)
    {
        Sources()[channel].playing = true;
        Sources()[channel].playsFor = stateReads;
    }

private:
    static RecordedSource* Sources()
    {
        static RecordedSource sources[NUM_AUDIO_SOURCES];
        return sources;
    }
    static RecordedSource* Of(audio_Object handle)
    {
        return handle >= 1 && handle <= audio_Object(NUM_AUDIO_SOURCES) ? &Sources()[handle - 1] : nullptr;
    }

    AudioDriverOps savedDriver_{};
    audio_Object savedHandles_[NUM_AUDIO_SOURCES] = {};
    void* savedOwners_[NUM_AUDIO_SOURCES] = {};
    AudioSample* savedSamples_[NUM_AUDIO_SOURCES] = {};
};

// A sound-bank entry whose sample is one driver buffer: enough for
// PlaySoundOnChannel.
struct FakeSoundEntry {
    FakeSoundEntry()
    {
        sample.buffers = &buffer;
        sample.bufferCount = 1;
        cell = &sample;
        entry.data = reinterpret_cast<char*>(&cell);
        entry.length = sizeof cell;
    }
    FakeSoundEntry(const FakeSoundEntry&) = delete;
    FakeSoundEntry& operator=(const FakeSoundEntry&) = delete;
    audio_Object buffer = 99;
    AudioSample sample{};
    AudioSample* cell = nullptr;
    StringEntry entry{};
};

}  // namespace fakes
