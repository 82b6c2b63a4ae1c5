// Stand-in for the dialogue screens until they exist: a meeting in
// hyperspace is the red alert, then the battle or the group's leave, and
// the survivors go back into the group; other conversations end at once.
#pragma once

#include <cstdint>

void ConverseWithEncounter(void);
int StartConversation(int conversationId);
bool IsConversationRunning(void);
void DelayCommAnimations(uint32_t ticks);
