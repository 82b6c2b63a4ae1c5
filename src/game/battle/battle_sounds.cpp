#include "game/battle/battle_sounds.h"

#include "core/text/string_table.h"
#include "media/sound/sound_resources.h"

SoundBank* BattleSounds = nullptr;
void (*g_battleSoundObserver)(SoundBank* bank, int index, Element* element) = nullptr;

void LoadBattleSounds(void)
{
    if (!BattleSounds)
        BattleSounds = AcquireSoundBank("sounds.battle");
}

void QueueBattleSound(SoundBank* bank, int index, Element* element)
{
    if (g_battleSoundObserver)
        g_battleSoundObserver(bank, index, element);
    if (!bank || bank->count == 0)
        return;
    StringEntry* entry = StrEntry_atIndex(StringTable_firstEntry(bank), index);
    if (entry)
        QueueSoundEffect(entry, element);
}

void BlockBattleSounds(void) { QueueSoundEffect(SOUND_QUEUE_BLOCK, nullptr); }
