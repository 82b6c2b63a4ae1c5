/*
 * Stores object pointers in an array ordered as a binary tree, where the children of slot i are 2i
 * + 1 and 2i + 2 and no child sorts before its parent. Whenever an object moves, its new slot is
 * written into its first 32 bits, which lets Heap_remove find it directly. With one such field, an
 * object can be in only one heap at a time.
 */
#include "core/runtime/heap.h"

#include <cmath>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"

struct Heap {
    HeapCompare compare;
    size_t minSize;
    double minFillQuotient;
    void** items;
    size_t count;
    size_t capacity;
    size_t shrinkThreshold;
};

static void SetIndex(void* object, size_t index)
{
    uint32_t i = static_cast<uint32_t>(index);
    std::memcpy(object, &i, sizeof i);
}

static size_t GetIndex(const void* object)
{
    uint32_t i;
    std::memcpy(&i, object, sizeof i);
    return i;
}

static void SetCapacity(Heap* heap, size_t capacity)
{
    heap->items = static_cast<void**>(HRealloc(heap->items, capacity * sizeof(void*)));
    heap->capacity = capacity;
    // With a quotient of 0.8, capacity 16 gives ceil(6.4) = 7: a removal that leaves 6, with
    // minSize below that, halves it to 8, where the threshold is ceil(3.2) = 4. A quotient of at
    // most 1 keeps the remaining objects within the halved array.
    heap->shrinkThreshold = static_cast<size_t>(std::ceil(heap->minFillQuotient * static_cast<double>(capacity) / 2.0));
}

Heap* Heap_new(HeapCompare compare, size_t initialSize, size_t minSize, double minFillQuotient)
{
    Heap* heap = static_cast<Heap*>(HMalloc(sizeof(Heap)));
    heap->compare = compare;
    heap->minSize = minSize;
    heap->minFillQuotient = minFillQuotient;
    heap->items = nullptr;
    heap->count = 0;
    size_t wanted = initialSize > minSize ? initialSize : minSize;
    size_t capacity = 1;
    while (capacity < wanted)
        capacity <<= 1;
    SetCapacity(heap, capacity);
    return heap;
}

void Heap_delete(Heap* heap)
{
    if (!heap)
        return;
    HFree(heap->items);
    HFree(heap);
}

// Treats pos as a hole and moves parents down into it until object fits, so the old content of pos
// is not read.
static void SiftUp(Heap* heap, size_t pos, void* object)
{
    while (pos > 0) {
        size_t parent = (pos - 1) / 2;
        if (heap->compare(heap->items[parent], object) <= 0)
            break;
        heap->items[pos] = heap->items[parent];
        SetIndex(heap->items[pos], pos);
        pos = parent;
    }
    heap->items[pos] = object;
    SetIndex(object, pos);
}

static void SiftDown(Heap* heap, size_t pos, void* object)
{
    for (;;) {
        size_t left = 2 * pos + 1;
        size_t right = left + 1;
        size_t child;
        if (right < heap->count)
            child = heap->compare(heap->items[right], heap->items[left]) < 0 ? right : left;
        else if (left < heap->count)
            child = left;
        else
            break;
        if (heap->compare(object, heap->items[child]) <= 0)
            break;
        heap->items[pos] = heap->items[child];
        SetIndex(heap->items[pos], pos);
        pos = child;
    }
    heap->items[pos] = object;
    SetIndex(object, pos);
}

void Heap_add(Heap* heap, void* object)
{
    if (heap->count == heap->capacity)
        SetCapacity(heap, heap->capacity * 2);
    size_t pos = heap->count++;
    SiftUp(heap, pos, object);
}

void* Heap_first(const Heap* heap) { return heap->count ? heap->items[0] : nullptr; }

static void RemoveAt(Heap* heap, size_t pos)
{
    --heap->count;
    // The last object fills the hole. Coming from another branch, it may sort before the hole's
    // parent: in 1 10 2 11 12 3 4, removing 11 puts 4 under 10, so it must go up, not down.
    if (heap->count != 0 && pos != heap->count) {
        void* last = heap->items[heap->count];
        if (pos > 0 && heap->compare(last, heap->items[(pos - 1) / 2]) < 0)
            SiftUp(heap, pos, last);
        else
            SiftDown(heap, pos, last);
    }
    if (heap->count < heap->shrinkThreshold && heap->minSize < heap->count)
        SetCapacity(heap, heap->capacity / 2);
}

void* Heap_pop(Heap* heap)
{
    if (heap->count == 0)
        return nullptr;
    void* first = heap->items[0];
    RemoveAt(heap, 0);
    return first;
}

void Heap_remove(Heap* heap, void* object)
{
    size_t pos = GetIndex(object);
    // A popped object keeps its old index, so the slot must also hold this very object.
    if (pos >= heap->count || heap->items[pos] != object) {
        LogMessage(log_Error, "BUG: Heap_remove(): object is not in the heap");
        return;
    }
    RemoveAt(heap, pos);
}

size_t Heap_count(const Heap* heap) { return heap->count; }
bool Heap_hasMore(const Heap* heap) { return heap->count != 0; }
size_t Heap_capacity(const Heap* heap) { return heap->capacity; }
