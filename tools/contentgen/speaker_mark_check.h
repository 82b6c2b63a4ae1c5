// The check that the generated conversations carry no mark of who speaks:
// no phrase of any conversation's table may begin with "(You)" or with a
// speaker's name in capitals and a colon ("CORVATH: ...", "KESSIK COUNCIL:
// ..."). The comm screen shows whom the captain talks to, and his own
// lines are the answers it offers him.
#pragma once

#include <string>
#include <vector>

#include "conversation_lines.h"

// Every phrase of the tree's conversation tables that begins with such a
// mark.
std::vector<ConversationLine> FindSpeakerMarkedLines(const ContentTree& tree);

// True when a phrase's text begins with "(You)" or a speaker's name in
// capitals (letters, spaces and hyphens, three letters at least) and a
// colon.
bool IsSpeakerMarkedText(const std::string& text);
