/*
 * Loads string tables through resource keys and checks what comes back. Each test writes its input
 * files into the fixture's directory, defines a key as a type (STRTAB, BINTAB or CONVERSATION)
 * followed by a path, and loads that key. The result is either null, often with a logged warning,
 * or a table whose entries and flags are compared with the input. A loaded table belongs to the
 * test, which destroys it after its last look at the entries.
 */
#include "core/resources/string_table_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/content/content_fixture.h"
#include "core/resources/resource_index.h"
#include "core/text/string_table.h"
#include "fakes/log_capture.h"

namespace string_table_resources_test {

namespace {

using contenttest::ContentTest;

// Shifts out the most significant byte first, so the bytes do not depend on the host's order:
// 70000 is 0x00011170 and gives 00 01 11 70.
std::string BigEndian(uint32_t v)
{
    // The string is sized by count, so zero bytes stay part of it when the pieces of a file are
    // joined.
    std::string s(4, '\0');
    s[0] = static_cast<char>(v >> 24);
    s[1] = static_cast<char>(v >> 16);
    s[2] = static_cast<char>(v >> 8);
    s[3] = static_cast<char>(v);
    return s;
}

// Redefines the key on each call and then loads it; the result is null if the load is refused, so
// callers check it before use.
StringTable* LoadText(const std::string& key, const std::string& path)
{
    Res_define(key.c_str(), ("STRTAB:" + path).c_str());
    return LoadStringTableResource(key.c_str());
}

TEST_F(ContentTest, TextTableEntriesAreTrimmed)
{
    // Text before the first header makes no entry. The input covers a trailing blank line, a
    // single line, a header directly followed by another, and a body of line breaks alone.
    dir.write("t.txt", "ignored\n#(A)\nx\ny\n\n#(B)\nz\n#(C)\n#(D)\n\r\n");
    StringTable* t = LoadText("t", "t.txt");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 4u);
    EXPECT_STREQ(t->entries[0].data, "x\ny");
    // The length counts the terminator: x, line break, y and the closing zero make 4. That is why
    // the entry of line breaks below has length 1, while the one without any body has 0.
    EXPECT_EQ(t->entries[0].length, 4u);
    EXPECT_STREQ(t->entries[1].data, "z");
    EXPECT_EQ(StrEntry_text(&t->entries[2]), nullptr);  // header after header
    EXPECT_EQ(t->entries[2].length, 0u);
    EXPECT_STREQ(t->entries[3].data, "");  // only line breaks
    EXPECT_EQ(t->entries[3].length, 1u);
    EXPECT_EQ(t->flags, 0);
    StringTable_destroy(t);
    // The test has destroyed the table, so the index must not report the key as loaded.
    EXPECT_FALSE(Res_isLoaded("t"));
}

TEST_F(ContentTest, TextTableWithoutHeaderIsNull)
{
    dir.write("none.txt", "just text\nmore\n");
    EXPECT_EQ(LoadText("n", "none.txt"), nullptr);
    // A line of '#' and parentheses only, without a line break, is no header.
    dir.write("parens.txt", "#()");
    EXPECT_EQ(LoadText("p", "parens.txt"), nullptr);
    // The same unterminated line after a real entry must not become part of that entry's text.
    dir.write("tail.txt", "#(A)\na\n#()");
    StringTable* t = LoadText("tail", "tail.txt");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->entries[0].data, "a");
    StringTable_destroy(t);
}

TEST_F(ContentTest, TextTableHolds2048EntriesWithTheirText)
{
    // The last entry a table holds keeps its text; a further one is dropped.
    std::string text;
    // Writes E0 to E2048, one block more than fits, so index 2047 is the last entry kept.
    for (int i = 0; i < 2049; ++i)
        text += "#(E" + std::to_string(i) + ")\nentry " + std::to_string(i) + "\n";
    dir.write("big.txt", text);
    StringTable* t = LoadText("big", "big.txt");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 2048u);
    EXPECT_STREQ(t->entries[2046].data, "entry 2046");
    EXPECT_STREQ(t->entries[2047].data, "entry 2047");
    StringTable_destroy(t);
}

TEST_F(ContentTest, TextTablesLongerThanTheCapAreRefused)
{
    // Both readers of text tables refuse a file beyond the cap before
    // reading it, as a zip member that inflates without end would be.
    std::string text = "#(A)\n";
    text += std::string(16u << 20, 'x');  // the cap, and the header beyond it
    dir.write("huge.txt", text);
    LogCapture log;
    EXPECT_EQ(LoadText("huge", "huge.txt"), nullptr);
    // The size is 16 * 1048576 = 16777216 bytes of text plus 5 for the header line and its break.
    EXPECT_TRUE(log.contains("Warning: text table 'huge.txt' of 16777221 bytes is too long; ignored"));
    Res_define("conv", "CONVERSATION:huge.txt");
    EXPECT_EQ(LoadStringTableResource("conv"), nullptr);
    // One capture spans both loads, so a count of 2 means one warning from each reader.
    EXPECT_EQ(log.count("is too long; ignored"), 2u);
}

TEST_F(ContentTest, LongLinesArriveInPieces)
{
    // The pieces must join without an added break or a lost character, and the short entry after
    // them shows that the next header is still recognised.
    std::string longLine(3000, 'q');
    dir.write("long.txt", "#(L)\n" + longLine + "\n#(M)\nm\n");
    StringTable* t = LoadText("long", "long.txt");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->entries[0].data), longLine);
    EXPECT_STREQ(t->entries[1].data, "m");
    StringTable_destroy(t);
}

TEST_F(ContentTest, BinaryTableLayout)
{
    // After the marker come the entry count 2, the skip count 1, and the lengths 3 and 0. The skip
    // is counted in units of four bytes, so 1 passes over "SKIP" and the data starts at "ab".
    std::string file = BigEndian(0xFFFFFFFF) + BigEndian(2) + BigEndian(1) + BigEndian(3) + BigEndian(0) +
                       "SKIP" + std::string("ab\0", 3);
    dir.write("b.bin", file);
    Res_define("b", "BINTAB:b.bin");
    StringTable* t = LoadStringTableResource("b");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->count, 2u);
    EXPECT_EQ(t->entries[0].length, 3u);
    // Compared by length because the zero byte is part of the stored data, not a terminator added
    // by the loader.
    EXPECT_EQ(std::string(t->entries[0].data, 3), std::string("ab\0", 3));
    // An entry of length 0 has no data pointer at all, not an empty string.
    EXPECT_EQ(t->entries[1].data, nullptr);
    StringTable_destroy(t);
}

TEST_F(ContentTest, BinaryTablesThatReachPastTheEndAreRefused)
{
    // Each body starts at the entry count. The skip of 0x40000000 units is 2^32 bytes, which would
    // wrap to 0 in 32 bits and make the file look valid. In the last case each length of 2 fits
    // the three data bytes alone, but their sum of 4 does not.
    struct Case { const char* name; std::string body; };
    const Case cases[] = {
        {"no header", BigEndian(1)},
        {"count too large", BigEndian(70000) + BigEndian(0)},
        {"lengths missing", BigEndian(5) + BigEndian(0) + BigEndian(1)},
        {"skip too large", BigEndian(1) + BigEndian(0x40000000) + BigEndian(1) + "x"},
        {"entry too long", BigEndian(1) + BigEndian(0) + BigEndian(0xFFFFFFF0) + "xyz"},
        {"sum too long", BigEndian(2) + BigEndian(0) + BigEndian(2) + BigEndian(2) + "abc"},
    };
    for (const Case& c : cases) {
        dir.write("bad.bin", BigEndian(0xFFFFFFFF) + c.body);
        Res_define("bad", "BINTAB:bad.bin");
        // A fresh capture for each case, so a warning from an earlier one cannot satisfy the
        // check.
        LogCapture log;
        EXPECT_EQ(LoadStringTableResource("bad"), nullptr) << c.name;
        EXPECT_TRUE(log.contains("Warning: Corrupt binary string table 'bad.bin'")) << c.name << log.text();
    }
}

TEST_F(ContentTest, ConversationWithClipsAndTimestamps)
{
    // The third header has a tab before its clip name and a stray parenthesis after it; neither
    // may end up in the name.
    dir.write("comm/hello.txt", "#(HELLO) hello.ogg\nHi there.\n#(BYE)\nBye.\n#(AGAIN)\tagain.ogg)\nOnce more.\n");
    dir.write("comm/hello.ts", "#(HELLO) 100,200\n#(BYE)\n#(AGAIN) 5\n");
    // The fields after the type are the phrase file, the clip directory and the timestamp file,
    // parted by colons.
    Res_define("c", "CONVERSATION:comm/hello.txt:voice/:comm/hello.ts");
    LogCapture log;
    StringTable* t = LoadStringTableResource("c");
    ASSERT_NE(t, nullptr);
    // The flags are 7 with clips and timestamps; the tests below expect 5 with clips alone and 4
    // with neither.
    EXPECT_EQ(t->flags, 7);
    ASSERT_EQ(t->count, 3u);
    StringEntry* first = StringTable_firstEntry(t);
    EXPECT_STREQ(StrEntry_text(first), "Hi there.");
    EXPECT_STREQ(StrEntry_name(first), "HELLO");
    EXPECT_STREQ(StrEntry_soundClip(first), "voice/hello.ogg");
    // The timestamp text keeps its line break, unlike the phrase text.
    EXPECT_STREQ(StrEntry_timestamp(first), "100,200\n");
    StringEntry* bye = StrEntry_atIndex(first, 1);
    EXPECT_EQ(StrEntry_soundClip(bye), nullptr);
    // A timestamp line with a name but no times leaves just this entry without a timestamp; the
    // table's flags still show timestamps.
    EXPECT_EQ(StrEntry_timestamp(bye), nullptr);
    EXPECT_STREQ(StrEntry_soundClip(StrEntry_atIndex(first, 2)), "voice/again.ogg");
    StringEntry* found = StringTable_findByName(t, "AGAIN");
    ASSERT_NE(found, nullptr);
    // The stored index is offset by the table's count: the third of three entries has index 5, and
    // 5 - 3 gives position 2.
    EXPECT_EQ(found->index - t->count, 2u);
    EXPECT_TRUE(log.contains("\t'comm/hello.txt' -- conversation phrases -- "));
    EXPECT_TRUE(log.contains("\t'voice/' -- voice clip directory"));
    EXPECT_TRUE(log.contains("\t'comm/hello.ts' -- timestamps"));
    StringTable_destroy(t);
}

TEST_F(ContentTest, ConversationWithABadTimestampLineKeepsItsPhrases)
{
    dir.write("p.txt", "#(ONE) one.ogg\n1\n#(TWO)\n2\n#(THREE)\n3\n");
    // The third name does not match the third phrase, THREE. That drops the timestamps of the
    // whole table, including those of ONE and TWO, which did match.
    dir.write("p.ts", "#(ONE) 1\n#(TWO) 2\n#(NOPE) 3\n");
    Res_define("c", "CONVERSATION:p.txt:v/:p.ts");
    LogCapture log;
    StringTable* t = LoadStringTableResource("c");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(log.contains("Invalid timestamp data for 'THREE'.  Disabling timestamps"));
    EXPECT_EQ(t->flags, 5);
    EXPECT_EQ(StrEntry_timestamp(StringTable_firstEntry(t)), nullptr);
    EXPECT_STREQ(StrEntry_text(StrEntry_atIndex(StringTable_firstEntry(t), 2)), "3");
    StringTable_destroy(t);
}

TEST_F(ContentTest, ConversationTimestampEndingAtTheNameIsBounded)
{
    // The name is the last thing on the timestamp line: nothing after it.
    dir.write("q.txt", "#(END)\ntext\n");
    dir.write("q.ts", "#(END");
    // The empty middle field means no clip directory, so with the timestamps refused as well the
    // flags are 4.
    Res_define("c", "CONVERSATION:q.txt::q.ts");
    StringTable* t = LoadStringTableResource("c");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->flags, 4);
    StringTable_destroy(t);
}

TEST_F(ContentTest, ConversationFailures)
{
    LogCapture log;
    Res_define("c", "CONVERSATION:none.txt");
    EXPECT_EQ(LoadStringTableResource("c"), nullptr);
    EXPECT_TRUE(log.contains("Warning: Can't open 'none.txt'"));
    // Checked before the next load, since the same capture goes on collecting.
    EXPECT_TRUE(!log.contains("-- conversation phrases"));
    dir.write("empty.txt", "");
    Res_define("e", "CONVERSATION:empty.txt");
    EXPECT_EQ(LoadStringTableResource("e"), nullptr);
    EXPECT_TRUE(log.contains("Warning: Trying to load empty file 'empty.txt'."));
    EXPECT_TRUE(log.contains("\tNo associated voice clips"));
    EXPECT_TRUE(log.contains("\tNo associated timestamp file"));
    // A missing timestamp file only means no timestamps.
    dir.write("ok.txt", "#(A) a.ogg\nx\n");
    Res_define("o", "CONVERSATION:ok.txt:v/:missing.ts");
    StringTable* t = LoadStringTableResource("o");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->flags, 5);
    StringTable_destroy(t);
}

TEST_F(ContentTest, StringTableFileOutsideTheIndex)
{
    dir.write("pres/slides.txt", "#(S)\nslide\n");
    // Takes a directory and a relative path, with no key defined for the file.
    StringTable* t = LoadStringTableFile(g_contentDir, "pres/slides.txt");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->entries[0].data, "slide");
    StringTable_destroy(t);
    EXPECT_EQ(LoadStringTableFile(g_contentDir, "pres"), nullptr);
    // The same file loaded a moment ago, so the null below comes from the resource path being set.
    // It is reset afterwards so that it does not outlast the test.
    g_currentResourcePath = "busy";
    EXPECT_EQ(LoadStringTableFile(g_contentDir, "pres/slides.txt"), nullptr);
    g_currentResourcePath = nullptr;
}

TEST_F(ContentTest, FreeStringTableResource)
{
    dir.write("f.txt", "#(A)\na\n");
    Res_define("f", "STRTAB:f.txt");
    // The key is defined but was never loaded, and freeing it still succeeds; an undefined key
    // reports false.
    EXPECT_TRUE(FreeStringTableResource("f"));
    EXPECT_FALSE(FreeStringTableResource("undefined.key"));
}

}  // namespace

}  // namespace string_table_resources_test
