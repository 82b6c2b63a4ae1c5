// A test double that records the battle sounds queued, as the battle code
// names them (bank and entry), through the battle's sound observer.
#pragma once

#include <vector>

#include "game/battle/battle_sounds.h"

struct QueuedSound {
    SoundBank* bank;
    int index;
    const Element* element;
};

inline std::vector<QueuedSound> g_queuedBattleSounds;

inline void RecordBattleSound(SoundBank* bank, int index, Element* element)
{
    g_queuedBattleSounds.push_back(QueuedSound{bank, index, element});
}

// Starts recording afresh.
inline void StartRecordingBattleSounds()
{
    g_queuedBattleSounds.clear();
    SetBattleSoundObserver(RecordBattleSound);
}
