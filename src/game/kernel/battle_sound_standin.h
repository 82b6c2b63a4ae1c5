// Stand-in for the game's sound-effect queue and music calls that battles
// use, until the game sound part plays them: the queue records what was
// asked (tests read it) and no music plays.
#pragma once

#include <cstdint>
#include <vector>

struct Element;
struct SoundBank;

// The shared battle sound bank ("sounds.battle").
extern SoundBank* BattleSounds;

// Queues entry `index` of `bank` at an element; (null, -1) clears the queue
// and blocks it for the rest of the frame.
void QueueSoundEffect(SoundBank* bank, int index, Element* element);
void FlushSoundQueue(void);
void PlayGameMusic(void* music, int loop, int priority);
void FadeInGameMusic(void* music, int ticks);
void StopGameMusic(void);
void* AcquireMusic(const char* key);
void ReleaseMusic(void* music);
bool IsMusicStreamPlaying(void* music);
void RememberMusicPosition(void);

struct QueuedSound {
    SoundBank* bank;
    int index;
    const Element* element;
};
// Test view: the sounds queued since the last clear.
extern std::vector<QueuedSound> g_standinQueuedSounds;
