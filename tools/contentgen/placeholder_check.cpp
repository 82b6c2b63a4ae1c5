#include "placeholder_check.h"

#include <regex>

#include "content_tree.h"

bool IsPlaceholderText(const std::string& text)
{
    // "GOSTRANE phrase 23.", "robot 17", "constellation 4", "Player to the
    // Gostrane (78).", "... (unused)": a word and a number standing in for
    // what would be said.
    static const std::regex numbered(
        R"((\b(phrase|line|answer|response|question|robot|constellation|text|string|ask|plea|greeting|reason|topic) ?#?\d+\b)|(\(\d+\)\.?\s*$)|(\(unused\)))",
        std::regex::icase);
    return std::regex_search(text, numbered);
}

std::vector<PlaceholderLine> FindPlaceholderLines(const ContentTree& tree)
{
    std::vector<PlaceholderLine> found;
    for (const auto& [path, bytes] : tree.package) {
        // The conversations' phrase tables: comm/<species>/<name>.txt.
        if (path.rfind("comm/", 0) != 0 || path.size() < 4 || path.compare(path.size() - 4, 4, ".txt") != 0)
            continue;
        const std::string table(bytes.begin(), bytes.end());
        size_t at = 0;
        std::string name;
        while (at < table.size()) {
            size_t end = table.find('\n', at);
            if (end == std::string::npos)
                end = table.size();
            const std::string line = table.substr(at, end - at);
            at = end + 1;
            if (line.rfind("#(", 0) == 0) {
                const size_t close = line.find(')');
                name = line.substr(2, close == std::string::npos ? std::string::npos : close - 2);
                continue;
            }
            if (!name.empty() && IsPlaceholderText(line))
                found.push_back(PlaceholderLine{path, name, line});
        }
    }
    return found;
}
