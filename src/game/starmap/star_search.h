// Searching stars by name on the star map: while the player types, the
// cursor jumps to the first star whose name matches (letters compared
// without regard to case, also outside ASCII); "next" steps to the next
// match; "x:y" moves the cursor to a coordinate pair.
#pragma once

#include <cstddef>

struct MenuLoopState;
struct TextEntryState;

constexpr int SEARCH_TEXT_SIZE = 256;

struct StarNameSearch {
    MenuLoopState* owner;
    char text[SEARCH_TEXT_SIZE];
    char previousText[SEARCH_TEXT_SIZE];
    int firstMatch;
    int currentMatch;
    int lastMatch;
    int clusterOnly;
    int prefixOnly;
    char work[SEARCH_TEXT_SIZE];
    const char* prefixStart;
    const char* clusterStart;
    int prefixChars;
    int clusterChars;
    int clusterOffset;
    int sorted[502];
};

// Fills `sorted` with the star indexes 0..501 in name order.
void SortStarsByName(StarNameSearch* s);
int CompareStarsByName(const int* a, const int* b);
int SearchStars(StarNameSearch* s, int restart);
int FindStarNameMatch(StarNameSearch* s, int from, int wholeCluster);
bool IsCoordinateText(const char* text);
// Reads "x:y" (tenths of a unit) into universe units; false when it is not
// a coordinate pair or lies outside 0..9999.
bool ReadCoordinateText(const char* text, int* x, int* y);
int StarSearchChanged(TextEntryState* entry);
int StarSearchFrame(TextEntryState* entry);
void ShowSearchMatch(TextEntryState* entry);
// The whole search from the "search" key to the end of the text entry.
void RunStarSearch(MenuLoopState* owner);
