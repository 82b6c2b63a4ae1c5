// Text in two fonts: a switch character toggles between the current font
// and an alternate font inside one run; the state (0 current, 1 alternate)
// carries from one call to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/frames/geometry.h"

struct Font;
struct TextRun;

// The state DrawOutlinedAltFontText carries between calls; starts at 0.
extern uint8_t AltFontActive;

// GetTextExtent with the two fonts, starting in the given state.
bool GetAltFontTextExtent(TextRun* run, Rect* rect, uint8_t* advances, size_t capacity, uint8_t state,
                          uint32_t switchChar, const Font* altFont);
// Measures and draws a copy of the run; the state after its last character,
// or 0 when nothing could be drawn.
uint8_t DrawAltFontText(const TextRun* run, uint8_t state, const Font* altFont, uint32_t switchChar);
uint8_t DrawAltFontTextGlyphs(const Rect* textRect, const TextRun* run, Point origin, uint8_t state,
                              const Font* altFont, uint32_t switchChar);
// Outline and text passes as DrawOutlinedText; every pass starts from
// AltFontActive and the final text pass stores its end state there.
void DrawOutlinedAltFontText(TextRun* run, Color textColour, Color outlineColour, const Font* altFont,
                             uint32_t switchChar);
