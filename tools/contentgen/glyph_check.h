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

// Every character of the tree's string tables that a font drawing it lacks:
// the game strings (the star names among them) by each font that draws star
// names, a conversation by its speaker's font and the fonts of the player's
// responses, every other table by all fonts together.
std::vector<MissingGlyph> FindMissingGlyphs(const ContentTree& tree);
