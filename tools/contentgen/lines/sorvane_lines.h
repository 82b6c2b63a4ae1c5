// The written lines of the SORVANE traders' phrase table: their small talk,
// moods and colours, the trading counter, the rescue of a stranded ship,
// the pieces of news, species lore and history they sell, and the spliced
// words (numbers, the parts of a rescue deal) they speak between others.
#pragma once

// The text of phrase `phrase` (1-based) of "comm.sorvane.dialogue", or
// nullptr when the table has no such phrase.
const char* SorvaneLine(int phrase);
