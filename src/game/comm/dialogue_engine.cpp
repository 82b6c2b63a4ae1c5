#include "game/comm/dialogue_engine.h"

// The dialogue engine keeps no state across conversations.
void InitDialogueEngine(void) {}
void UninitDialogueEngine(void) {}
