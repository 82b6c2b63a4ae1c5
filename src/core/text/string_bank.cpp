/*
 * Packs NUL-terminated strings into a linked list of fixed-size chunks and hands out pointers into
 * them. Chunks never move, so a pointer stays good until the bank is deleted. The prefix forms
 * copy their bytes to a shared scratch buffer and then go through the plain add calls, which the
 * splitter also uses for its parts. The pattern remover needs no bank and edits its caller's
 * buffer.
 */
#include "core/text/string_bank.h"

#include <cstdint>
#include <cstring>

#include "core/runtime/memory.h"

namespace {

constexpr size_t kTextSize = 1016;

}  // namespace

// The handle callers hold is simply the first chunk. Strings lie back to back in text, each with
// its NUL, and bytes from used onward are unset.
struct StringBank {
    char text[kTextSize];
    uint32_t used;
    StringBank* next;
};

namespace {

// Shared scratch for the prefix forms (banks are used by one thread).
char g_scratch[kTextSize];

StringBank* NewChunk()
{
    auto* chunk = static_cast<StringBank*>(HMalloc(sizeof(StringBank)));
    chunk->used = 0;
    chunk->next = nullptr;
    return chunk;
}

}  // namespace

StringBank* StringBank_new(void) { return NewChunk(); }

void StringBank_delete(StringBank* bank)
{
    while (bank) {
        StringBank* next = bank->next;
        HFree(bank);
        bank = next;
    }
}

const char* StringBank_add(StringBank* bank, const char* str)
{
    size_t size = std::strlen(str) + 1;
    if (size > kTextSize)
        return nullptr;
    StringBank* chunk = bank;
    StringBank* last = bank;
    for (; chunk; chunk = chunk->next) {
        // The test is strict, so a chunk that is reused keeps at least one byte free. A new chunk
        // is filled without this test.
        if (kTextSize - chunk->used > size)
            break;
        // When the loop runs out, last is the tail that the new chunk is linked to.
        last = chunk;
    }
    if (!chunk) {
        chunk = NewChunk();
        last->next = chunk;
    }
    char* dest = chunk->text + chunk->used;
    std::memcpy(dest, str, size);
    chunk->used += static_cast<uint32_t>(size);
    return dest;
}

const char* StringBank_addUnique(StringBank* bank, const char* str)
{
    if (std::strlen(str) + 1 > kTextSize)
        return nullptr;
    for (StringBank* chunk = bank; chunk; chunk = chunk->next) {
        // used falls just after a NUL, so stepping by length plus one lands on the start of a
        // string each time.
        for (uint32_t pos = 0; pos < chunk->used;) {
            const char* s = chunk->text + pos;
            if (std::strcmp(s, str) == 0)
                return s;
            pos += static_cast<uint32_t>(std::strlen(s) + 1);
        }
    }
    return StringBank_add(bank, str);
}

namespace {

const char* CopyPrefix(const char* str, size_t n)
{
    size_t len = strnlen(str, n);
    if (len >= kTextSize)
        return nullptr;
    std::memcpy(g_scratch, str, len);
    g_scratch[len] = '\0';
    return g_scratch;
}

}  // namespace

const char* StringBank_addPrefix(StringBank* bank, const char* str, size_t n)
{
    const char* s = CopyPrefix(str, n);
    return s ? StringBank_add(bank, s) : nullptr;
}

const char* StringBank_addUniquePrefix(StringBank* bank, const char* str, size_t n)
{
    const char* s = CopyPrefix(str, n);
    return s ? StringBank_addUnique(bank, s) : nullptr;
}

int SplitString(const char* text, char sep, int maxParts, const char** parts, StringBank* bank)
{
    if (maxParts < 2) {
        parts[0] = StringBank_addUnique(bank, text);
        return 1;
    }
    int n = 0;
    const char* p = text;
    while (n < maxParts - 1) {
        const char* s = std::strchr(p, sep);
        if (!s)
            break;
        // With maxParts 2, "a,b,c" gives "a" and "b,c". Neighbouring separators give an empty
        // part, and a part too long for a chunk is stored as null yet still counted.
        parts[n++] = StringBank_addUniquePrefix(bank, p, static_cast<size_t>(s - p));
        p = s + 1;
    }
    parts[n++] = StringBank_addUnique(bank, p);
    return n;
}

char* RemoveSubstrings(char* text, const char* pattern)
{
    size_t plen = std::strlen(pattern);
    if (plen == 0)
        return nullptr;
    char* found = std::strstr(text, pattern);
    if (!found)
        return nullptr;
    char* dest = found;
    const char* src = found + plen;
    // Each kept run slides left over the gaps, and src stays ahead of dest, so unread text is
    // intact. Text joined by a removal is not searched again: "aabb" without "ab" becomes "ab".
    for (;;) {
        const char* nextHit = std::strstr(src, pattern);
        if (!nextHit) {
            std::memmove(dest, src, std::strlen(src) + 1);
            return text;
        }
        size_t run = static_cast<size_t>(nextHit - src);
        std::memmove(dest, src, run);
        dest += run;
        src = nextHit + plen;
    }
}
