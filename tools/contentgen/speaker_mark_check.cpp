#include "speaker_mark_check.h"

bool IsSpeakerMarkedText(const std::string& text)
{
    if (text.rfind("(You)", 0) == 0)
        return true;
    // "CORVATH: ", "TEMU-RAK: ", "KESSIK COUNCIL: ": capitals, spaces and
    // hyphens up to the colon, three letters at least.
    int letters = 0;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
            ++letters;
        else if (c != ' ' && c != '-')
            break;
    }
    return letters >= 3 && i < text.size() && text[i] == ':' && text[0] >= 'A' && text[0] <= 'Z';
}

std::vector<ConversationLine> FindSpeakerMarkedLines(const ContentTree& tree)
{
    return FindConversationLines(tree, IsSpeakerMarkedText);
}
