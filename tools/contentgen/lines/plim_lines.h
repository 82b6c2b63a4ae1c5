// The written lines of the PLIM conversation: the words of each phrase of its
// table, the captain's answers among them, without the speaker's tag.
#pragma once

constexpr int kPlimPhraseCount = 114;

// The words of phrase n (1..kPlimPhraseCount); nullptr outside.
const char* PlimLine(int n);
