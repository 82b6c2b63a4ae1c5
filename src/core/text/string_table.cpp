/*
 * Stores a table as one flat slot array cut into sections of count slots: strings first, then
 * names, sound clips and timestamps, each of these present only if its flag is set. An entry knows
 * its table and slot number, so the accessors can go from a string entry to its neighbours or,
 * whole sections further on, to its extras. The table owns the bytes of its slots and the optional
 * name index. That index is a hash map whose keys point at bytes it does not own, so those bytes
 * must last as long as the key is in use.
 */
#include "core/text/string_table.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "core/runtime/memory.h"
#include "core/text/utf8.h"

struct NameIndex {
    std::unordered_map<std::string_view, StringEntry*> map;
};

// Holds a position in the map. Adding a key may rehash and invalidate it, and removing the current
// key invalidates it for certain.
struct NameIndexIterator {
    NameIndex* index;
    std::unordered_map<std::string_view, StringEntry*>::iterator pos;
};

namespace {

uint32_t SectionCount(uint16_t flags)
{
    return 1 + ((flags & STRTAB_HAS_SOUNDCLIPS) ? 1 : 0) + ((flags & STRTAB_HAS_TIMESTAMPS) ? 1 : 0) +
           ((flags & STRTAB_HAS_NAMES) ? 1 : 0);
}

// The data of the slot at section * count + j, or null when it is empty or
// lies outside the table.
const char* SlotData(const StringEntry* entry, uint16_t flag, uint32_t section)
{
    if (!entry || !entry->table)
        return nullptr;
    const StringTable* t = entry->table;
    if (!(t->flags & flag))
        return nullptr;
    // With 10 strings plus names and clips, entry 4 has its name in slot 14 and its clip in slot
    // 24. The 64-bit product keeps a large count from wrapping before the range check.
    uint64_t slot = static_cast<uint64_t>(t->count) * section + (entry->index & 0xFFFF);
    if (slot >= StringTable_slotCount(t))
        return nullptr;
    const StringEntry& e = t->entries[slot];
    return e.length != 0 ? e.data : nullptr;
}

}  // namespace

uint32_t StringTable_slotCount(const StringTable* table)
{
    return table ? table->count * SectionCount(table->flags) : 0;
}

StringTable* StringTable_new(uint32_t count, uint16_t flags)
{
    auto* t = static_cast<StringTable*>(HMalloc(sizeof(StringTable)));
    t->flags = flags;
    t->count = count;
    t->nameIndex = nullptr;
    uint32_t slots = count * SectionCount(flags);
    // A table without slots still gets room for one entry, so the request is never for zero bytes.
    t->entries = static_cast<StringEntry*>(HMalloc(sizeof(StringEntry) * (slots ? slots : 1)));
    for (uint32_t i = 0; i < slots; ++i)
        t->entries[i] = StringEntry{nullptr, 0, i, t};
    return t;
}

// Source advances only past non-empty slots, and slots beyond the table are dropped silently. The
// old data of a slot is released before the copy, so a slot can be refilled, but source must not
// point into the slots being replaced.
void StringTable_setEntries(StringTable* table, uint32_t first, uint32_t n, const char* source,
                            const uint32_t* lengths)
{
    uint32_t slots = StringTable_slotCount(table);
    for (uint32_t i = 0; i < n && first + i < slots; ++i) {
        StringEntry& e = table->entries[first + i];
        HFree(e.data);
        e.data = nullptr;
        e.length = lengths[i];
        if (lengths[i] != 0) {
            e.data = static_cast<char*>(HMalloc(lengths[i]));
            std::memcpy(e.data, source, lengths[i]);
            source += lengths[i];
        }
    }
}

void StringTable_delete(StringTable* table)
{
    if (!table)
        return;
    // The slot count and the array are reached through the table, so the record itself is freed
    // last.
    uint32_t slots = StringTable_slotCount(table);
    for (uint32_t i = 0; i < slots; ++i)
        HFree(table->entries[i].data);
    HFree(table->entries);
    NameIndex_delete(table->nameIndex);
    HFree(table);
}

bool StringTable_destroy(StringTable* table)
{
    StringTable_delete(table);
    return true;
}

StringEntry* StringTable_firstEntry(StringTable* table)
{
    if (!table || table->count == 0)
        return nullptr;
    return &table->entries[0];
}

StringEntry* StringTable_findByName(StringTable* table, const char* name)
{
    // A table whose index was not built gives null even when it holds names; there is no linear
    // search to fall back on.
    if (!table || !table->nameIndex || !name)
        return nullptr;
    return NameIndex_find(table->nameIndex, name);
}

StringTable* StrEntry_table(const StringEntry* entry) { return entry ? entry->table : nullptr; }
StringTable* StrEntry_ownerTable(const StringEntry* entry) { return StrEntry_table(entry); }

uint16_t StrEntry_tableCount(const StringEntry* entry)
{
    return (entry && entry->table) ? static_cast<uint16_t>(entry->table->count) : 0;
}

uint16_t StrEntry_index(const StringEntry* entry) { return entry ? static_cast<uint16_t>(entry->index) : 0; }

// Wraps instead of failing: the index is cut to 16 bits and taken modulo count, so with 10 strings
// index 12 gives slot 2. The result is always in the string section.
StringEntry* StrEntry_atIndex(const StringEntry* entry, int index)
{
    if (!entry || !entry->table || entry->table->count == 0)
        return nullptr;
    StringTable* t = entry->table;
    uint32_t slot = static_cast<uint16_t>(index) % t->count;
    return &t->entries[slot];
}

StringEntry* StrEntry_relative(const StringEntry* entry, int offset)
{
    if (!entry || !entry->table || entry->table->count == 0)
        return nullptr;
    StringTable* t = entry->table;
    // The offset, made non-negative by whole turns of the table.
    int32_t off = static_cast<int16_t>(offset);
    int32_t count = static_cast<int32_t>(t->count);
    if (off < 0)
        off = (off % count + count) % count;
    // In a table of 10, entry 3 with offset -5 has off = 5 by now and reaches slot 8.
    uint16_t slot = static_cast<uint16_t>(static_cast<uint16_t>(entry->index) + static_cast<uint16_t>(off));
    return &t->entries[slot % t->count];
}

const char* StrEntry_text(const StringEntry* entry) { return entry ? entry->data : nullptr; }

uint16_t StrEntry_length(const StringEntry* entry) { return entry ? static_cast<uint16_t>(entry->length) : 0; }

uint32_t StrEntry_charCount(const StringEntry* entry)
{
    if (!entry || !entry->data)
        return 0;
    // Decoding stops at the NUL that length includes, so the NUL is not counted. An invalid
    // sequence ends the count too.
    return static_cast<uint32_t>(Utf8_charCountRange(entry->data, entry->data + entry->length));
}

const char* StrEntry_name(const StringEntry* entry) { return SlotData(entry, STRTAB_HAS_NAMES, 1); }

const char* StrEntry_soundClip(const StringEntry* entry)
{
    if (!entry || !entry->table)
        return nullptr;
    // Clips follow the names, or the strings directly when the table has no names.
    return SlotData(entry, STRTAB_HAS_SOUNDCLIPS, (entry->table->flags & STRTAB_HAS_NAMES) ? 2 : 1);
}

const char* StrEntry_timestamp(const StringEntry* entry)
{
    if (!entry || !entry->table)
        return nullptr;
    uint16_t f = entry->table->flags;
    // Timestamps come last: section 3 when names and clips are both present, section 1 when
    // neither is.
    uint32_t section = 1 + ((f & STRTAB_HAS_NAMES) ? 1 : 0) + ((f & STRTAB_HAS_SOUNDCLIPS) ? 1 : 0);
    return SlotData(entry, STRTAB_HAS_TIMESTAMPS, section);
}

// Both fill arguments are ignored. The map needs its constructor run, hence new, and the index
// must be released with NameIndex_delete.
NameIndex* NameIndex_new(double, double) { return new NameIndex; }

// The view keeps the caller's pointer, so the key's bytes must stay unchanged while it is in the
// map. A duplicate key leaves the first value in place and gives false.
bool NameIndex_add(NameIndex* index, const char* key, StringEntry* value)
{
    return index->map.emplace(std::string_view(key), value).second;
}

StringEntry* NameIndex_find(NameIndex* index, const char* key)
{
    auto it = index->map.find(std::string_view(key));
    return it == index->map.end() ? nullptr : it->second;
}

bool NameIndex_remove(NameIndex* index, const char* key) { return index->map.erase(std::string_view(key)) != 0; }

uint32_t NameIndex_count(const NameIndex* index) { return static_cast<uint32_t>(index->map.size()); }

void NameIndex_delete(NameIndex* index) { delete index; }

NameIndexIterator* NameIndex_iterate(NameIndex* index) { return new NameIndexIterator{index, index->map.begin()}; }

// Must be checked before reading the key or value or stepping on, since there is no element at the
// end.
bool NameIndex_iterDone(const NameIndexIterator* it) { return it->pos == it->index->map.end(); }

// The view was made from a NUL-terminated key, so its data still works as a C string.
const char* NameIndex_iterKey(const NameIndexIterator* it) { return it->pos->first.data(); }

StringEntry* NameIndex_iterValue(const NameIndexIterator* it) { return it->pos->second; }

// Moves the given iterator and hands the same one back, so it is freed only once.
NameIndexIterator* NameIndex_iterNext(NameIndexIterator* it)
{
    ++it->pos;
    return it;
}

void NameIndex_iterFree(NameIndexIterator* it) { delete it; }
