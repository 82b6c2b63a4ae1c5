// The kernel the game thread loads: the screen and its contexts, the fonts,
// frames, game strings and menu sounds, the content packs, and the queues
// every battle uses (what it holds is in the state layer's kernel globals).
#pragma once

#include "game/state/kernel_globals.h"

int LoadKernel(void);
// 1 when every item loaded; 0 after logging the first missing content key
// (the items after it stay unloaded).
int InitKernel(void);
// The key LoadKernel or InitKernel could not load, or null.
const char* InitKernelMissingKey(void);
// The file the resource index names for a kernel item's key (its
// definition text), or a note that the key is not defined.
const char* KernelItemFile(const char* key);
int InitContexts(void);
void FreeKernel(void);
void FreeGameGraphics(void);
void UninitKernel(void);
// Loads the content again after the window type changed: frees the game
// structures (when a game has made them) and the kernel, remounts the
// content and loads the kernel and the master ship list anew.
void ReloadContent(void);
