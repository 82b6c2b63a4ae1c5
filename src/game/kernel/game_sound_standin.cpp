/*
 * Both calls return at once, leaving their callers without sound.
 */
#include "game/kernel/game_sound_standin.h"

void PlayMenuEffect(int) {}
void StartMainMenuMusic(void) {}
