// The phrases of the generated conversations, as the checks of their texts
// read them: each line of each phrase of every conversation's table.
#pragma once

#include <string>
#include <vector>

struct ContentTree;

struct ConversationLine {
    std::string table;  // the phrase table's path in the package
    std::string name;   // the phrase's name in it
    std::string text;
};

// Every line of the tree's conversation tables (comm/<species>/<name>.txt)
// for which `matches` holds.
std::vector<ConversationLine> FindConversationLines(const ContentTree& tree, bool (*matches)(const std::string& text));
