/*
 * Holds independent helpers that share no state; the list functions work on heap nodes that the
 * list owns.
 */
#include "core/runtime/utils.h"

#include <cstdio>

#include "core/runtime/memory.h"

uint16_t IntSqrt(uint32_t n)
{
    uint32_t root = 0;
    uint32_t bit = 1u << 30;
    // Starts at the largest power of four not above n; for 0 it drops to 0 and the root is 0. For
    // n = 10, bit 4 leaves n = 6 and root = 4, then bit 1 leaves n = 1 and root = 3.
    while (bit > n)
        bit >>= 2;
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<uint16_t>(root);
}

uint32_t Crc32String(const char* s)
{
    // Only null needs this test: an empty string would give ~0xFFFFFFFF, also 0.
    if (!s || *s == '\0')
        return 0;
    uint32_t c = 0xFFFFFFFFu;
    for (; *s; ++s) {
        c ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*s)));
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ ((c & 1u) ? 0xEDB88320u : 0u);
    }
    return ~c;
}

IntList* IntList_new(void)
{
    IntList* list = static_cast<IntList*>(HMalloc(sizeof(IntList)));
    list->first = nullptr;
    list->tail = &list->first;
    return list;
}

void IntList_delete(IntList* list)
{
    IntListNode* node = list->first;
    while (node) {
        IntListNode* next = node->next;
        HFree(node);
        node = next;
    }
    HFree(list);
}

void IntList_append(IntList* list, int value)
{
    IntListNode* node = static_cast<IntListNode*>(HMalloc(sizeof(IntListNode)));
    node->value = value;
    node->next = nullptr;
    *list->tail = node;
    list->tail = &node->next;
}

void IntList_remove(IntList* list, int value)
{
    for (IntListNode** link = &list->first; *link; link = &(*link)->next) {
        IntListNode* node = *link;
        if (node->value != value)
            continue;
        *link = node->next;
        // When the last node goes, `tail` must move back to the link that held it, or the next
        // append would write into freed memory.
        if (!node->next)
            list->tail = link;
        HFree(node);
        return;
    }
}

void PrintBits(size_t count, const uint8_t* bytes)
{
    // Bytes 0x01, 0x80 print as 1000000000000001; a count of 0 prints just the line end.
    for (size_t i = count; i-- > 0;) {
        for (int bit = 7; bit >= 0; --bit)
            std::printf("%u", static_cast<unsigned>((bytes[i] >> bit) & 1u));
    }
    std::printf("\n");
}
