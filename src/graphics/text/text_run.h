// Text runs: measuring and drawing UTF-8 text with the current font, glyph
// by glyph with character spacing and class kerning, aligned on a baseline
// point, into the current context's foreground frame. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/frames/geometry.h"

enum : int32_t {
    ALIGN_LEFT = 0,
    ALIGN_CENTER = 1,
    ALIGN_RIGHT = 2,  // any other value aligns right too
};

struct TextRun {
    Point baseline;
    const char* text;  // UTF-8, NUL-terminated
    int32_t align;
    uint16_t count;  // the most characters to take (0xFFFF: all)
};

// Without an advances array at most this many characters are measured.
constexpr size_t TEXT_DEFAULT_ADVANCES = 100;

// The rectangle the run occupies with the current font, and each taken
// character's advance into advances[0 .. capacity - 1] (null: none wanted).
// The run's count is lowered to the characters taken: at most the capacity
// (100 without an array) and at most the text's length. On failure the
// rectangle is (x, y, 0, 0) and the result false.
bool GetTextExtent(TextRun* run, Rect* rect, uint8_t* advances, size_t capacity);
// The rectangle of a copy of the run in the current context; (0, 0, 0, 0)
// without a context, frame or drawing area.
Rect MeasureTextRun(const TextRun* run);
void DrawTextRun(const TextRun* run);
// Draws the taken characters of a measured run whose glyph boxes overlap the
// text rectangle, offset by the origin.
void DrawTextGlyphs(const Rect* textRect, const TextRun* run, Point origin);

// Outline: the run drawn at every offset within a radius of 1 << resolution
// factor in the outline colour, then in the text colour. Shadow: the run
// drawn one step (scaled by the resolution factor) in the direction (0 up,
// clockwise to 7; other values: none) in the shadow colour, then in the text
// colour. Both restore the foreground colour and the run's point.
void DrawOutlinedText(TextRun* run, Color textColour, Color outlineColour);
void DrawTextWithShadow(TextRun* run, int direction, Color textColour, Color shadowColour);

// Drawing preconditions shared by the text calls: a context with a
// foreground frame and a visible area; gives the area's origin.
bool TextDrawArea(Point* origin);
