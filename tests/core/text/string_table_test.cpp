/*
 * Builds small string tables and checks how entries are reached by index, by offset and by name. A
 * table is one array of slots in sections of equal length: the texts first, then names, sound
 * clips and timestamps as far as the flags ask for them. An entry's companions are found at the
 * same position in the other sections. MakeTable fills the sections in that order, and each test
 * releases the tables it made.
 */
#include "core/text/string_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace string_table_test {

namespace {

// A table whose sections are filled from lists of texts ("" = empty slot).
StringTable* MakeTable(uint16_t flags, const std::vector<std::vector<std::string>>& sections)
{
    // The first section sets the count for all of them. Each section must have that many texts,
    // because the slot number and the lengths passed on go by it.
    uint32_t count = static_cast<uint32_t>(sections[0].size());
    StringTable* t = StringTable_new(count, flags);
    uint32_t slot = 0;
    for (const auto& section : sections) {
        std::string packed;
        std::vector<uint32_t> lengths;
        for (const std::string& s : section) {
            if (s.empty()) {
                // A length of 0 marks an empty slot and adds no bytes. Other lengths include the
                // closing NUL, so {"", "b.ogg"} gives 0 and 6.
                lengths.push_back(0);
            } else {
                packed += s;
                packed.push_back('\0');
                lengths.push_back(static_cast<uint32_t>(s.size() + 1));
            }
        }
        StringTable_setEntries(t, slot, count, packed.data(), lengths.data());
        slot += count;
    }
    return t;
}

TEST(StringTable, IndexingWrapsAroundTheCount)
{
    StringTable* t = MakeTable(0, {{"s0", "s1", "s2"}});
    StringEntry* first = StringTable_firstEntry(t);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(first, 5)), "s2");
    EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(first, -1)), "s0");  // 65535 % 3
    // A relative step wraps in both directions, so -1 from the first entry is the last one, unlike
    // index -1 above. A step of -7 also lands on 2, as -7 + 9 is 2.
    EXPECT_STREQ(StrEntry_text(StrEntry_relative(first, -1)), "s2");
    EXPECT_STREQ(StrEntry_text(StrEntry_relative(first, 4)), "s1");
    EXPECT_STREQ(StrEntry_text(StrEntry_relative(first, -7)), "s2");
    EXPECT_EQ(StrEntry_tableCount(first), 3);
    EXPECT_EQ(StrEntry_index(StrEntry_atIndex(first, 2)), 2);
    EXPECT_EQ(StrEntry_table(first), t);
    EXPECT_EQ(StrEntry_ownerTable(first), t);
    EXPECT_TRUE(StringTable_destroy(t));
}

TEST(StringTable, SectionLayoutFollowsTheFlags)
{
    // Flag 4 adds names, 2 timestamps and 1 sound clips. With all three, two texts need eight
    // slots and the timestamps start at slot 6.
    StringTable* t = MakeTable(7, {{"a", "b"}, {"NA", "NB"}, {"", "b.ogg"}, {"1,2", "3"}});
    EXPECT_EQ(StringTable_slotCount(t), 8u);
    StringEntry* a = StringTable_firstEntry(t);
    StringEntry* b = StrEntry_atIndex(a, 1);
    EXPECT_STREQ(StrEntry_name(a), "NA");
    EXPECT_STREQ(StrEntry_name(b), "NB");
    EXPECT_EQ(StrEntry_soundClip(a), nullptr);  // empty slot though the flag is set
    EXPECT_STREQ(StrEntry_soundClip(b), "b.ogg");
    EXPECT_STREQ(StrEntry_timestamp(a), "1,2");
    EXPECT_EQ(t->entries[6].index, 6u);
    StringTable_delete(t);

    // Without flag 1 there is no clip section, so the timestamps move up to slot 4.
    StringTable* nt = MakeTable(6, {{"a", "b"}, {"NA", "NB"}, {"t0", "t1"}});
    EXPECT_STREQ(nt->entries[4].data, "t0");
    EXPECT_STREQ(StrEntry_timestamp(StrEntry_atIndex(StringTable_firstEntry(nt), 1)), "t1");
    EXPECT_EQ(StrEntry_soundClip(StringTable_firstEntry(nt)), nullptr);
    StringTable_delete(nt);
}

TEST(StringTable, AccessorsOfNullAndEmpty)
{
    EXPECT_EQ(StringTable_firstEntry(nullptr), nullptr);
    StringTable* empty = StringTable_new(0, 0);
    EXPECT_EQ(StringTable_firstEntry(empty), nullptr);
    StringTable_delete(empty);
    EXPECT_EQ(StrEntry_text(nullptr), nullptr);
    EXPECT_EQ(StrEntry_length(nullptr), 0);
    EXPECT_EQ(StrEntry_atIndex(nullptr, 1), nullptr);
    EXPECT_EQ(StrEntry_relative(nullptr, 1), nullptr);
    EXPECT_EQ(StrEntry_name(nullptr), nullptr);
    EXPECT_EQ(StrEntry_charCount(nullptr), 0u);
    StringTable_delete(nullptr);
}

TEST(StringTable, CharCountStopsAtTheNul)
{
    // Four bytes plus the NUL give length 5, but the two-byte character counts once. The literal
    // is split because b would otherwise be read as part of the hex escape.
    StringTable* t = MakeTable(0, {{"a\xC3\xB1" "b"}});
    StringEntry* e = StringTable_firstEntry(t);
    EXPECT_EQ(StrEntry_length(e), 5);
    EXPECT_EQ(StrEntry_charCount(e), 3u);
    StringTable_delete(t);
}

TEST(StringTable, FindByNameGivesTheFirstOfEqualNames)
{
    StringTable* t = MakeTable(4, {{"x", "y", "z"}, {"HELLO", "BYE", "HELLO"}});
    t->nameIndex = NameIndex_new(0.85, 0.9);
    // The names section starts at slot count, so the index is filled from there. The second HELLO
    // does not replace the first, and the index ends up with two names.
    for (uint32_t j = 0; j < t->count; ++j)
        NameIndex_add(t->nameIndex, t->entries[t->count + j].data, &t->entries[t->count + j]);
    StringEntry* hello = StringTable_findByName(t, "HELLO");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->index - t->count, 0u);
    StringEntry* bye = StringTable_findByName(t, "BYE");
    ASSERT_NE(bye, nullptr);
    // The entry found is the name's slot, here 4. Indexing wraps around the count of 3, so 4 leads
    // to text 1.
    EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(bye, static_cast<int>(bye->index))), "y");
    EXPECT_EQ(StringTable_findByName(t, "NONE"), nullptr);
    EXPECT_EQ(NameIndex_count(t->nameIndex), 2u);
    StringTable_delete(t);
}

}  // namespace

}  // namespace string_table_test
