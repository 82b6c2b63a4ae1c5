// The check that the generated conversations speak in words: no phrase of
// any conversation's table may be a numbered stand-in ("XYZ phrase 12.",
// "Player to the XYZ (78).").
#pragma once

#include <string>
#include <vector>

struct ContentTree;

struct PlaceholderLine {
    std::string table;  // the phrase table's path in the package
    std::string name;   // the phrase's name in it
    std::string text;
};

// Every phrase of the tree's conversation tables that reads like a
// numbered stand-in.
std::vector<PlaceholderLine> FindPlaceholderLines(const ContentTree& tree);

// True when a phrase's text is a numbered stand-in.
bool IsPlaceholderText(const std::string& text);
