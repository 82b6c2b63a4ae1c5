/*
 * Keeps a first-in, first-out list of functions to run later. Adding, removing and unlinking
 * happen under one lock, but each function runs with the lock released, after its entry has left
 * the list. Callback_init creates the lock; without it the list works unlocked.
 */
#include "core/runtime/callbacks.h"

#include "core/runtime/memory.h"
#include "core/runtime/sync.h"

struct CallbackEntry {
    CallbackEntry* next;
    CallbackFunction func;
    void* arg;
};

namespace {

// `g_head` is a list head without a function; `g_tail` is the last entry,
// or the head itself when the list is empty; `g_end` is the last entry the
// processing in progress runs, or the head when none.
CallbackEntry g_head;
CallbackEntry* g_tail = &g_head;
CallbackEntry* g_end = &g_head;
Mutex* g_lock;

struct Locked {
    Locked() { if (g_lock) Mutex_lock(g_lock); }
    ~Locked() { if (g_lock) Mutex_unlock(g_lock); }
};

}  // namespace

void Callback_init(void)
{
    g_head.next = nullptr;
    g_tail = &g_head;
    g_end = &g_head;
    if (!g_lock)
        g_lock = Mutex_create("Callback List Lock", 1);
}

void Callback_uninit(void)
{
    // Walks the list without the lock, so other threads must have stopped using it.
    CallbackEntry* entry = g_head.next;
    while (entry) {
        CallbackEntry* next = entry->next;
        HFree(entry);
        entry = next;
    }
    g_head.next = nullptr;
    g_tail = &g_head;
    g_end = &g_head;
    Mutex_destroy(g_lock);
    g_lock = nullptr;
}

CallbackEntry* Callback_add(CallbackFunction func, void* arg)
{
    CallbackEntry* entry = static_cast<CallbackEntry*>(HMalloc(sizeof(CallbackEntry)));
    entry->next = nullptr;
    entry->func = func;
    entry->arg = arg;
    Locked lock;
    g_tail->next = entry;
    g_tail = entry;
    return entry;
}

bool Callback_remove(CallbackEntry* entry)
{
    {
        Locked lock;
        CallbackEntry* prev = &g_head;
        // Only addresses are compared, so an entry that has already left the list is not read.
        while (prev->next && prev->next != entry)
            prev = prev->next;
        if (!prev->next)
            return false;
        prev->next = entry->next;
        if (g_tail == entry)
            g_tail = prev;
        // Processing stops at g_end, so it steps back to the entry before: with A already run and
        // B the end, removing B makes it the head and the run finishes.
        if (g_end == entry)
            g_end = prev;
    }
    HFree(entry);
    return true;
}

void Callback_process(void)
{
    {
        Locked lock;
        g_end = g_tail;
    }
    for (;;) {
        CallbackEntry* entry;
        {
            Locked lock;
            // While g_end is not the head, the list holds at least that entry, so g_head.next is
            // not null.
            if (g_end == &g_head)
                return;
            entry = g_head.next;
            g_head.next = entry->next;
            if (g_tail == entry)
                g_tail = &g_head;
            if (g_end == entry)
                g_end = &g_head;
        }
        entry->func(entry->arg);
        HFree(entry);
    }
}

bool Callback_havePending(void)
{
    Locked lock;
    return g_head.next != nullptr;
}
