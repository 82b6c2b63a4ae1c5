// The red alert before a meeting: the group's ships around the battle
// planet, and the choice to talk, to fight or to open the game menu.
#pragma once

#include <cstdint>

// The chosen item: 0 talk, 1 fight (2 after an abort or a marked load).
uint8_t RunEncounterAlert(void);
// The alert's red lines centred at x cx of the space window (the current
// context), and the title box.
void DrawEncounterAlertText(int cx);
// Offset of the k-th icon (0..59) around the centre at resolution factor f.
void EncounterIconOffset(int k, int f, int16_t* x, int16_t* y);
