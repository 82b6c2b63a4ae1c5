// The quit confirmation: the screen dims, a box asks whether to quit, and
// yes sets the abort flag of the activity word.
#pragma once

// 1 when the player quits (or an abort arrived), 0 when cancelled.
int RunQuitConfirmDialog(void);
void DrawQuitDialog(int choice, bool pressed);
