#include "glyph_check.h"

#include <cstdio>

#include "content_tree.h"

namespace {

// The fonts that draw star names: the title bar and the star map (the small
// fonts), the save list (those and the main font). The game strings hold the
// names, so each game string must be in each of them.
const char* const kStarNameFonts[] = {"font.kelvast", "font.tiny", "font.tiny.bold", "font.tiny.condensed"};
// The fonts of the player's responses in a conversation, by text look.
const char* const kResponseFonts[] = {"font.player", "font.tiny.bold"};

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
    if (zip.size() < 22)
        return names;
    size_t end = zip.size() - 22;
    while (end > 0 && Little(zip, end, 4) != 0x06054b50)
        --end;
    if (Little(zip, end, 4) != 0x06054b50)
        return names;
    const uint32_t count = Little(zip, end + 10, 2);
    size_t at = Little(zip, end + 16, 4);
    for (uint32_t i = 0; i < count && at + 46 <= zip.size() && Little(zip, at, 4) == 0x02014b50; ++i) {
        const size_t nameLength = Little(zip, at + 28, 2);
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
        if (more < 0 || i + size_t(more) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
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
        std::set<uint32_t>& codes = fonts[key];
        const auto archive = tree.package.find(where);
        if (archive != tree.package.end()) {
            for (const std::string& name : ZipMemberNames(archive->second))
                AddCode(name, &codes);
            continue;
        }
        const std::string dir = where + "/";
        for (auto it = tree.package.lower_bound(dir); it != tree.package.end() && it->first.rfind(dir, 0) == 0; ++it)
            if (it->first.find('/', dir.size()) == std::string::npos)
                AddCode(it->first.substr(dir.size()), &codes);
    }
    return fonts;
}

std::vector<MissingGlyph> FindMissingGlyphs(const ContentTree& tree)
{
    const std::map<std::string, std::set<uint32_t>> fonts = FontGlyphCodes(tree);
    std::set<uint32_t> anyFont;
    for (const auto& [key, codes] : fonts)
        anyFont.insert(codes.begin(), codes.end());

    std::vector<MissingGlyph> missing;
    for (const auto& [key, value] : tree.definitions) {
        const bool conversation = value.rfind("CONVERSATION:", 0) == 0;
        if (!conversation && value.rfind("STRTAB:", 0) != 0)
            continue;
        std::string path = value.substr(value.find(':') + 1);
        path = path.substr(0, path.find(':'));
        const auto file = tree.package.find(path);
        if (file == tree.package.end())
            continue;
        // The fonts that must hold each character of this table; none
        // named: any font of the content.
        std::vector<std::string> drawnBy;
        if (key == "text.kelvast")
            drawnBy.assign(std::begin(kStarNameFonts), std::end(kStarNameFonts));
        if (conversation) {
            const std::string speaker = key.substr(0, key.rfind('.')) + ".font";
            if (fonts.count(speaker))
                drawnBy.push_back(speaker);
            drawnBy.insert(drawnBy.end(), std::begin(kResponseFonts), std::end(kResponseFonts));
        }
        for (const std::string& line : TableLines(file->second)) {
            std::set<uint32_t> reported;
            for (uint32_t c : Characters(line)) {
                if (reported.count(c))
                    continue;
                std::string lacking;
                if (drawnBy.empty()) {
                    if (!anyFont.count(c))
                        lacking = "every font";
                } else {
                    for (const std::string& font : drawnBy) {
                        const auto f = fonts.find(font);
                        if (f == fonts.end() || !f->second.count(c))
                            lacking += (lacking.empty() ? "" : ", ") + font;
                    }
                }
                if (!lacking.empty()) {
                    reported.insert(c);
                    missing.push_back(MissingGlyph{key, line, c, lacking});
                }
            }
        }
    }
    return missing;
}
