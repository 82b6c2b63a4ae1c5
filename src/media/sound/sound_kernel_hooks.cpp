// The kernel words the sound library reads, through installed readers.
#include "media/sound/sound_kernel_hooks.h"

namespace {
SoundKernelHooks g_hooks;
}  // namespace

void SoundKernelHooks_install(const SoundKernelHooks& hooks) { g_hooks = hooks; }
uint16_t Sound_gameActivity(void) { return g_hooks.gameActivity ? g_hooks.gameActivity() : 0; }
uint8_t Sound_soundFlags(void) { return g_hooks.soundFlags ? g_hooks.soundFlags() : 0; }
int Sound_speechOn(void) { return g_hooks.speechOn ? g_hooks.speechOn() : 0; }
