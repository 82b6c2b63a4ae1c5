// The music's fades timed as with a sound driver started (its fade mutex
// made), for tests of the game's screens without one; with no stream, a
// fade's end is read as its target (StreamDecoder_fadeEndVolume) without the
// decoder task. The music volume comes back as it was.
#pragma once

#include <cstdint>

#include "core/runtime/sync.h"
#include "media/sound/music_speech.h"
#include "media/sound/stream_decoder_task.h"

namespace fakes {

class ScopedMusicFades {
public:
    ScopedMusicFades() : made_(g_musicFadeMutex == nullptr), volume_(GetMusicVolume())
    {
        if (made_)
            g_musicFadeMutex = Mutex_create("Stream fade mutex", 2);
    }
    ~ScopedMusicFades()
    {
        ApplyMusicVolume(volume_);
        if (made_) {
            Mutex_destroy(g_musicFadeMutex);
            g_musicFadeMutex = nullptr;
        }
    }
    ScopedMusicFades(const ScopedMusicFades&) = delete;
    ScopedMusicFades& operator=(const ScopedMusicFades&) = delete;

private:
    bool made_;
    uint8_t volume_;
};

}  // namespace fakes
