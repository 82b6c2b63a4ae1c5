// A binary min-heap of object pointers. Every object stored in a heap begins
// with a 32-bit field in which the heap keeps the object's current position,
// so an object can be removed without a search.
#pragma once

#include <cstddef>
#include <cstdint>

// Negative when a sorts before b, 0 when equal, positive otherwise.
typedef int (*HeapCompare)(const void* a, const void* b);

struct Heap;

// Capacity: the smallest power of two not below the larger of the two sizes
// (at least 1). The heap halves its capacity when a removal leaves fewer
// objects than ceil(minFillQuotient * capacity / 2) and more than minSize.
Heap* Heap_new(HeapCompare compare, size_t initialSize, size_t minSize, double minFillQuotient);
// Frees the heap, not its objects.
void Heap_delete(Heap* heap);
void Heap_add(Heap* heap, void* object);
// The smallest object, or null when the heap is empty.
void* Heap_first(const Heap* heap);
// Removes and returns the smallest object, or null when the heap is empty.
void* Heap_pop(Heap* heap);
// Removes `object`, which must be in this heap.
void Heap_remove(Heap* heap, void* object);
size_t Heap_count(const Heap* heap);
bool Heap_hasMore(const Heap* heap);
size_t Heap_capacity(const Heap* heap);
