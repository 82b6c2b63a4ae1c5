// The written lines of the QUENDEL conversation: the words of each phrase of
// its table, the captain's answers among them, without the speaker's tag.
#pragma once

constexpr int kQuendelPhraseCount = 97;

// The words of phrase n (1..kQuendelPhraseCount); nullptr outside.
const char* QuendelLine(int n);
