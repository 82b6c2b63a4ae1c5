/*
 * Exercises a string-keyed hash table through its C-style calls: adding, finding, removing,
 * hashing and iterating. Each table made here is given back with StringHashTable_delete and each
 * iterator with StringHashTable_iterFree. Size limits and the comparison counter are read straight
 * from the struct, since growth and cost don't show in the call results. The last test loads 4096
 * names sharing one hash value to prove that collisions don't turn lookups into linear scans.
 */
#include "core/qio/string_hash_table.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace string_hash_table_test {

TEST(StringHashTable, AddingAKeyTwiceKeepsTheFirstValue)
{
    StringHashTable* t = StringHashTable_new(0.85, 0.9, 0);
    // Two addresses tell which add won, because find returns the stored pointer itself.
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
    // The start value is 0x396, below 1 << 10, so both shifts give 0 and the result stays 0x396.
    h = h ^ (h >> 10) ^ (h >> 20);
    EXPECT_EQ(StringHashTable_hash("\xC3\xA9"), h);
    // Without sign extension the first byte would fold in as 0xC3.
    uint32_t unsignedH = 0xA9u ^ (0xC3u << 4);
    // Here the start is 0xC99; 0xC99 >> 10 is 3, giving 0xC9A.
    unsignedH = unsignedH ^ (unsignedH >> 10) ^ (unsignedH >> 20);
    EXPECT_NE(StringHashTable_hash("\xC3\xA9"), unsignedH);
}

TEST(StringHashTable, GrowsAndShrinksBetweenTheFillLimits)
{
    StringHashTable* t = StringHashTable_new(0.85, 0.9, 0);
    EXPECT_EQ(t->size, 8u);
    EXPECT_EQ(t->maxSize, 7u);
    EXPECT_EQ(t->minSize, 4u);
    // Seven entries stay within maxSize 7; the eighth forces the step from 8 to 16.
    for (int i = 0; i < 8; ++i)
        StringHashTable_add(t, std::to_string(i).c_str(), nullptr);
    EXPECT_EQ(t->size, 16u);
    EXPECT_EQ(t->maxSize, 14u);
    EXPECT_EQ(t->minSize, 7u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(StringHashTable_remove(t, std::to_string(i).c_str()), 1);
        // The count drops below minSize 4 on its way to 0, yet the size has a floor of 8.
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
        // A repeated key makes .second false; a missed key fails the set comparison after the
        // loop.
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

namespace {

// Sixteen-character names made of one eight-character half twice: every
// byte cancels the one eight places on, so all of them hash alike.
std::string CollidingName(int i)
{
    std::string half(8, 'a');
    // Writes i in base 26, lowest digit first: 27 gives "bbaaaaaa". Eight digits cover every
    // non-negative int, so names differ whenever i does.
    for (int k = 0; k < 8; ++k, i /= 26)
        half[k] = static_cast<char>('a' + i % 26);
    return half + half;
}

}  // namespace

TEST(StringHashTable, CollidingKeysCostLogarithmicComparisons)
{
    // The 8194 adds and finds before the counter check may spend 4096 * 64 = 262144 comparisons,
    // about 32 each, where log2(4096) is 12.
    constexpr int n = 4096;
    ASSERT_EQ(StringHashTable_hash(CollidingName(1).c_str()), StringHashTable_hash(CollidingName(n - 1).c_str()));
    StringHashTable* t = StringHashTable_new(0.85, 0.9, 0);
    // Sized up front so the addresses kept in the table stay valid.
    std::vector<int> values(n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(StringHashTable_add(t, CollidingName(i).c_str(), &values[i]), 1);
    EXPECT_EQ(StringHashTable_add(t, CollidingName(7).c_str(), nullptr), 0);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(StringHashTable_find(t, CollidingName(i).c_str()), &values[i]);
    // Hashes like the others but was not added, so the miss must be settled among colliding names.
    EXPECT_EQ(StringHashTable_find(t, CollidingName(n).c_str()), nullptr);
    // A chain walked name by name would cost n * n / 2 comparisons to fill
    // and as much again to look every name up.
    EXPECT_LT(t->keyCompares, static_cast<size_t>(n) * 64);

    for (int i = 0; i < n; i += 2)
        ASSERT_EQ(StringHashTable_remove(t, CollidingName(i).c_str()), 1);
    EXPECT_EQ(StringHashTable_remove(t, CollidingName(0).c_str()), 0);
    EXPECT_EQ(StringHashTable_count(t), static_cast<size_t>(n / 2));
    std::set<std::string> seen;
    StringHashTable_Iterator* it = StringHashTable_iterate(t);
    for (; !StringHashTable_iterDone(it); StringHashTable_iterNext(it))
        seen.insert(StringHashTable_iterKey(it));
    StringHashTable_iterFree(it);
    EXPECT_EQ(seen.size(), static_cast<size_t>(n / 2));
    for (int i = 1; i < n; i += 2)
        EXPECT_EQ(StringHashTable_find(t, CollidingName(i).c_str()), &values[i]);
    StringHashTable_delete(t);
}

}  // namespace string_hash_table_test
