/*
 * Turns one string-table entry into text pieces with columns. The header is read first; its column
 * text then gives the positions, and the body is cut in place by writing string ends over line
 * breaks and tabs. The pieces point into the block's own buffer, so the block must stay where it
 * is while they are used.
 */
#include "game/menus/credits_text.h"

#include <cstdio>
#include <cstring>

bool ParseCreditsBlock(const char* entry, CreditsBlockText* block)
{
    *block = CreditsBlockText{};
    if (!entry)
        return false;
    int size = 0, used = -1;
    // The blank before %n also swallows the line break after the header and any blank lines or
    // indentation that follow. %n is not counted in the result, hence 2.
    if (std::sscanf(entry, "%d %31s %n", &size, block->spec, &used) != 2 || size <= 0)
        return false;
    if (used < 0)
        used = static_cast<int>(std::strlen(entry));
    block->size = size;
    std::snprintf(block->text, sizeof block->text, "%s", entry + used);
    return true;
}

void ParseCreditsColumns(const char* spec, int width, int blank, int factor, CreditsColumn out[CREDITS_COLUMNS])
{
    for (int i = 0; i < CREDITS_COLUMNS; ++i)
        out[i] = CreditsColumn{CREDITS_LEFT, blank};
    const char* p = spec ? spec : "";
    for (int i = 0; i < CREDITS_COLUMNS && *p; ++i) {
        const char* comma = std::strchr(p, ',');
        const size_t len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
        char item[32] = {};
        std::memcpy(item, p, len < sizeof item ? len : sizeof item - 1);
        char kind = 0;
        int x = 0;
        const int got = std::sscanf(item, "%c/%d", &kind, &x);
        // Widened before scaling, then held to the 16-bit range: with factor 1, an x of 160 gives
        // 320 and 20000 gives 32767.
        const long long scaled = static_cast<long long>(x) * (1LL << factor);
        const int sx = scaled > 32767 ? 32767 : scaled < -32768 ? -32768 : static_cast<int>(scaled);
        if (kind == CREDITS_LEFT && got == 2)
            out[i] = CreditsColumn{CREDITS_LEFT, sx};
        else if (kind == CREDITS_CENTRE)
            out[i] = CreditsColumn{CREDITS_CENTRE, got == 2 ? sx : width / 2};
        else if (kind == CREDITS_RIGHT)
            out[i] = CreditsColumn{CREDITS_RIGHT, got == 2 ? sx : width - blank};
        if (!comma)
            break;
        p = comma + 1;
    }
}

void CutCreditsLines(CreditsBlockText* block)
{
    block->lineCount = 0;
    block->pieceCount = 0;
    char* p = block->text;
    while (*p && block->lineCount < CREDITS_MAX_LINES) {
        char* lineEnd = std::strchr(p, '\n');
        char* next = lineEnd ? lineEnd + 1 : p + std::strlen(p);
        if (lineEnd)
            *lineEnd = '\0';
        if (lineEnd && lineEnd > p && lineEnd[-1] == '\r')
            lineEnd[-1] = '\0';
        const int line = ++block->lineCount;
        char* piece = p;
        for (int column = 0; column < CREDITS_COLUMNS && piece; ++column) {
            char* tab = std::strchr(piece, '\t');
            if (tab)
                *tab = '\0';
            // Two tabs in a row give an empty piece, so the text after them still lands in its own
            // column. Past 50 pieces, lines are still counted but their text is dropped.
            if (block->pieceCount < CREDITS_MAX_PIECES)
                block->pieces[block->pieceCount++] = CreditsPiece{piece, line, column};
            piece = tab ? tab + 1 : nullptr;
        }
        p = next;
    }
}
