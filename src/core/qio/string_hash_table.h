// A string-keyed hash table with owned key copies and chained power-of-two
// buckets, kept between a minimum and a maximum fill quotient.
//
// Names from outside (archive members) may be chosen to share one hash
// value; once an add meets a long chain, the table also keeps an ordered
// index of its keys, so that lookups stay logarithmic however the names
// collide. Iteration still follows the buckets and chains.
#pragma once

#include <cstddef>
#include <cstdint>

struct StringHashTable_Entry {
    uint32_t hash;
    char* key;
    void* value;
    StringHashTable_Entry* next;
};

struct StringHashTable_Index;

struct StringHashTable {
    double minFillQuotient;
    double maxFillQuotient;
    size_t minSize;   // shrink limit
    size_t maxSize;   // grow limit
    size_t size;      // bucket count, a power of two
    uint32_t hashMask;
    StringHashTable_Entry** entries;
    size_t numEntries;
    StringHashTable_Index* index;   // null until a chain grew long
    size_t keyCompares;             // key comparisons made, a measure of the table's cost
};

struct StringHashTable_Iterator {
    const StringHashTable* table;
    size_t bucketNr;
    StringHashTable_Entry* entry;
};

uint32_t StringHashTable_hash(const char* key);

StringHashTable* StringHashTable_new(double minFillQuotient, double maxFillQuotient, size_t initialSize);
int StringHashTable_add(StringHashTable* table, const char* key, void* value);
int StringHashTable_remove(StringHashTable* table, const char* key);
void* StringHashTable_find(const StringHashTable* table, const char* key);
size_t StringHashTable_count(const StringHashTable* table);
void StringHashTable_delete(StringHashTable* table);

StringHashTable_Iterator* StringHashTable_iterate(const StringHashTable* table);
bool StringHashTable_iterDone(const StringHashTable_Iterator* it);
const char* StringHashTable_iterKey(const StringHashTable_Iterator* it);
void* StringHashTable_iterValue(const StringHashTable_Iterator* it);
StringHashTable_Iterator* StringHashTable_iterNext(StringHashTable_Iterator* it);
void StringHashTable_iterFree(StringHashTable_Iterator* it);
