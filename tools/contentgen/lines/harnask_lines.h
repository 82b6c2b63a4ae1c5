// The written lines of the HARNASK conversation: the words of each phrase of
// its table, the captain's answers among them, without the speaker's tag.
#pragma once

constexpr int kHarnaskPhraseCount = 105;

// The words of phrase n (1..kHarnaskPhraseCount); nullptr outside.
const char* HarnaskLine(int n);
