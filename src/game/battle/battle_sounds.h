// The battle's sounds: the shared battle sound bank and the frame's effect
// queue addressed by bank and entry number, as the battle code names its
// sounds (entry 0 of a ship's bank is its primary weapon's sound).
#pragma once

struct Element;
struct SoundBank;

// "sounds.battle", loaded with the space graphics; null before.
extern SoundBank* BattleSounds;

// Queues entry `index` of the bank, positioned at the element, for this
// frame. A null bank with index -1 blocks the rest of the frame's sounds.
void QueueBattleSound(SoundBank* bank, int index, Element* element);

// Sees every queued battle sound (for tests); null for none.
using BattleSoundObserver = void (*)(SoundBank* bank, int index, Element* element);
void SetBattleSoundObserver(BattleSoundObserver observer);
