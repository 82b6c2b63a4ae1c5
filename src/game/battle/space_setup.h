// Setting up and tearing down the space of a battle or of hyperspace flight.
#pragma once

int InitSpace(void);
void UninitSpace(void);
// Loads the content again after the window type changed: frees the game
// structures (when a game has made them) and the kernel, remounts the
// content and loads the kernel and the master ship list anew.
void ReloadContent(void);
