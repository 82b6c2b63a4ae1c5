/*
 * Scans the package's phrase tables line by line and collects the lines a caller's test accepts,
 * each with its table and phrase name.
 */
#include "conversation_lines.h"

#include "content_tree.h"

std::vector<ConversationLine> FindConversationLines(const ContentTree& tree, bool (*matches)(const std::string& text))
{
    std::vector<ConversationLine> found;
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
                // Skips the two characters of "#(": in "#(phrase012)" the bracket closes at 11,
                // leaving 9 characters. Without a closing bracket the rest of the line is the
                // name.
                name = line.substr(2, close == std::string::npos ? std::string::npos : close - 2);
                continue;
            }
            // Text before a table's first named header belongs to no phrase and is passed over.
            if (!name.empty() && matches(line))
                found.push_back(ConversationLine{path, name, line});
        }
    }
    return found;
}
