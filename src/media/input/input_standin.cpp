/*
 * Binds nothing; the initialiser returns 0, as initKeyConfig does.
 */
#include "media/input/input_standin.h"

void StandinInput_SetInputVectors(void) {}
int StandinInput_InitKeyConfig(void) { return 0; }
void StandinInput_UninitKeyConfig(void) {}
