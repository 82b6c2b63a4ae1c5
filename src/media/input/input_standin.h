// Stand-ins for the input bindings and key configuration until the input
// library provides them: no cell is registered and nothing is bound.
#pragma once

void StandinInput_SetInputVectors(void);
int StandinInput_InitKeyConfig(void);
void StandinInput_UninitKeyConfig(void);
