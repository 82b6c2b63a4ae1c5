// Fills the hooks through which the game's records, screen pieces and the
// battle engine reach the screens above them. It runs before the program
// starts, wherever the kernel is linked in, and again at each kernel load.
#pragma once

void InstallGameHooks(void);
// The encounter services of a conversation, all of them (the talk included).
void InstallCommEncounterOps(void);
