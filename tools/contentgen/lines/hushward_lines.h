// The written lines of the KESSIK ruling council's conversation: the words
// of each phrase of its table, the captain's answers among them, without the
// speaker's tag.
#pragma once

constexpr int kHushwardPhraseCount = 143;

// The words of phrase n (1..kHushwardPhraseCount); nullptr outside.
const char* HushwardLine(int n);
