// The written lines of the CORVATH rebels' phrase table: the friendly rebel
// captains' greetings, news of their war against the Throne, the ships they
// give, the answers to the player's questions and their call to the final
// battle.
#pragma once

// The text of phrase `phrase` (1-based) of "comm.corvath.rebel.dialogue",
// or nullptr when the table has no such phrase.
const char* CorvathRebelLine(int phrase);
