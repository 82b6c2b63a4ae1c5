/*
 * Wraps SDL threads in small heap records. A caller spawns a thread, waits for it and then frees
 * the record, in that order, because freeing does not join. The system setup and lifecycle hooks
 * do nothing here.
 */
#include "core/threads.h"

#include <SDL.h>

#include "core/memory.h"
#include "core/sync.h"

struct Thread {
    SDL_Thread* native;
    const char* name;
};

void InitThreadSystem(void) {}
void UninitThreadSystem(void) {}

// The stack size is ignored. The record keeps the name pointer itself, so the string must outlive
// it.
Thread* SpawnThread(ThreadFunction func, void* data, uint32_t, const char* name)
{
    Thread* t = static_cast<Thread*>(HMalloc(sizeof(Thread)));
    t->name = name;
    t->native = SDL_CreateThread(func, name, data);
    if (!t->native) {
        HFree(t);
        return nullptr;
    }
    return t;
}

// Starts the thread at once and always gives null, so the caller cannot wait for it.
Thread* SpawnThreadDeferred(ThreadFunction func, void* data, uint32_t stackSize, const char* name)
{
    SpawnThread(func, data, stackSize, name);
    return nullptr;
}

void ProcessThreadLifecycle(void) {}

void Thread_wait(Thread* thread, int* status) { SDL_WaitThread(thread->native, status); }
void Thread_free(Thread* thread) { HFree(thread); }

ThreadLocal* ThreadLocal_create(void)
{
    ThreadLocal* tl = static_cast<ThreadLocal*>(HMalloc(sizeof(ThreadLocal)));
    tl->flushSem = Semaphore_create(0, "FlushGraphics", 4);
    return tl;
}

void ThreadLocal_destroy(ThreadLocal* tl)
{
    // The semaphore is reached through the record, so it goes first.
    Semaphore_destroy(tl->flushSem);
    HFree(tl);
}

ThreadLocal* ThreadLocal_current(void) { return nullptr; }
