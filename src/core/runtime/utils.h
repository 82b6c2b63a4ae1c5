// Small utilities: integer square root, string CRC-32, a list of integers
// and a bit printer.
#pragma once

#include <cstddef>
#include <cstdint>

// floor(sqrt(n)), bit by bit.
uint16_t IntSqrt(uint32_t n);

// CRC-32 (polynomial 0xEDB88320) of a zero-terminated string; 0 for "".
// Each byte is taken as a signed char, so bytes 0x80-0xFF also flip the
// upper 24 bits; for plain ASCII text this is the standard CRC-32.
uint32_t Crc32String(const char* s);

struct IntListNode {
    int value;
    IntListNode* next;
};

// `tail` points where the next node's address goes: at `first` while the
// list is empty, else at the last node's `next`.
struct IntList {
    IntListNode* first;
    IntListNode** tail;
};

IntList* IntList_new(void);
void IntList_delete(IntList* list);
void IntList_append(IntList* list, int value);
// Unlinks and frees the first node holding `value`; a value not in the list
// leaves it unchanged.
void IntList_remove(IntList* list, int value);

// Prints the bits of `bytes`, last byte first, bit 7 to bit 0 of each, then
// a line end, on standard output.
void PrintBits(size_t count, const uint8_t* bytes);
