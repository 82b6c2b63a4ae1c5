#include "placeholder_check.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Whether `word` stands in the text as a whole word followed by a number
// ("phrase 23", "robot17", "question #4").
bool WordWithNumber(const std::string& text, const std::string& word)
{
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        if (at > 0 && IsLetter(text[at - 1]))
            continue;
        size_t i = at + word.size();
        if (i < text.size() && text[i] == ' ')
            ++i;
        if (i < text.size() && text[i] == '#')
            ++i;
        if (i < text.size() && IsDigit(text[i]))
            return true;
    }
    return false;
}

// Whether the text ends in a number in brackets: "Player to the Gostrane (78)."
bool EndsInBracketedNumber(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '.'))
        --end;
    if (end < 3 || text[end - 1] != ')')
        return false;
    size_t i = end - 1;
    while (i > 0 && IsDigit(text[i - 1]))
        --i;
    return i < end - 1 && i > 0 && text[i - 1] == '(';
}

}  // namespace

bool IsPlaceholderText(const std::string& text)
{
    // "GOSTRANE phrase 23.", "robot 17", "constellation 4", "Player to the
    // Gostrane (78).", "... (unused)": a word and a number standing in for
    // what would be said.
    static const char* const kWords[] = {"phrase", "line",   "answer",  "response", "question", "robot",
                                         "constellation", "text", "string", "ask", "plea", "greeting",
                                         "reason", "topic"};
    const std::string lower = Lower(text);
    for (const char* word : kWords)
        if (WordWithNumber(lower, word))
            return true;
    return EndsInBracketedNumber(lower) || lower.find("(unused)") != std::string::npos;
}

std::vector<ConversationLine> FindPlaceholderLines(const ContentTree& tree)
{
    return FindConversationLines(tree, IsPlaceholderText);
}
