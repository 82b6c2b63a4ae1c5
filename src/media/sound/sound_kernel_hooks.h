// What the sound library reads of the game kernel (which sits above it):
// the activity word, the sound-switch byte and the speech setting. The
// program entry installs readers of the kernel's words; until then each
// reads 0.
#pragma once

#include <cstdint>

struct SoundKernelHooks {
    uint16_t (*gameActivity)(void);  // GameActivity
    uint8_t (*soundFlags)(void);     // SoundFlags; low three bits: text speed
    int (*speechOn)(void);           // g_speechOn
};

void SoundKernelHooks_install(const SoundKernelHooks& hooks);
uint16_t Sound_gameActivity(void);
uint8_t Sound_soundFlags(void);
int Sound_speechOn(void);

constexpr uint16_t SOUND_CHECK_ABORT = 0x4000;  // abort flag of the activity word
