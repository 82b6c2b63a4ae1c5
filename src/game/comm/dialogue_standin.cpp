#include "game/comm/dialogue_standin.h"

void ConverseWithEncounter(void) {}
int StartConversation(int) { return 0; }
bool IsConversationRunning(void) { return false; }
void DelayCommAnimations(uint32_t) {}
