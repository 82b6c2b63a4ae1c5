// String tables: indexed byte strings with optional names, sound clip paths
// and timestamp texts, reached through their entries.
#pragma once

#include <cstdint>

struct StringTable;
struct NameIndex;

struct StringEntry {
    char* data;        // owned; null for an empty slot
    uint32_t length;   // bytes of data (text counts its NUL); 0 when empty
    uint32_t index;    // position of the slot in the table's array
    StringTable* table;
};

enum StringTableFlags : uint16_t {
    STRTAB_HAS_SOUNDCLIPS = 1,
    STRTAB_HAS_TIMESTAMPS = 2,
    STRTAB_HAS_NAMES = 4,
};

struct StringTable {
    uint16_t flags;
    uint32_t count;
    StringEntry* entries;  // count * (1 + flags set) slots
    NameIndex* nameIndex;  // name -> name entry; null unless built
};

StringTable* StringTable_new(uint32_t count, uint16_t flags);
// Fills slots [first, first + n) with copies of the packed source bytes,
// lengths[i] bytes each; a length of 0 leaves the slot empty.
void StringTable_setEntries(StringTable* table, uint32_t first, uint32_t n, const char* source,
                            const uint32_t* lengths);
void StringTable_delete(StringTable* table);
bool StringTable_destroy(StringTable* table);
StringEntry* StringTable_firstEntry(StringTable* table);
StringEntry* StringTable_findByName(StringTable* table, const char* name);
uint32_t StringTable_slotCount(const StringTable* table);

StringTable* StrEntry_table(const StringEntry* entry);
StringTable* StrEntry_ownerTable(const StringEntry* entry);
uint16_t StrEntry_tableCount(const StringEntry* entry);
uint16_t StrEntry_index(const StringEntry* entry);
StringEntry* StrEntry_atIndex(const StringEntry* entry, int index);
StringEntry* StrEntry_relative(const StringEntry* entry, int offset);
const char* StrEntry_text(const StringEntry* entry);
uint16_t StrEntry_length(const StringEntry* entry);
uint32_t StrEntry_charCount(const StringEntry* entry);
const char* StrEntry_name(const StringEntry* entry);
const char* StrEntry_soundClip(const StringEntry* entry);
const char* StrEntry_timestamp(const StringEntry* entry);

// Name index: keys are borrowed (the table's name data), never copied or
// freed by the index; values are the name entries.
struct NameIndexIterator;
NameIndex* NameIndex_new(double minFill, double maxFill);
bool NameIndex_add(NameIndex* index, const char* key, StringEntry* value);
StringEntry* NameIndex_find(NameIndex* index, const char* key);
bool NameIndex_remove(NameIndex* index, const char* key);
uint32_t NameIndex_count(const NameIndex* index);
void NameIndex_delete(NameIndex* index);
NameIndexIterator* NameIndex_iterate(NameIndex* index);
bool NameIndex_iterDone(const NameIndexIterator* it);
const char* NameIndex_iterKey(const NameIndexIterator* it);
StringEntry* NameIndex_iterValue(const NameIndexIterator* it);
NameIndexIterator* NameIndex_iterNext(NameIndexIterator* it);
void NameIndex_iterFree(NameIndexIterator* it);
