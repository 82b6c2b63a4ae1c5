// The written lines of the BROGMASH phrase table: the hostile warriors'
// greetings and taunts, the guards of the helix post, the joining talk
// once the player has smashed enough of their ships, and the allies' talk.
#pragma once

// The text of phrase `phrase` (1-based) of "comm.brogmash.dialogue", or
// nullptr when the table has no such phrase.
const char* BrogmashLine(int phrase);
