// Pooled doubly linked queues of fixed-size records. Every record starts
// with a QueueLink; the queue owns one pool of `capacity` records and hands
// them out from a free list, so nothing is allocated while the game runs.
#pragma once

#include <cstdint>

struct QueueLink {
    QueueLink* pred;  // previous record; null at the head
    QueueLink* succ;  // next record; null at the tail (chains the free list too)
};

struct LinkQueue {
    QueueLink* head;
    QueueLink* tail;
    uint8_t* pool;
    QueueLink* freeList;
    uint16_t linkSize;
    uint8_t capacity;
};

// Allocates the pool (the record size rounded up to a pointer's alignment)
// and chains every record into the free list in
// ascending address order; 1, or 0 when the pool could not be made.
int InitQueue(LinkQueue* queue, unsigned capacity, uint16_t linkSize);
// Frees the pool; 1.
int UninitQueue(LinkQueue* queue);
// Empties the queue and makes every record of the pool free again.
void ReinitQueue(LinkQueue* queue);
// Pops the first free record (contents kept), or null with a debug line.
QueueLink* AllocLink(LinkQueue* queue);
// Pushes a removed record onto the front of the free list.
void FreeLink(LinkQueue* queue, QueueLink* link);
void AppendLink(LinkQueue* queue, QueueLink* link);
// Links `link` before `before`; a null `before` appends.
void InsertLink(LinkQueue* queue, QueueLink* link, QueueLink* before);
// Unlinks without freeing; the record keeps its own pred and succ.
void RemoveLink(LinkQueue* queue, QueueLink* link);
unsigned CountLinks(const LinkQueue* queue);
// Reads each record's successor before calling `fn`, which may therefore
// remove and free the record it is given.
void ForEachLink(LinkQueue* queue, void (*fn)(QueueLink* link, void* arg), void* arg);
// The n-th record from the head (0 the head), null past the end.
QueueLink* GetLinkByIndex(const LinkQueue* queue, unsigned n);
// The number of records before `link` (which must be in the queue).
unsigned GetLinkIndex(const LinkQueue* queue, const QueueLink* link);

// A record's typed view: records are plain structs whose first member is
// their QueueLink.
template <typename T>
T* LinkAs(QueueLink* link)
{
    return reinterpret_cast<T*>(link);
}
