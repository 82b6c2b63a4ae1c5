// Drawing helpers of the status panel and the boxes around the space
// window: filled rectangles, stamps and text in the current context, each a
// no-op while nothing can be drawn (no context, or a missing frame or font),
// so that game code runs headless before the kernel's pictures exist.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/frames/geometry.h"

struct Font;
struct Frame;
struct GraphicsContext;

// 1 << ResolutionFactor: the unit of every panel coordinate.
int PanelUnit(void);

// Opaque colour from (red, green, blue).
constexpr Color Rgb(uint8_t r, uint8_t g, uint8_t b) { return Color{r, g, b, 0xFF}; }

constexpr Color kPanelGrey = Rgb(0x52, 0x52, 0x52);
constexpr Color kPanelDark = Rgb(0x42, 0x42, 0x42);
constexpr Color kPanelLight = Rgb(0x84, 0x84, 0x84);
constexpr Color kBlack = Rgb(0x00, 0x00, 0x00);

constexpr Rect MakeRect(int x, int y, int w, int h)
{
    return Rect{{int16_t(x), int16_t(y)}, {int16_t(w), int16_t(h)}};
}

// Selects the context (null: keeps the current one) and, on leaving, the
// previous context again.
class ContextScope {
public:
    explicit ContextScope(GraphicsContext* context);
    ~ContextScope();
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    bool ok() const { return ok_; }

private:
    GraphicsContext* previous_;
    bool ok_;
};

// A draw batch for the scope's life.
class BatchScope {
public:
    BatchScope();
    ~BatchScope();
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;
};

void FillRectIn(Color colour, int x, int y, int w, int h);
void FillRectIn(Color colour, const Rect& rect);
// Stamps a frame (null: nothing).
void StampAt(Frame* frame, int x, int y);
// Stamps a frame so that its top-left corner lands at (x, y), whatever its
// hot spot (null: nothing).
void StampTopLeft(Frame* frame, int x, int y);
// Stamps the frame's shape filled with the colour.
void StampFilledAt(Frame* frame, int x, int y, Color colour);
// Text in a font (null font or text: nothing); align is ALIGN_LEFT,
// ALIGN_CENTER or ALIGN_RIGHT.
void TextAt(Font* font, Color colour, int x, int y, int align, const char* text);
// The text's width in the font (0 without a font).
int TextWidth(Font* font, const char* text);
// The line editor's cursor in a text drawn from x: a bar one unit wide
// behind the last character when the cursor stands at the end, else a box
// the width of the character under it (x from the text's start, the width,
// and the character under the cursor, empty at the end).
struct TextCursorSpan {
    int x, width;
    char under[8];
};
TextCursorSpan TextCursorAt(Font* font, const char* text, int cursorIndex);
// Text coloured by a picture (the font-gradient frames): falls back to the
// plain colour without the frame.
void GradientTextAt(Font* font, Frame* gradient, Color fallback, int x, int y, int align, const char* text);

// Copies text into a buffer of `size` bytes (terminated) and turns every
// blank into a tab; the caller's text is never written. Returns out.
char* CopyBlanksToTabs(char* out, size_t size, const char* text);
