/*
 * Compares small runtime helpers with fixed expected results: an integer square root, a string
 * checksum, a linked list of ints and a bit printer. The list test turns the list into text
 * through Contents after its changes, so one comparison covers both values and order. It also
 * looks at the tail link, which the next append depends on. The bit printer writes to standard
 * output, so its test captures that stream around the call.
 */
#include "core/runtime/utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace utils_test {

namespace {

TEST(IntSqrt, Cases)
{
    struct Case { uint32_t n; uint16_t root; };
    // 4294836225 is 65535 squared, so larger inputs still give 65535, the largest value a uint16_t
    // holds.
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {17, 4},
                          {65535, 255}, {65536, 256}, {0x3FFFFFFFu, 32767}, {0x40000000u, 32768},
                          {4294836225u, 65535}, {4294836224u, 65534}, {0xFFFFFFFFu, 65535}};
    for (const Case& c : cases)
        EXPECT_EQ(IntSqrt(c.n), c.root) << c.n;
}

TEST(IntSqrt, FloorAroundEverySquare)
{
    for (uint32_t r = 1; r < 65536; r += 97) {
        // r stays below 65536, so r * r fits in 32 bits. One less than a square must round down:
        // 98 * 98 is 9604, and 9603 gives 97.
        uint32_t sq = r * r;
        EXPECT_EQ(IntSqrt(sq), r);
        EXPECT_EQ(IntSqrt(sq - 1), r - 1);
    }
}

TEST(Crc32String, Cases)
{
    struct Case { const char* text; uint32_t crc; };
    const Case cases[] = {
        {"", 0},
        {"abc", 0x352441C2u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        // Bytes from 0x80 are taken as signed chars and also flip the upper
        // 24 bits, unlike the standard CRC-32.
        {"\x80", 0x3F459352u},
        {"\xff", 0xFFFFFFFFu},
        {"caf\xc3\xa9", 0xB550AD38u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc32String(c.text), c.crc) << c.text;
}

std::string Contents(const IntList* list)
{
    std::string out;
    for (const IntListNode* n = list->first; n; n = n->next)
        out += std::to_string(n->value) + ",";
    return out;
}

TEST(IntList, AppendAndRemoveKeepTheTail)
{
    IntList* list = IntList_new();
    for (int v : {1, 2, 3, 2})
        IntList_append(list, v);
    EXPECT_EQ(Contents(list), "1,2,3,2,");

    IntList_remove(list, 2);  // the first 2 only
    EXPECT_EQ(Contents(list), "1,3,2,");
    IntList_remove(list, 2);  // the last node: the tail moves back
    IntList_append(list, 9);
    EXPECT_EQ(Contents(list), "1,3,9,");
    IntList_remove(list, 42);  // absent: unchanged
    EXPECT_EQ(Contents(list), "1,3,9,");

    IntList_remove(list, 1);
    IntList_remove(list, 3);
    IntList_remove(list, 9);
    EXPECT_EQ(list->first, nullptr);
    // In an empty list the tail holds the address of the list's own first link, not of a link in a
    // removed node.
    EXPECT_EQ(list->tail, &list->first);
    IntList_append(list, 5);
    EXPECT_EQ(Contents(list), "5,");
    IntList_delete(list);
}

TEST(PrintBits, LastByteFirstHighBitFirst)
{
    const uint8_t bytes[] = {0x01, 0x80};
    testing::internal::CaptureStdout();
    PrintBits(2, bytes);
    // Byte 0x80 is printed first as 10000000, then 0x01 as 00000001.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1000000000000001\n");
}

}  // namespace

}  // namespace utils_test
