// Start-up and shut-down of the dialogue engine.
#pragma once

void InitDialogueEngine(void);
void UninitDialogueEngine(void);
