/*
 * Keeps fixed-size records in one pool per queue, each either on the free list or in the hands of
 * a caller who links it into the queue. A record goes from AllocLink to AppendLink or InsertLink,
 * and back through RemoveLink and then FreeLink; InitQueue must come first. Both lists chain
 * through succ, so a record can be on only one of them at a time.
 */
#include "game/state/link_queue.h"

#include "core/runtime/log.h"
#include "core/runtime/memory.h"

namespace {

void ChainFreeList(LinkQueue* queue)
{
    queue->freeList = nullptr;
    if (queue->capacity == 0 || !queue->pool)
        return;
    QueueLink* next = nullptr;
    // Walks from the last record down, so with capacity 3 the chain ends up as 0, 1, 2 and the
    // lowest address is handed out first.
    for (int i = queue->capacity - 1; i >= 0; --i) {
        auto* link = reinterpret_cast<QueueLink*>(queue->pool + static_cast<size_t>(i) * queue->linkSize);
        link->succ = next;
        next = link;
    }
    queue->freeList = next;
}

}  // namespace

int InitQueue(LinkQueue* queue, unsigned capacity, uint16_t linkSize)
{
    // Held in eight bits, so the capacity must not exceed 255.
    queue->capacity = static_cast<uint8_t>(capacity);
    // Records hold pointers: their size is kept a multiple of a pointer's
    // alignment so that every record of the pool is aligned.
    constexpr uint16_t align = alignof(QueueLink);
    // With 8-byte pointer alignment a size of 108 becomes 112, while 56 stays 56.
    queue->linkSize = static_cast<uint16_t>((linkSize + align - 1) / align * align);
    queue->head = queue->tail = queue->freeList = nullptr;
    size_t bytes = static_cast<size_t>(queue->capacity) * queue->linkSize;
    // At least one byte is asked for, so a null pool means failure and not an empty queue.
    queue->pool = static_cast<uint8_t*>(HCalloc(bytes ? bytes : 1));
    if (!queue->pool)
        return 0;
    ChainFreeList(queue);
    return 1;
}

int UninitQueue(LinkQueue* queue)
{
    queue->head = queue->tail = queue->freeList = nullptr;
    HFree(queue->pool);
    queue->pool = nullptr;
    return 1;
}

void ReinitQueue(LinkQueue* queue)
{
    // Records still held by callers become free too, so pointers to them must be dropped.
    queue->head = queue->tail = queue->freeList = nullptr;
    if (queue->capacity == 0)
        return;
    ChainFreeList(queue);
}

QueueLink* AllocLink(LinkQueue* queue)
{
    QueueLink* link = queue->freeList;
    if (!link) {
        LogMessage(log_Debug, "AllocLink(): No more elements");
        return nullptr;
    }
    queue->freeList = link->succ;
    return link;
}

void FreeLink(LinkQueue* queue, QueueLink* link)
{
    // Overwrites succ, so the record must be out of the queue already.
    link->succ = queue->freeList;
    queue->freeList = link;
}

void AppendLink(LinkQueue* queue, QueueLink* link)
{
    link->pred = queue->tail;
    link->succ = nullptr;
    if (queue->tail)
        queue->tail->succ = link;
    else
        queue->head = link;
    queue->tail = link;
}

void InsertLink(LinkQueue* queue, QueueLink* link, QueueLink* before)
{
    if (!before) {
        AppendLink(queue, link);
        return;
    }
    // The old predecessor is copied before it is overwritten, because the last step reaches it
    // through link->pred.
    link->pred = before->pred;
    before->pred = link;
    link->succ = before;
    if (queue->head == before)
        queue->head = link;
    else
        link->pred->succ = link;
}

void RemoveLink(LinkQueue* queue, QueueLink* link)
{
    if (queue->head == link)
        queue->head = link->succ;
    else
        link->pred->succ = link->succ;
    if (queue->tail == link)
        queue->tail = link->pred;
    else
        link->succ->pred = link->pred;
}

unsigned CountLinks(const LinkQueue* queue)
{
    unsigned n = 0;
    for (QueueLink* l = queue->head; l; l = l->succ)
        ++n;
    return n;
}

void ForEachLink(LinkQueue* queue, void (*fn)(QueueLink* link, void* arg), void* arg)
{
    QueueLink* link = queue->head;
    while (link) {
        QueueLink* next = link->succ;
        fn(link, arg);
        link = next;
    }
}

QueueLink* GetLinkByIndex(const LinkQueue* queue, unsigned n)
{
    QueueLink* link = queue->head;
    while (link && n--)
        link = link->succ;
    return link;
}

unsigned GetLinkIndex(const LinkQueue* queue, const QueueLink* link)
{
    unsigned n = 0;
    for (QueueLink* l = queue->head; l && l != link; l = l->succ)
        ++n;
    return n;
}
