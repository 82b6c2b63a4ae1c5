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

// Greetings by a visit counter: the captain speaks the phrase of the
// counter's value and the visit is counted.
// `first` at 0 (the counter becomes 1), `later` at 1 (it stays 1); from 2
// on nothing is said and the counter goes on.
void GreetFirstAndLater(const char* name, int first, int later);
// The phrases of the values 0 to 3, the counter staying at 3; from 4 on
// nothing is said and the counter goes on.
void GreetFourVisits(const char* name, int p0, int p1, int p2, int p3);
// The phrases of the values 0 to 3; a value above 3 speaks p3 and the
// counter stops at 3.
void GreetFourVisitsCapped(const char* name, int p0, int p1, int p2, int p3);
