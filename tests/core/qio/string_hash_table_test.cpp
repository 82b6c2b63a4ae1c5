#include "core/qio/string_hash_table.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

TEST(StringHashTable, AddingAKeyTwiceKeepsTheFirstValue)
{
    StringHashTable* t = StringHashTable_new(0.85, 0.9, 0);
    int a = 1, b = 2;
    EXPECT_EQ(StringHashTable_add(t, "key", &a), 1);
    EXPECT_EQ(StringHashTable_add(t, "key", &b), 0);
    EXPECT_EQ(StringHashTable_count(t), 1u);
    EXPECT_EQ(StringHashTable_find(t, "key"), &a);
    EXPECT_EQ(StringHashTable_find(t, "other"), nullptr);
    StringHashTable_delete(t);
}

TEST(StringHashTable, HashFoldsHighBytesWithSignExtension)
{
    // "\xC3\xA9": h = 0xFFFFFFC3; h = 0xFFFFFFA9 ^ rotl(h, 4) = 0xFFFFFFA9 ^ 0xFFFFFC3F.
    uint32_t h = 0xFFFFFFA9u ^ 0xFFFFFC3Fu;
    h = h ^ (h >> 10) ^ (h >> 20);
    EXPECT_EQ(StringHashTable_hash("\xC3\xA9"), h);
    // Without sign extension the first byte would fold in as 0xC3.
    uint32_t unsignedH = 0xA9u ^ (0xC3u << 4);
    unsignedH = unsignedH ^ (unsignedH >> 10) ^ (unsignedH >> 20);
    EXPECT_NE(StringHashTable_hash("\xC3\xA9"), unsignedH);
}

TEST(StringHashTable, GrowsAndShrinksBetweenTheFillLimits)
{
    StringHashTable* t = StringHashTable_new(0.85, 0.9, 0);
    EXPECT_EQ(t->size, 8u);
    EXPECT_EQ(t->maxSize, 7u);
    EXPECT_EQ(t->minSize, 4u);
    for (int i = 0; i < 8; ++i)
        StringHashTable_add(t, std::to_string(i).c_str(), nullptr);
    EXPECT_EQ(t->size, 16u);
    EXPECT_EQ(t->maxSize, 14u);
    EXPECT_EQ(t->minSize, 7u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(StringHashTable_remove(t, std::to_string(i).c_str()), 1);
        EXPECT_GE(t->size, 8u);
    }
    EXPECT_EQ(StringHashTable_remove(t, "0"), 0);
    EXPECT_EQ(StringHashTable_count(t), 0u);
    EXPECT_EQ(t->size, 8u);
    StringHashTable_delete(t);
}

TEST(StringHashTable, IterationVisitsEveryEntryOnce)
{
    StringHashTable* t = StringHashTable_new(0.85, 0.9, 0);
    std::set<std::string> want;
    for (int i = 0; i < 100; ++i) {
        std::string k = "name" + std::to_string(i);
        want.insert(k);
        StringHashTable_add(t, k.c_str(), t);
    }
    std::set<std::string> seen;
    StringHashTable_Iterator* it = StringHashTable_iterate(t);
    for (; !StringHashTable_iterDone(it); StringHashTable_iterNext(it)) {
        EXPECT_TRUE(seen.insert(StringHashTable_iterKey(it)).second);
        EXPECT_EQ(StringHashTable_iterValue(it), t);
    }
    StringHashTable_iterFree(it);
    EXPECT_EQ(seen, want);

    StringHashTable* empty = StringHashTable_new(0.85, 0.9, 0);
    it = StringHashTable_iterate(empty);
    EXPECT_TRUE(StringHashTable_iterDone(it));
    StringHashTable_iterFree(it);
    StringHashTable_delete(empty);
    StringHashTable_delete(t);
}
