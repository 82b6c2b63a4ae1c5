#include "media/sound/game_audio_standin.h"

#include "core/runtime/memory.h"

struct SoundBank {
    int placeholder;
};

void StartAudioDriver(int, int) {}
void StopAllEffectChannels(void) {}

// The sound-bank format comes with the sound library: until then every bank
// is an empty placeholder.
SoundBank* AcquireSoundBank(const char*) { return static_cast<SoundBank*>(HCalloc(sizeof(SoundBank))); }

void ReleaseSoundBank(SoundBank* bank) { HFree(bank); }
int StartGameSound(void) { return 1; }
void EndGameSound(void) {}
