// Stand-in for the game's sound-effect queue and game-music calls that
// battles use, until the game sound part plays them: the queue records what
// was asked (tests read it) and no game music starts.
#pragma once

#include <cstdint>
#include <vector>

#include "media/sound/music_speech.h"

struct Element;
struct SoundBank;

// The shared battle sound bank ("sounds.battle").
extern SoundBank* BattleSounds;

// Queues entry `index` of `bank` at an element; (null, -1) clears the queue
// and blocks it for the rest of the frame.
void QueueSoundEffect(SoundBank* bank, int index, Element* element);
void FlushSoundQueue(void);
void PlayGameMusic(MusicHandle* music, int loop, int priority);
void FadeInGameMusic(MusicHandle* music, int ticks);
void StopGameMusic(void);

struct QueuedSound {
    SoundBank* bank;
    int index;
    const Element* element;
};
// Test view: the sounds queued since the last clear.
extern std::vector<QueuedSound> g_standinQueuedSounds;
