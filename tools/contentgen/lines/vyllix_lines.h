// The written lines of the VYLLIX conversation: the words of each phrase of
// its table, the captain's answers among them, without the speaker's tag.
#pragma once

constexpr int kVyllixPhraseCount = 78;

// The words of phrase n (1..kVyllixPhraseCount); nullptr outside.
const char* VyllixLine(int n);
