// Interned strings kept in chunks of 1016 bytes, and two string utilities
// built on them: splitting at a separator and removing a pattern.
#pragma once

#include <cstddef>

struct StringBank;

StringBank* StringBank_new(void);
void StringBank_delete(StringBank* bank);
const char* StringBank_add(StringBank* bank, const char* str);
const char* StringBank_addUnique(StringBank* bank, const char* str);
const char* StringBank_addPrefix(StringBank* bank, const char* str, size_t n);
const char* StringBank_addUniquePrefix(StringBank* bank, const char* str, size_t n);

// Splits text at sep into at most maxParts parts kept in the bank; gives the
// number of parts written to parts (at least 1).
int SplitString(const char* text, char sep, int maxParts, const char** parts, StringBank* bank);
// Removes every occurrence of pattern from text in place; null when the
// pattern does not occur.
char* RemoveSubstrings(char* text, const char* pattern);
