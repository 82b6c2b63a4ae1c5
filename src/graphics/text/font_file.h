// Font files: a directory (or a zip archive standing in for one) of glyph
// images named by their character code in hexadecimal ("41.png"), with an
// optional kerning file "kerndat.fnt".
#pragma once

#include <cstdint>

struct Font;
struct qio_Stream;

// The loader of the "FONTRES" resource type and of ReadFontFile. The path
// is the current resource path; the stream is the directory marker for a
// directory, else the open archive file (not read: it is mounted over its
// own path while loading). The new font, or null.
Font* LoadFontDirectory(qio_Stream* stream, uint32_t length);

// Reads a kerning file into the font: the name, leading, spacing, kerning
// amount and baseline from the first line, then the character classes.
// Gives whether the first line was read (the font's hasKernFile).
bool ReadKerningFile(qio_Stream* stream, Font* font);
