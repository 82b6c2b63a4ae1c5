// The written lines of the KESSIK conversation (their captains, and the
// castaway met at Pluto): the words of each phrase of its table, the
// captain's answers among them, without the speaker's tag.
#pragma once

constexpr int kKessikPhraseCount = 135;

// The words of phrase n (1..kKessikPhraseCount); nullptr outside.
const char* KessikLine(int n);
