#include "media/sound/game_audio_standin.h"

#include "core/resources/resource_index.h"
#include "core/runtime/memory.h"

struct SoundBank {
    int placeholder;
};

void StartAudioDriver(int, int) {}
void StopAllEffectChannels(void) {}

SoundBank* AcquireSoundBank(const char* key)
{
    if (!Res_hasKey(key))
        return nullptr;
    return static_cast<SoundBank*>(HCalloc(sizeof(SoundBank)));
}

void ReleaseSoundBank(SoundBank* bank) { HFree(bank); }
int StartGameSound(void) { return 1; }
void EndGameSound(void) {}
