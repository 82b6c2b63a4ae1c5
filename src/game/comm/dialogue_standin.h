// Stand-in for the dialogue screens until they exist: a conversation ends
// at once without a battle.
#pragma once

#include <cstdint>

void ConverseWithEncounter(void);
int StartConversation(int conversationId);
bool IsConversationRunning(void);
void DelayCommAnimations(uint32_t ticks);
