// The line editor every screen that asks for a name runs: typed characters
// from the keyboard's text input, the editing keys, and a character grid for
// a player with only a game controller (up and down step the character under
// the cursor through an alphabet, page up and down switch between a lower
// and an upper register). A blinking box marks the cursor.
#pragma once

#include <cstdint>

#include "core/text/utf8.h"
#include "game/ui/input_loop.h"
#include "graphics/frames/geometry.h"

struct GraphicsContext;

// One UTF-8 character: its length, up to 6 bytes and a terminator.
struct CharSlot {
    uint8_t length;
    char bytes[7];
};

struct TextEntryState {
    MenuInputFunc inputFunc;
    int initialised;
    int success;
    char* backup;
    CharSlot* alphabet;
    int alphabetCount;
    CharSlot* lowerRegister;
    CharSlot* upperRegister;
    int registerCount;
    int joystickActive;
    int upperMode;
    char* cursor;
    char* text;
    int charCount;
    int bufferSize;
    int (*changeCallback)(TextEntryState* state);
    int (*frameCallback)(TextEntryState* state);
    // Of this editor: the character the grid produced last, and the cursor
    // as a character index.
    CharSlot lastGridChar;
    int cursorIndex;
};

// Typed spaces become tabs while set (the star search wants that).
extern int SpaceAsTab;

int DoTextEntry(TextEntryState* state);
void SetCursorFlashPaused(bool paused);
void SetCursorFlashRect(const Rect* rect, GraphicsContext* context);
void ClearCursorFlashRect(void);

// The characters of the text, each in a slot (HFree the table); null for an
// empty text.
CharSlot* SplitIntoCharacters(const char* text, int* count);
CharSlot ToUpperRegister(const CharSlot& in, const TextEntryState* state);
CharSlot ToLowerRegister(const CharSlot& in, const TextEntryState* state);
