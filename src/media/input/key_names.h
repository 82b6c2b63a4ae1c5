// The names of the bindable keys: 119 rows of name and SDL key code. The row
// number is also the frame of the key's glyph in the key atlas; the last row,
// "Unknown" with code 0, ends the table.
#pragma once

#include <SDL.h>

constexpr int kKeyNameCount = 119;

struct KeyNameRow {
    const char* name;
    SDL_Keycode code;
};

extern const KeyNameRow KeyNameTable[kKeyNameCount];

// The code of a name, compared without case; 0 for "Unknown" or an unknown
// name.
SDL_Keycode KeyNameToCode(const char* name);
// The name of the first row with that code; "Unknown" when none.
const char* KeyCodeToName(SDL_Keycode code);
// The number of the first row with that code; 118 (the "Unknown" row) when
// none.
int KeyCodeToIndex(SDL_Keycode code);
