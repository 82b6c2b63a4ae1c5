// The written lines of the HOLLEK conversation: the words of each phrase of
// its table, the captain's answers among them, without the speaker's tag.
#pragma once

constexpr int kHollekPhraseCount = 114;

// The words of phrase n (1..kHollekPhraseCount); nullptr outside.
const char* HollekLine(int n);
