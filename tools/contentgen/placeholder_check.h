// The check that the generated conversations speak in words: no phrase of
// any conversation's table may be a numbered stand-in ("XYZ phrase 12.",
// "Player to the XYZ (78).").
#pragma once

#include <string>
#include <vector>

#include "conversation_lines.h"

// Every phrase of the tree's conversation tables that reads like a
// numbered stand-in.
std::vector<ConversationLine> FindPlaceholderLines(const ContentTree& tree);

// True when a phrase's text is a numbered stand-in.
bool IsPlaceholderText(const std::string& text);
