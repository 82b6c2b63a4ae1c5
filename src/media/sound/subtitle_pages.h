// Splitting a phrase's subtitle text into pages with their run times, the
// subtitle page timing, and parsing subtitle timestamp lists.
#pragma once

#include <cstdint>

constexpr int MAX_TRACK_PAGES = 50;

// Splits text into at most 50 pages (each allocated with HMalloc) with
// their run times in milliseconds; gives the page count.
int SplitSubtitlePages(const char* text, char* pages[MAX_TRACK_PAGES], int32_t runTimes[MAX_TRACK_PAGES]);
// With wantTime, the ticks a page of `length` characters stays up; without,
// the ticks of its pause.
uint32_t SubtitlePageTime(uint32_t length, bool wantTime);
// The non-zero numbers of a timestamp list (at most maxCount); their count.
int ParseTimestamps(const char* timestamps, uint32_t* out, int maxCount);
