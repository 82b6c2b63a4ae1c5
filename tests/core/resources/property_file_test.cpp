/*
 * Feeds property text to the parser, from memory and from content files, and compares the key and
 * value pairs that reach a callback, along with the logged warnings. The callback appends to one
 * global list, which has to be cleared before a parse. The later tests cover the string bank,
 * which hands out pointers to text it keeps, and the splitting and cutting helpers.
 */
#include "core/resources/property_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/content/content_fixture.h"
#include "core/resources/resource_index.h"
#include "core/text/string_bank.h"
#include "fakes/log_capture.h"

namespace property_file_test {

namespace {

// Global because the callback signature has no room for a context pointer.
std::vector<std::pair<std::string, std::string>> g_pairs;

int Collect(const char* key, const char* value)
{
    g_pairs.emplace_back(key, value);
    return 1;
}

// Takes the text by value because ParseProperties is given a writable buffer; the caller's string
// stays as it was. The result is a copy, so a later parse does not disturb it.
std::vector<std::pair<std::string, std::string>> Parse(std::string text, const char* prefix = nullptr)
{
    g_pairs.clear();
    ParseProperties(text.data(), Collect, prefix);
    return g_pairs;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(ParseProperties, TableOfLines)
{
    struct Case { std::string text; Pairs pairs; };
    // Only the first equals sign separates, so a=b=c gives the value b=c. A hash ends the value
    // even without a blank before it, and an empty key or an empty value is still reported as a
    // pair.
    const Case cases[] = {
        {"a = b # c\n", {{"a", "b"}}},
        {"a=b=c\n", {{"a", "b=c"}}},
        {"a =\nb = 1", {{"a", ""}, {"b", "1"}}},
        {"a =", {{"a", ""}}},
        {"  key\t =  value  \r\nx=y\r\n", {{"key", "value"}, {"x", "y"}}},
        {"# comment = no\n\n k = v", {{"k", "v"}}},
        {"= empty\n", {{"", "empty"}}},
        {"", {}},
        {"a = b#c\nd = e", {{"a", "b"}, {"d", "e"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.pairs) << testing::PrintToString(c.text);
}

TEST(ParseProperties, KeyWithoutValueSkipsTheLine)
{
    LogCapture log;
    EXPECT_EQ(Parse("lonely\na = 1\n"), (Pairs{{"a", "1"}}));
    EXPECT_EQ(log.count("Warning: Key without value"), 1u);
    // The hash starts a comment before the equals sign is reached, so the key counts as having no
    // value and parsing goes on with the next line.
    EXPECT_EQ(Parse("key # = hidden\nb = 2\n"), (Pairs{{"b", "2"}}));
    EXPECT_EQ(log.count("Warning: Key without value"), 2u);
}

TEST(ParseProperties, BareKeywordAtEndStopsParsing)
{
    LogCapture log;
    EXPECT_EQ(Parse("a = 1\nlonely"), (Pairs{{"a", "1"}}));
    EXPECT_TRUE(log.contains("Warning: Bare keyword at EOF"));
}

TEST(ParseProperties, PrefixIsPrependedAndCut)
{
    EXPECT_EQ(Parse("sfx = 1\n", "config."), (Pairs{{"config.sfx", "1"}}));
    std::string longKey(300, 'k');
    Pairs p = Parse(longKey + " = v\n", "config.");
    ASSERT_EQ(p.size(), 1u);
    // The full key is cut to 254 characters: the 7 of the prefix and the first 247 of the 300 k's.
    EXPECT_EQ(p[0].first.size(), 254u);
    EXPECT_EQ(p[0].first.substr(0, 8), "config.k");
}

using contenttest::ContentTest;

TEST_F(ContentTest, NulByteInAPropertyFileIsReportedWithItsLine)
{
    struct Case { std::string text; Pairs pairs; const char* warning; };
    const Case cases[] = {
        {std::string("a = 1\nb = 2\nc = 3\0\nd = 4\n", 25), {{"a", "1"}, {"b", "2"}, {"c", "3"}},
         "Warning: 'p.cfg' line 3 holds a NUL byte; the rest of the file is ignored"},
        {std::string("\0a = 1\n", 8), {}, "Warning: 'p.cfg' line 1 holds a NUL byte"},
        {"a = 1\nb = 2\n", {{"a", "1"}, {"b", "2"}}, nullptr},
    };
    for (const Case& c : cases) {
        dir.write("p.cfg", c.text);
        LogCapture log;
        g_pairs.clear();
        ParsePropertyFile(g_contentDir, "p.cfg", Collect, nullptr);
        EXPECT_EQ(g_pairs, c.pairs) << testing::PrintToString(c.text);
        if (c.warning)
            EXPECT_TRUE(log.contains(c.warning)) << log.text();
        else
            EXPECT_FALSE(log.contains("NUL")) << log.text();
    }
    // Resource index files are read the same way.
    dir.write("i.rmp", std::string("k1 = UNKNOWNRES:x\n\0k2 = UNKNOWNRES:y\n", 37));
    LogCapture log;
    Res_loadIndex(g_contentDir, "i.rmp", nullptr);
    EXPECT_TRUE(log.contains("Warning: 'i.rmp' line 2 holds a NUL byte")) << log.text();
}

TEST(StringBank, InternsAndSplits)
{
    StringBank* bank = StringBank_new();
    const char* a = StringBank_addUnique(bank, "same");
    // These checks compare addresses, not text: addUnique returns the copy already held, while add
    // makes a new one.
    EXPECT_EQ(StringBank_addUnique(bank, "same"), a);
    EXPECT_NE(StringBank_add(bank, "same"), a);
    // The longest string accepted is 1015 characters, which makes 1016 bytes with the terminator.
    EXPECT_EQ(StringBank_add(bank, std::string(1016, 'x').c_str()), nullptr);
    EXPECT_NE(StringBank_add(bank, std::string(1015, 'x').c_str()), nullptr);
    EXPECT_STREQ(StringBank_addPrefix(bank, "abcdef", 3), "abc");
    EXPECT_EQ(StringBank_addPrefix(bank, std::string(2000, 'y').c_str(), 1016), nullptr);
    // Many strings spill into further chunks and stay valid.
    std::vector<const char*> kept;
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i)
        texts.push_back(std::to_string(i * 7919));
    for (const std::string& t : texts)
        kept.push_back(StringBank_add(bank, t.c_str()));
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(kept[i], texts[i]);

    const char* parts[5];
    // The limit of 2 leaves the rest of the text, separator included, in the last part.
    EXPECT_EQ(SplitString("a\nb\nc", '\n', 2, parts, bank), 2);
    EXPECT_STREQ(parts[0], "a");
    EXPECT_STREQ(parts[1], "b\nc");
    EXPECT_EQ(SplitString("a\nb\nc", '\n', 5, parts, bank), 3);
    EXPECT_STREQ(parts[2], "c");
    EXPECT_EQ(SplitString("abc", '\n', 5, parts, bank), 1);
    EXPECT_EQ(SplitString("a\n\nb", '\n', 5, parts, bank), 3);
    EXPECT_STREQ(parts[1], "");
    StringBank_delete(bank);
}

TEST(StringBank, RemoveSubstrings)
{
    char text[] = "xxabxxcdxx";
    // The text is edited in place; the result is the same pointer if something was cut and null if
    // nothing matched.
    EXPECT_EQ(RemoveSubstrings(text, "xx"), text);
    EXPECT_STREQ(text, "abcd");
    char other[] = "abc";
    EXPECT_EQ(RemoveSubstrings(other, "zz"), nullptr);
    EXPECT_STREQ(other, "abc");
}

}  // namespace

}  // namespace property_file_test
