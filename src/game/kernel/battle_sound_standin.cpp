/*
 * Records the battle sounds asked for in a vector and plays nothing; the music calls are empty.
 */
#include "game/kernel/battle_sound_standin.h"

SoundBank* BattleSounds = nullptr;
std::vector<QueuedSound> g_standinQueuedSounds;

namespace {
bool g_blocked = false;
}

void QueueSoundEffect(SoundBank* bank, int index, Element* element)
{
    if (!bank && index < 0) {
        g_blocked = true;
        return;
    }
    // Beyond 4096 entries requests are dropped, which bounds the memory used.
    if (!g_blocked && g_standinQueuedSounds.size() < 4096)
        g_standinQueuedSounds.push_back(QueuedSound{bank, index, element});
}

void FlushSoundQueue(void) { g_blocked = false; }
void PlayGameMusic(MusicHandle*, int, int) {}
void FadeInGameMusic(MusicHandle*, int) {}
void StopGameMusic(void) {}
