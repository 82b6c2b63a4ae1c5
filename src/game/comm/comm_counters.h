// Conversation counters and the width a saved game keeps them in: a counter
// that would grow past its width stops at the largest value it can keep, so
// that a saved game never turns a tenth visit into a first one.
#pragma once

#include <cstdint>

// The largest value the named counter keeps in a saved game; 0xFFFFFFFF for
// a property that is not a known counter.
uint32_t SavedCounterLimit(const char* name);
// Sets the counter, at most to its limit.
void SetCounterState(const char* name, uint32_t value);
// Adds one to the counter, at most to its limit; gives the new value.
uint32_t StepCounterState(const char* name);
