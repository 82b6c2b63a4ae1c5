// The written lines of the WEZZET conversation: the words of each phrase of
// its table, the captain's answers among them, without the speaker's tag.
#pragma once

constexpr int kWezzetPhraseCount = 109;

// The words of phrase n (1..kWezzetPhraseCount); nullptr outside.
const char* WezzetLine(int n);
