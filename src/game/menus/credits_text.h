// The credits text: each entry of the credits string table is one block, a
// header line "size columns" and the block's lines, whose tab-separated
// pieces stand in up to five columns.
#pragma once

#include <cstdint>

constexpr int CREDITS_COLUMNS = 5;
constexpr int CREDITS_MAX_LINES = 50;
constexpr int CREDITS_MAX_PIECES = 50;
constexpr int CREDITS_TEXT_SIZE = 2048;  // the block's text, with its end

enum CreditsAlign : char { CREDITS_LEFT = 'L', CREDITS_CENTRE = 'C', CREDITS_RIGHT = 'R' };

struct CreditsColumn {
    char align;
    int x;
};

struct CreditsPiece {
    const char* text;  // inside the block's text
    int line;          // counted from 1
    int column;
};

struct CreditsBlockText {
    int size;  // the point size asked for
    char spec[32];
    char text[CREDITS_TEXT_SIZE];
    int lineCount;
    int pieceCount;
    CreditsPiece pieces[CREDITS_MAX_PIECES];
};

// Reads the header and copies the text after it (2047 characters at most).
// False for a header that does not parse or a size of 0 or less.
bool ParseCreditsBlock(const char* entry, CreditsBlockText* block);

// The columns a block's column text sets out: `width` is the credits width, `blank` the
// width of a blank in the block's font, `factor` the resolution factor that
// scales the x values. Items that do not parse, and 'L' without a number,
// leave their column's default (left-aligned at `blank`).
void ParseCreditsColumns(const char* spec, int width, int blank, int factor, CreditsColumn out[CREDITS_COLUMNS]);

// Cuts the block's text into lines and pieces in place: at most 50 lines,
// five pieces a line and 50 pieces in all.
void CutCreditsLines(CreditsBlockText* block);
