// Typewriter text: a run shown glyph by glyph with a key-click sound and a
// pause, each glyph first in the background colour, then blended over the
// background frame and finally in the text colour. Holding cancel (or the
// game aborting) shows the rest at once.
#pragma once

#include "graphics/frames/geometry.h"

struct TextRun;

// Measures a copy of the run and types it out; needs a context with a
// foreground frame and a visible area. The skip flag is set to 1 once the
// player asks for the rest at once; a caller may set it beforehand.
void DrawTypewriterText(const TextRun* run, Frame* background, int* skip);
// Types out a measured run, offset by the origin. A line break (LF or CR)
// after a glyph moves to the start of the next line, one leading lower.
void TypewriteTextGlyphs(const Rect* textRect, const TextRun* run, Point origin, Frame* background, int* skip);
