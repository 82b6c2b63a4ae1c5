/*
 * Turns a bank and entry number into a queued sound, first showing the request to an optional
 * observer, even if nothing gets queued.
 */
#include "game/battle/battle_sounds.h"

#include "core/text/string_table.h"
#include "game/state/game_sound.h"
#include "media/sound/sound_resources.h"

SoundBank* BattleSounds = nullptr;

namespace {
BattleSoundObserver g_observer = nullptr;
}

void SetBattleSoundObserver(BattleSoundObserver observer) { g_observer = observer; }

void QueueBattleSound(SoundBank* bank, int index, Element* element)
{
    if (g_observer)
        g_observer(bank, index, element);
    if (!bank) {
        if (index < 0)
            QueueSoundEffect(SOUND_QUEUE_BLOCK, nullptr);
        return;
    }
    StringEntry* first = StringTable_firstEntry(bank);
    // A negative index with a real bank queues nothing; it blocks only with a null bank.
    StringEntry* sound = first && index >= 0 ? StrEntry_atIndex(first, index) : nullptr;
    if (sound)
        QueueSoundEffect(sound, element);
}
