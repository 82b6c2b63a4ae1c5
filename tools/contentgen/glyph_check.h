// The check that the default content's texts can be drawn: every character
// of every string table is one that the fonts drawing the table hold.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct ContentTree;

struct MissingGlyph {
    std::string table;  // the string table's resource key
    std::string text;   // the line holding the character
    uint32_t code;      // the character (0xFFFD for a broken UTF-8 sequence)
    std::string fonts;  // the font keys that lack it
};

// The character codes of each font of the tree (by resource key), read from
// the glyph files' names of its directory or archive.
std::map<std::string, std::set<uint32_t>> FontGlyphCodes(const ContentTree& tree);

// The fonts that draw the string table of resource key `key`, whose file is
// `path` in the package (`conversation` for a phrase table): a conversation's
// by its talk script's font for the speaker and the fonts of every talk, the
// game strings by every font that draws one, each other table by the fonts
// of the screens that draw it; none for a table whose texts are never drawn.
// `known` is false where nothing says which fonts draw the table.
std::vector<std::string> TableFonts(const std::string& key, const std::string& path, bool conversation, bool* known);

// The string tables of the tree that no font is known to draw.
std::vector<std::string> TablesOfNoKnownFont(const ContentTree& tree);

// Every character of the tree's string tables that a font drawing it lacks.
std::vector<MissingGlyph> FindMissingGlyphs(const ContentTree& tree);
