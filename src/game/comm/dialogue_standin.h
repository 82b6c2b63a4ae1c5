// Stand-in for the dialogue screens until they exist: a conversation ends
// at once without a battle.
#pragma once

void ConverseWithEncounter(void);
int StartConversation(int conversationId);
bool IsConversationRunning(void);
