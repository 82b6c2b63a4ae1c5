/*
 * Checks UTF-8 decoding and encoding, the searches and line splitting built on characters, and the
 * helpers for character classes, bounded copies and text offsets. Decoding moves a cursor, so the
 * tests check where it stops as well as the value, above all after malformed input. Conversions
 * into buffers are tried at sizes just large enough and just too small. Warnings are part of the
 * expected behaviour and are read back through LogCapture.
 */
#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/startup/startup_globals.h"
#include "fakes/log_capture.h"

namespace utf8_test {

namespace {

// advance is how many bytes the cursor must have moved. It can be 0 for a bad lead byte, and it is
// 1 for an empty text, where the closing NUL itself is consumed.
struct DecodeCase {
    std::string bytes;
    UniChar value;
    size_t advance;
    bool warns;
};

TEST(Utf8Decode, TableOfSequences)
{
    const DecodeCase cases[] = {
        {"A", 0x41, 1, false},
        {"", 0, 1, false},
        {"\xC3\xA9", 0xE9, 2, false},
        {"\xE2\x82\xAC", 0x20AC, 3, false},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, false},
        {"\xF7\xBF\xBF\xBF", 0x1FFFFF, 4, false},
        {"\xED\xA0\x80", 0xD800, 3, false},       // surrogates pass
        {std::string("\xC0\x80", 2), 0, 2, true},  // overlong
        {"\xE0\x80\x80", 0, 3, true},              // overlong
        {"\xE2\x82" "A", 0, 2, true},              // missing continuation: cursor on the A
        {"\x80\x81" "B", 0, 2, true},              // stray continuations skipped
        {"\xF8\x80", 0, 0, true},                  // 0xF8 lead is not consumed
        {"\xFF", 0, 0, true},
        {"\xC3", 0, 1, true},                      // text ends after the lead
    };
    for (const DecodeCase& c : cases) {
        // A new capture for each case keeps an earlier warning from counting for a later one.
        LogCapture log;
        const char* p = c.bytes.c_str();
        EXPECT_EQ(Utf8_decodeNext(&p), c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(static_cast<size_t>(p - c.bytes.c_str()), c.advance) << testing::PrintToString(c.bytes);
        EXPECT_EQ(log.contains("Warning: Invalid UTF8 sequence"), c.warns) << testing::PrintToString(c.bytes);
    }
}

TEST(Utf8Decode, WarningNamesValueLastByteAndEndWord)
{
    LogCapture log;
    const char* p = "\xC3";
    Utf8_decodeNext(&p);
    // The lead byte 0xC3 carries its low five bits, which are 3. The byte read after it is the
    // closing NUL, hence last byte 0x00.
    EXPECT_TRUE(log.contains("result 0x3 last byte 0x00 str 0xc3000000")) << log.text();
    LogCapture log2;
    p = "\xFF";
    Utf8_decodeNext(&p);
    EXPECT_TRUE(log2.contains("result 0x0 last byte 0xff str 0x7fffffff")) << log2.text();
}

TEST(Utf8Decode, BoundedStopsAtEndWithoutReadingPast)
{
    // The array has no closing NUL, so the end pointer is the sole limit.
    const char buf[] = {'a', '\xE2', '\x82', '\xAC'};
    const char* p = buf;
    EXPECT_EQ(Utf8_decodeNextBounded(&p, buf + 3), 'a');
    // The three-byte character at offset 1 needs offset 4 as its end. With the end at 3 the result
    // is 0 and the cursor moves to the end, so a loop over the range still finishes.
    EXPECT_EQ(Utf8_decodeNextBounded(&p, buf + 3), 0u);  // would reach past the end
    EXPECT_EQ(p, buf + 3);
    p = buf + 1;
    EXPECT_EQ(Utf8_decodeNextBounded(&p, buf + 4), 0x20ACu);
    EXPECT_EQ(Utf8_decodeNextBounded(&p, buf + 4), 0u);
    EXPECT_EQ(p, buf + 4);
}

TEST(Utf8Count, CountsAndSearches)
{
    // Five bytes but four characters. Positions found below count characters, so the last a is at
    // 3, not at byte 4.
    const char* text = "a\xC3\xB1" "ba";
    EXPECT_EQ(Utf8_charCount(text), 4u);
    const char cut[] = "a\xE2\x82";
    // The character cut off by the end is not counted.
    EXPECT_EQ(Utf8_charCountRange(cut, cut + 3), 1u);
    EXPECT_EQ(Utf8_countChar(text, 'a'), 2u);
    EXPECT_EQ(Utf8_indexOf(text, 0xF1), 1);
    EXPECT_EQ(Utf8_indexOf(text, 'z'), -1);
    // Searching for 0 finds the terminator, whose position is the length in characters.
    EXPECT_EQ(Utf8_indexOf(text, 0), 4);
    EXPECT_EQ(Utf8_lastIndexOf(text, 'a'), 3);
    EXPECT_EQ(Utf8_lastIndexOf(text, 'z'), -1);
    EXPECT_EQ(Utf8_lastIndexOf(text, 0), 4);
    EXPECT_EQ(Utf8_lastIndexOf("", 'a'), -1);
    EXPECT_EQ(Utf8_lastIndexOf("", 0), 0);
    EXPECT_EQ(Utf8_skipChars(text, 2), text + 3);
    // Skipping more characters than there are stops on the NUL.
    EXPECT_EQ(Utf8_skipChars(text, 99), text + 5);
}

TEST(Utf8Lines, RecognisesLfCrAndLfCr)
{
    struct Case { const char* text; size_t lineEnd; size_t next; };
    const Case cases[] = {
        {"ab\ncd", 2, 3},
        {"ab\n\rcd", 2, 4},
        {"ab\r\ncd", 2, 3},
        {"ab\n", 2, 3},
        {"ab", 2, 2},
    };
    // LF followed by CR is taken as one line end. In CR LF the CR alone ends the line, so next
    // points at the LF. Without a line end, next equals end.
    for (const Case& c : cases) {
        const char* end = nullptr;
        const char* next = nullptr;
        EXPECT_EQ(Utf8_nextLine(c.text, &end, &next), c.text);
        EXPECT_EQ(static_cast<size_t>(end - c.text), c.lineEnd) << c.text;
        EXPECT_EQ(static_cast<size_t>(next - c.text), c.next) << c.text;
    }
    LogCapture log;
    const char* bad = "a\xE2\x82" "b";
    const char* end = nullptr;
    const char* next = nullptr;
    // A malformed sequence gives null. end then marks where the sequence starts and next the first
    // byte after it, so the caller can go on from there.
    EXPECT_EQ(Utf8_nextLine(bad, &end, &next), nullptr);
    EXPECT_EQ(end, bad + 1);
    EXPECT_EQ(next, bad + 3);
}

TEST(Utf8Convert, ToCodePointsRespectsCapacity)
{
    UniChar out[4] = {9, 9, 9, 9};
    // Capacity 0 writes nothing, so the 9 stays. Otherwise one element goes to the closing 0,
    // which the result does not count: capacity 3 holds two characters.
    EXPECT_EQ(Utf8_toCodePoints(out, 0, "abc"), 0u);
    EXPECT_EQ(out[0], 9u);
    EXPECT_EQ(Utf8_toCodePoints(out, 1, "abc"), 0u);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(Utf8_toCodePoints(out, 3, "a\xE2\x82\xAC" "c"), 2u);
    EXPECT_EQ(out[1], 0x20ACu);
    EXPECT_EQ(out[2], 0u);
    const char range[] = "ab\xE2\x82";
    EXPECT_EQ(Utf8_toCodePointsRange(out, 4, range, range + 4), 2u);
}

TEST(Utf8Encode, TableOfCodePoints)
{
    struct Case { UniChar ch; std::string bytes; };
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x200000, "\xF8\x88\x80\x80\x80"},
        {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        char buf[8] = {};
        int n = Utf8_encodeChar(buf, sizeof buf, c.ch);
        // A negative result would turn into a huge length, so it is replaced by 0 here.
        EXPECT_EQ(std::string(buf, n > 0 ? n : 0), c.bytes) << std::hex << c.ch;
        // With one byte too few the result is minus the size needed, so a caller can tell how much
        // room to provide.
        EXPECT_EQ(Utf8_encodeChar(buf, c.bytes.size() - 1, c.ch), -static_cast<int>(c.bytes.size()));
    }
    char buf[4] = {};
    EXPECT_EQ(Utf8_encodeChar(buf, 2, 0x20AC), -3);
    EXPECT_EQ(Utf8_encodeChar(buf, 0, 'A'), -1);
    LogCapture log;
    // Six bytes carry 31 bits at most, so this value has no encoding. The result is 0, which
    // differs from the negative results for lack of room.
    EXPECT_EQ(Utf8_encodeChar(buf, 4, 0x80000000u), 0);
    EXPECT_TRUE(log.contains("Warning: Invalid or unsupported unicode char (2147483648)"));
}

TEST(Utf8Encode, FromCodePointsCutsAtCharacterBoundary)
{
    const UniChar cps[] = {0x41, 0x20AC, 0};
    char buf[8];
    // Filled with x so that a missing closing NUL would show in the comparison.
    std::memset(buf, 'x', sizeof buf);
    // A, the three bytes of 0x20AC and the NUL need five bytes. With four, the whole second
    // character is dropped, and the result 2 counts the A and the NUL.
    EXPECT_EQ(Utf8_fromCodePointsN(buf, 4, cps, 2), 2u);
    EXPECT_STREQ(buf, "A");
    EXPECT_EQ(Utf8_fromCodePoints(buf, 5, cps), 5u);
    EXPECT_STREQ(buf, "A\xE2\x82\xAC");
    EXPECT_EQ(Utf8_fromCodePoints(buf, 0, cps), 0u);
    const UniChar bad[] = {0x80000000u, 'b', 0};
    LogCapture log;
    // The value that cannot be encoded becomes a question mark, and conversion goes on with the b.
    EXPECT_EQ(Utf8_fromCodePoints(buf, 8, bad), 3u);
    EXPECT_STREQ(buf, "?b");
}

TEST(TextChars, ClassesAndCase)
{
    EXPECT_TRUE(IsTextChar('\t'));
    EXPECT_TRUE(IsTextChar(0xA1));
    // 0xA0 is the no-break space and 0xE000 the start of the private use area; 0xF900 is the first
    // character after that area.
    EXPECT_FALSE(IsTextChar(0xA0));
    EXPECT_FALSE(IsTextChar(0x7F));
    EXPECT_FALSE(IsTextChar(0xE000));
    EXPECT_TRUE(IsTextChar(' '));
    EXPECT_FALSE(IsGraphicChar(' '));
    EXPECT_TRUE(IsGraphicChar('!'));
    EXPECT_TRUE(IsGraphicChar(0xF900));
    EXPECT_EQ(ToUpperChar('a'), static_cast<UniChar>('A'));
    // 0xE9 has a capital at 0xC9, but it is returned unchanged, as is 0x100 below.
    EXPECT_EQ(ToUpperChar(0xE9), 0xE9u);
    EXPECT_EQ(ToLowerChar('Q'), static_cast<UniChar>('q'));
    EXPECT_EQ(ToLowerChar(0x100), 0x100u);
}

TEST(TextChars, CopyStringBounded)
{
    char buf[4];
    EXPECT_EQ(CopyStringBounded(buf, sizeof buf, "abcdef"), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(CopyStringBounded(buf, 0, "x"), nullptr);
    EXPECT_LT(CompareStrings("a", "b"), 0);
}

TEST(TextOffsets, Markers)
{
    struct Case { const char* text; int rf; int16_t expectX; size_t rest; };
    const Case cases[] = {
        {"|12|Hello", 1, 124, 4},
        {"|12|a|b", 1, 100, 0},
        {"x|12|", 1, 100, 0},
        {"|0|a", 2, 100, 3},
        {"|-3|a", 0, 97, 4},
    };
    // rest is how many bytes of the marker are skipped. At factor 1 the offset 12 counts double,
    // so 100 becomes 124. A marker that is not at the start, or a text with a third delimiter,
    // leaves both the position and the text alone.
    for (const Case& c : cases) {
        int16_t x = 100;
        ResolutionFactor = c.rf;
        EXPECT_EQ(ApplyTextXOffset(c.text, &x), c.text + c.rest) << c.text;
        EXPECT_EQ(x, c.expectX) << c.text;
    }
    LogCapture log;
    int16_t x = 5;
    const char* text = "|abc|Hi";
    ResolutionFactor = 0;
    // A marker without a number is left in the text and reported, and x keeps its value.
    EXPECT_EQ(ApplyTextXOffset(text, &x), text);
    EXPECT_EQ(x, 5);
    EXPECT_TRUE(log.contains("Variable between delimiters is missing, corrupt, or not an integer: |abc|Hi"));
    int16_t y = 0;
    EXPECT_STREQ(ApplyTextYOffset(":7:go", &y), "go");
    EXPECT_EQ(y, 7);
    // The factor is a global, so it is set back to 0 for the tests that follow.
    ResolutionFactor = 0;
}

}  // namespace

}  // namespace utf8_test
