/*
 * Maps strings to pointers in a chained hash table whose bucket count is a power of two and is
 * recomputed when the fill crosses an upper or lower bound. When an add meets a long chain, an
 * ordered index of all keys is built, and FindEntry uses it from then on, so colliding keys no
 * longer cost it a walk of the chain. The table owns copies of its keys, while values stay the
 * caller's.
 */
#include "core/qio/string_hash_table.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string_view>

#include "core/runtime/memory.h"

namespace {

// A chain this long on an add makes the table keep its ordered index.
constexpr size_t kIndexAfterChain = 8;

// Comparisons of the calling thread's current operation.
thread_local size_t t_compares;

struct CountingLess {
    bool operator()(std::string_view a, std::string_view b) const
    {
        t_compares++;
        return a < b;
    }
};

// Counts one operation's comparisons into the table; finds run on several
// threads at once.
struct CompareCount {
    StringHashTable* table;
    // A find has a const table but still updates its tally, hence the const_cast. Comparisons
    // gather in t_compares and are added once, when this object goes out of scope.
    CompareCount(const StringHashTable* t) : table(const_cast<StringHashTable*>(t)) { t_compares = 0; }
    ~CompareCount() { __atomic_add_fetch(&table->keyCompares, t_compares, __ATOMIC_RELAXED); }
};

}  // namespace

// The keys are views into the entries' own strings, so an entry must leave the index before its
// key is freed.
struct StringHashTable_Index {
    std::map<std::string_view, StringHashTable_Entry*, CountingLess> keys;
};

// Once built, the index stays until the table is deleted; add and remove keep it in step.
static void BuildIndex(StringHashTable* t)
{
    t->index = new StringHashTable_Index();
    for (size_t i = 0; i < t->size; ++i) {
        for (StringHashTable_Entry* e = t->entries[i]; e; e = e->next)
            t->index->keys.emplace(e->key, e);
    }
}

// The entry with this key, or null.
static StringHashTable_Entry* FindEntry(const StringHashTable* t, const char* key, uint32_t h, size_t* chain)
{
    *chain = 0;
    if (t->index) {
        auto it = t->index->keys.find(key);
        return it == t->index->keys.end() ? nullptr : it->second;
    }
    for (StringHashTable_Entry* e = t->entries[h & t->hashMask]; e; e = e->next) {
        ++*chain;
        t_compares++;
        if (e->hash == h && std::strcmp(e->key, key) == 0)
            return e;
    }
    return nullptr;
}

uint32_t StringHashTable_hash(const char* key)
{
    uint32_t h = 0;
    for (const char* p = key; *p != '\0'; ++p) {
        // Bytes are folded in as signed 8-bit values, so 0x80-0xFF widen to
        // 0xFFFFFF80-0xFFFFFFFF.
        uint32_t c = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        // Rotates left by 4 bits and mixes in the byte: "ab" gives 0x61, then 0x610 ^ 0x62 =
        // 0x672. The return line folds high bits into the low ones that hashMask keeps: 0x672 ^
        // 0x1 = 0x673.
        h = c ^ ((h << 4) | (h >> 28));
    }
    return h ^ (h >> 10) ^ (h >> 20);
}

// Picks the bucket count for n entries and allocates empty buckets. It overwrites t->entries, so
// the caller has to save an old array first. With quotients 0.25 and 0.75 and n = 10, want is 14,
// which gives 16 buckets, maxSize 12 and minSize ceil(8 * 0.25) = 2.
static void SizeFor(StringHashTable* t, size_t n)
{
    if (n < 4)
        n = 4;
    size_t want = static_cast<size_t>(std::ceil(static_cast<double>(n) / t->maxFillQuotient));
    size_t buckets = 1;
    while (buckets < want)
        buckets <<= 1;
    t->size = buckets;
    t->hashMask = static_cast<uint32_t>(buckets - 1);
    t->maxSize = static_cast<size_t>(std::floor(static_cast<double>(buckets) * t->maxFillQuotient));
    t->minSize = static_cast<size_t>(std::ceil(static_cast<double>(buckets / 2) * t->minFillQuotient));
    t->entries = static_cast<StringHashTable_Entry**>(HCalloc(buckets * sizeof(StringHashTable_Entry*)));
}

// Relinks the existing entries instead of copying them, so the pointers held by the index stay
// valid. The stored hashes save hashing the keys again.
static void Resize(StringHashTable* t)
{
    StringHashTable_Entry** old = t->entries;
    size_t oldSize = t->size;
    SizeFor(t, t->numEntries);
    for (size_t i = 0; i < oldSize; ++i) {
        StringHashTable_Entry* e = old[i];
        while (e) {
            StringHashTable_Entry* next = e->next;
            size_t b = e->hash & t->hashMask;
            e->next = t->entries[b];
            t->entries[b] = e;
            e = next;
        }
    }
    HFree(old);
}

StringHashTable* StringHashTable_new(double minFillQuotient, double maxFillQuotient, size_t initialSize)
{
    auto* t = static_cast<StringHashTable*>(HCalloc(sizeof(StringHashTable)));
    t->minFillQuotient = minFillQuotient;
    t->maxFillQuotient = maxFillQuotient;
    // SizeFor reads both quotients, so they have to be set before this call.
    SizeFor(t, initialSize);
    return t;
}

// Returns 0 and keeps the old value when the key exists, else 1.
int StringHashTable_add(StringHashTable* t, const char* key, void* value)
{
    CompareCount count(t);
    uint32_t h = StringHashTable_hash(key);
    size_t chain;
    if (FindEntry(t, key, h, &chain))
        return 0;
    // The lookup failed, so chain is the bucket's full length: with 8 entries there, adding a
    // ninth builds the index.
    if (chain >= kIndexAfterChain && !t->index)
        BuildIndex(t);
    StringHashTable_Entry** head = &t->entries[h & t->hashMask];
    auto* e = static_cast<StringHashTable_Entry*>(HMalloc(sizeof(StringHashTable_Entry)));
    size_t len = std::strlen(key);
    e->hash = h;
    e->key = static_cast<char*>(HMalloc(len + 1));
    std::memcpy(e->key, key, len + 1);
    e->value = value;
    e->next = *head;
    *head = e;
    if (t->index)
        t->index->keys.emplace(e->key, e);
    t->numEntries++;
    if (t->numEntries > t->maxSize)
        Resize(t);
    return 1;
}

int StringHashTable_remove(StringHashTable* t, const char* key)
{
    CompareCount count(t);
    uint32_t h = StringHashTable_hash(key);
    size_t chain;
    if (!FindEntry(t, key, h, &chain))
        return 0;
    // link points at the pointer to the current entry, so removing the head of the chain needs no
    // special case.
    StringHashTable_Entry** link = &t->entries[h & t->hashMask];
    for (; *link; link = &(*link)->next) {
        StringHashTable_Entry* e = *link;
        if (e->hash == h && std::strcmp(e->key, key) == 0) {
            *link = e->next;
            if (t->index)
                t->index->keys.erase(e->key);
            HFree(e->key);
            HFree(e);
            t->numEntries--;
            if (t->numEntries < t->minSize)
                Resize(t);
            return 1;
        }
    }
    return 0;
}

// Null means either that the key is missing or that a null value was stored.
void* StringHashTable_find(const StringHashTable* t, const char* key)
{
    CompareCount count(t);
    size_t chain;
    StringHashTable_Entry* e = FindEntry(t, key, StringHashTable_hash(key), &chain);
    return e ? e->value : nullptr;
}

size_t StringHashTable_count(const StringHashTable* t) { return t->numEntries; }

// Values aren't freed. The index may go after the entries, since destroying the map compares no
// keys.
void StringHashTable_delete(StringHashTable* t)
{
    if (!t)
        return;
    for (size_t i = 0; i < t->size; ++i) {
        StringHashTable_Entry* e = t->entries[i];
        while (e) {
            StringHashTable_Entry* next = e->next;
            HFree(e->key);
            HFree(e);
            e = next;
        }
    }
    HFree(t->entries);
    delete t->index;
    HFree(t);
}

// Leaves the iterator on an entry or, past the last bucket, with bucketNr equal to size, which
// StringHashTable_iterDone tests.
static void SkipEmpty(StringHashTable_Iterator* it)
{
    while (!it->entry && it->bucketNr < it->table->size) {
        it->bucketNr++;
        if (it->bucketNr < it->table->size)
            it->entry = it->table->entries[it->bucketNr];
    }
}

// The table must not change during the walk: a remove could free the current entry, and a resize
// rearranges the buckets. Key and value may only be asked for while the iterator isn't done,
// because entry is null at the end.
StringHashTable_Iterator* StringHashTable_iterate(const StringHashTable* t)
{
    auto* it = static_cast<StringHashTable_Iterator*>(HMalloc(sizeof(StringHashTable_Iterator)));
    it->table = t;
    it->bucketNr = 0;
    it->entry = t->entries[0];
    SkipEmpty(it);
    return it;
}

bool StringHashTable_iterDone(const StringHashTable_Iterator* it) { return it->bucketNr >= it->table->size; }
const char* StringHashTable_iterKey(const StringHashTable_Iterator* it) { return it->entry->key; }
void* StringHashTable_iterValue(const StringHashTable_Iterator* it) { return it->entry->value; }

StringHashTable_Iterator* StringHashTable_iterNext(StringHashTable_Iterator* it)
{
    if (it->entry)
        it->entry = it->entry->next;
    SkipEmpty(it);
    return it;
}

void StringHashTable_iterFree(StringHashTable_Iterator* it) { HFree(it); }
