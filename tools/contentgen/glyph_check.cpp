/*
 * Checks that the fonts of a content tree have a glyph for the characters in its string tables.
 * Glyph codes are read from the file names in each font's folder or archive, so no picture is
 * decoded. Each table is matched to its fonts by key or path, its lines are split into characters,
 * and a character that at least one of those fonts lacks is reported. Tables that match no font
 * rule yield no missing glyphs, so they are listed separately and both results are needed for a
 * full answer.
 */
#include "glyph_check.h"

#include <cstdio>
#include <cstring>

#include "content_tree.h"
#include "lines/conversation_fonts.h"

namespace {

// The fonts that draw the game strings: each screen draws its own strings
// in its own font, and a string may be drawn by any of them.
const char* const kGameStringFonts[] = {"font.kelvast",    "font.tiny",        "font.tiny.bold", "font.tiny.condensed",
                                        "font.micro",      "font.micro.thin",  "font.label",     "font.player",
                                        "font.playmenu",   "font.button",      "font.melee.title", "font.slab",
                                        "font.lander",     "font.module"};
// A ship's texts: its names on the status panel, the fleet screen, the star
// map and the encounter tally, its captains, and its shipyard lines.
const char* const kShipTextFonts[] = {"font.kelvast", "font.tiny", "font.tiny.bold", "font.micro.thin", "font.module"};
// What the character grid types goes into the fields of the name entries,
// the setup menu, the star search, the save names, the team name and the
// connect dialog.
const char* const kTypedTextFonts[] = {"font.tiny", "font.tiny.bold", "font.button", "font.player"};
// A credits entry is drawn in the font of its heading's size.
const char* const kCreditsFonts[] = {"credits.font.pt13", "credits.font.pt17", "credits.font.pt45"};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& s, const char* suffix)
{
    // The length test must come first: with a suffix longer than the string, the unsigned
    // subtraction would wrap around.
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Reads a little-endian number of up to four bytes, highest byte first: 50 4B 05 06 gives
// 0x06054b50. Bytes past the end count as 0, so callers may read a header field without checking
// bounds.
uint32_t Little(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | (at + size_t(i) < b.size() ? b[at + size_t(i)] : 0);
    return v;
}

// The member names of a zip archive, from its central directory.
std::vector<std::string> ZipMemberNames(const std::vector<uint8_t>& zip)
{
    std::vector<std::string> names;
    // The end record takes at least 22 bytes; a shorter input would make the subtraction below
    // wrap around.
    if (zip.size() < 22)
        return names;
    size_t end = zip.size() - 22;
    // Searches backwards because a comment of any length may follow the end record. The loop stops
    // at offset 0 without testing it, hence the second signature test below.
    while (end > 0 && Little(zip, end, 4) != 0x06054b50)
        --end;
    if (Little(zip, end, 4) != 0x06054b50)
        return names;
    const uint32_t count = Little(zip, end + 10, 2);
    size_t at = Little(zip, end + 16, 4);
    // The count comes from the file, so the bounds and signature tests also end the walk when the
    // directory is shorter than it claims.
    for (uint32_t i = 0; i < count && at + 46 <= zip.size() && Little(zip, at, 4) == 0x02014b50; ++i) {
        const size_t nameLength = Little(zip, at + 28, 2);
        // The extra field and the entry comment follow the name and must be stepped over to reach
        // the next entry. With a 6-byte name and neither of them, the next entry starts 52 bytes
        // on.
        const size_t skip = Little(zip, at + 30, 2) + Little(zip, at + 32, 2);
        if (at + 46 + nameLength > zip.size())
            break;
        names.emplace_back(zip.begin() + long(at + 46), zip.begin() + long(at + 46 + nameLength));
        at += 46 + nameLength + skip;
    }
    return names;
}

void AddCode(const std::string& fileName, std::set<uint32_t>* codes)
{
    if (fileName.find('.') == std::string::npos || fileName == "kerndat.fnt")
        return;
    unsigned code = 0;
    // The glyph's file name is its character code in hexadecimal: "41.png" adds 0x41, the letter
    // A. A name that doesn't begin with a hexadecimal number adds nothing.
    if (std::sscanf(fileName.c_str(), "%x.", &code) == 1)
        codes->insert(code);
}

// The characters of a UTF-8 text; a broken sequence gives 0xFFFD.
std::vector<uint32_t> Characters(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // A stray continuation byte or a sequence cut off by the end of the text costs one byte
        // only, so decoding resumes at the very next byte.
        if (more < 0 || i + size_t(more) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t c = more == 0 ? lead : lead & (0x3F >> more);
        bool good = true;
        for (int k = 1; k <= more; ++k) {
            const uint8_t b = uint8_t(text[i + size_t(k)]);
            good = good && (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3F);
        }
        out.push_back(good ? c : 0xFFFD);
        i += size_t(more) + 1;
    }
    return out;
}

// The text lines of a string table (the "#(name)" lines start its entries).
std::vector<std::string> TableLines(const std::vector<uint8_t>& bytes)
{
    std::vector<std::string> lines;
    const std::string table(bytes.begin(), bytes.end());
    for (size_t at = 0; at < table.size();) {
        size_t end = table.find('\n', at);
        if (end == std::string::npos)
            end = table.size();
        std::string line = table.substr(at, end - at);
        at = end + 1;
        // A carriage return left on the line would be looked up as a character of the text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("#(", 0) != 0)
            lines.push_back(line);
    }
    return lines;
}

}  // namespace

std::map<std::string, std::set<uint32_t>> FontGlyphCodes(const ContentTree& tree)
{
    std::map<std::string, std::set<uint32_t>> fonts;
    for (const auto& [key, value] : tree.definitions) {
        if (value.rfind("FONTRES:", 0) != 0)
            continue;
        const std::string where = value.substr(8);
        // Creates the entry even if no glyph is found, so such a font lacks every character.
        std::set<uint32_t>& codes = fonts[key];
        const auto archive = tree.package.find(where);
        if (archive != tree.package.end()) {
            for (const std::string& name : ZipMemberNames(archive->second))
                AddCode(name, &codes);
            continue;
        }
        // The closing slash keeps out siblings whose names merely begin with the folder's name.
        // Keys with this prefix are adjacent in the sorted map, so the loop can stop at the first
        // mismatch; files in deeper folders are passed over.
        const std::string dir = where + "/";
        for (auto it = tree.package.lower_bound(dir); it != tree.package.end() && it->first.rfind(dir, 0) == 0; ++it)
            if (it->first.find('/', dir.size()) == std::string::npos)
                AddCode(it->first.substr(dir.size()), &codes);
    }
    return fonts;
}

// An empty result has two meanings, told apart by `known`: true means the table needs no glyph
// check, false that no rule covers it. Conversations are settled first and never reach the key and
// path rules.
std::vector<std::string> TableFonts(const std::string& key, const std::string& path, bool conversation, bool* known)
{
    *known = true;
    std::vector<std::string> fonts;
    auto add = [&fonts](const auto& list) {
        for (const auto& font : list)
            fonts.emplace_back(font);
    };
    if (conversation) {
        const conversationfonts::Conversation* c = conversationfonts::Find(key);
        if (!c) {
            *known = false;
        } else if (!c->speaker.empty()) {
            fonts.emplace_back(c->speaker);
            add(conversationfonts::kEveryTalksFonts);
            if (key == conversationfonts::kComputerFontTalk)
                fonts.emplace_back(conversationfonts::kComputerFont);
        }
    } else if (key == "text.kelvast") {
        add(kGameStringFonts);
    } else if (key == "text.setupmenu") {
        fonts.emplace_back("font.tiny");
    } else if (key == "text.joyalpha") {
        add(kTypedTextFonts);
    } else if (key == "credits.credits") {
        add(kCreditsFonts);
    } else if (key == "nebula.resource") {
        // The names of the nebulae's picture files: never drawn.
    } else if (StartsWith(key, "slides.")) {
        fonts.emplace_back("font.kelvast");  // the font the slide scripts load
    } else if (StartsWith(key, "ship.") && EndsWith(key, ".text")) {
        add(kShipTextFonts);
    } else if (StartsWith(path, "planets/reports/")) {
        fonts.emplace_back("font.lander");  // the discovery reports
    } else {
        *known = false;
    }
    return fonts;
}

namespace {

// Calls `each`(key, path, conversation) for every string table of the tree
// whose file is in the package.
template <typename Each>
void ForEachTable(const ContentTree& tree, Each each)
{
    for (const auto& [key, value] : tree.definitions) {
        const bool conversation = value.rfind("CONVERSATION:", 0) == 0;
        if (!conversation && value.rfind("STRTAB:", 0) != 0)
            continue;
        // Takes the part between the first and second colon: "CONVERSATION:a.txt:b" gives "a.txt".
        // Without a second colon the whole rest is the path.
        std::string path = value.substr(value.find(':') + 1);
        path = path.substr(0, path.find(':'));
        const auto file = tree.package.find(path);
        if (file == tree.package.end())
            continue;
        each(key, path, conversation, file->second);
    }
}

}  // namespace

// A new kind of table shows up here until TableFonts gets a rule for it.
std::vector<std::string> TablesOfNoKnownFont(const ContentTree& tree)
{
    std::vector<std::string> unknown;
    ForEachTable(tree, [&](const std::string& key, const std::string& path, bool conversation,
                           const std::vector<uint8_t>&) {
        bool known;
        TableFonts(key, path, conversation, &known);
        if (!known)
            unknown.push_back(key);
    });
    return unknown;
}

std::vector<MissingGlyph> FindMissingGlyphs(const ContentTree& tree)
{
    const std::map<std::string, std::set<uint32_t>> fonts = FontGlyphCodes(tree);
    std::vector<MissingGlyph> missing;
    ForEachTable(tree, [&](const std::string& key, const std::string& path, bool conversation,
                           const std::vector<uint8_t>& bytes) {
        bool known;
        const std::vector<std::string> drawnBy = TableFonts(key, path, conversation, &known);
        for (const std::string& line : TableLines(bytes)) {
            // Starts afresh for each line: a character repeated within a line is reported once,
            // but again for another line that uses it.
            std::set<uint32_t> reported;
            for (uint32_t c : Characters(line)) {
                if (reported.count(c))
                    continue;
                std::string lacking;
                for (const std::string& font : drawnBy) {
                    const auto f = fonts.find(font);
                    // A font the tree doesn't define counts as lacking the character, so a
                    // mistyped font name in the lists above shows up as missing glyphs.
                    if (f == fonts.end() || !f->second.count(c))
                        lacking += (lacking.empty() ? "" : ", ") + font;
                }
                if (!lacking.empty()) {
                    reported.insert(c);
                    missing.push_back(MissingGlyph{key, line, c, lacking});
                }
            }
        }
    });
    return missing;
}
