// Stand-in for the sound driver start, sound banks and effect channels until
// the sound library provides them: every bank is an empty record, and
// nothing plays.
#pragma once

struct SoundBank;

void StartAudioDriver(int driver, int qualityFlags);
void StopAllEffectChannels(void);
SoundBank* AcquireSoundBank(const char* key);
void ReleaseSoundBank(SoundBank* bank);
int StartGameSound(void);
void EndGameSound(void);
