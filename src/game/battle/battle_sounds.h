// The battle's sound effects by bank and entry: the shared battle sounds and
// the species' banks, queued per frame through the game's effect queue.
#pragma once

#include "game/kernel/game_sound.h"
#include "media/sound/music_resume.h"

struct Element;
struct SoundBank;

// "sounds.battle": entry 0 crew pickup, 1 explosion, 2-5 collisions and
// impacts by strength. Loaded by the first battle that needs it.
extern SoundBank* BattleSounds;
void LoadBattleSounds(void);

// Queues entry `index` of the bank (modulo its size) at an element.
void QueueBattleSound(SoundBank* bank, int index, Element* element);
// No more effects this frame.
void BlockBattleSounds(void);

// Sees every queued battle sound (tests); null for none.
extern void (*g_battleSoundObserver)(SoundBank* bank, int index, Element* element);
