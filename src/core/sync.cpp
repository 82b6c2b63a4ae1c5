/*
 * Wraps SDL mutexes, semaphores and condition variables in heap structs that carry a name and a
 * class. A create call returns a complete object or ends the process through CreateFailed, so
 * callers need no null check; the matching destroy call releases the SDL object first and the
 * struct after it. Names are kept as pointers, so their text must outlive the object. The
 * recursive mutex does its own nesting count on top of an SDL mutex.
 */
#include "core/sync.h"

#include <SDL.h>

#include <cstdlib>

#include "core/log.h"

struct Mutex {
    SDL_mutex* native;
    const char* name;
    uint32_t syncClass;
};

struct Semaphore {
    SDL_sem* native;
    const char* name;
    uint32_t syncClass;
};

struct RecursiveMutex {
    SDL_mutex* native;
    const char* name;
    uint32_t syncClass;
    // SDL id of the holding thread, 0 while nobody holds the mutex.
    SDL_threadID owner;
    int depth;
};

struct CondVar {
    SDL_cond* native;
    // Exists for CondVar_wait: SDL_CondWait needs a locked mutex, which it releases while asleep
    // and takes again before it returns.
    SDL_mutex* mutex;
    const char* name;
    uint32_t syncClass;
};

// Never returns, which lets the create functions go on to fill in the object without another test.
[[noreturn]] static void CreateFailed(const char* what, const char* name)
{
    LogMessageDeferred(log_Fatal, "Could not initialize %s '%s':aborting.", what, name);
    std::exit(1);
}

Mutex* Mutex_create(const char* name, uint32_t syncClass)
{
    Mutex* m = static_cast<Mutex*>(std::malloc(sizeof(Mutex)));
    // The test stops at a failed malloc, so native is written only when there is a struct to hold
    // it.
    if (!m || !(m->native = SDL_CreateMutex()))
        CreateFailed("mutex", name);
    m->name = name;
    m->syncClass = syncClass;
    return m;
}
void Mutex_destroy(Mutex* m)
{
    SDL_DestroyMutex(m->native);
    std::free(m);
}
void Mutex_lock(Mutex* m) { SDL_LockMutex(m->native); }
void Mutex_unlock(Mutex* m) { SDL_UnlockMutex(m->native); }

Semaphore* Semaphore_create(uint32_t initial, const char* name, uint32_t syncClass)
{
    Semaphore* s = static_cast<Semaphore*>(std::malloc(sizeof(Semaphore)));
    if (!s || !(s->native = SDL_CreateSemaphore(initial)))
        CreateFailed("semaphore", name);
    s->name = name;
    s->syncClass = syncClass;
    return s;
}
void Semaphore_destroy(Semaphore* s)
{
    SDL_DestroySemaphore(s->native);
    std::free(s);
}
void Semaphore_wait(Semaphore* s) { SDL_SemWait(s->native); }
void Semaphore_post(Semaphore* s) { SDL_SemPost(s->native); }

RecursiveMutex* RecursiveMutex_create(const char* name, uint32_t syncClass)
{
    RecursiveMutex* m = static_cast<RecursiveMutex*>(std::malloc(sizeof(RecursiveMutex)));
    if (!m || !(m->native = SDL_CreateMutex()))
        CreateFailed("mutex", name);
    m->name = name;
    m->syncClass = syncClass;
    m->owner = 0;
    m->depth = 0;
    return m;
}
void RecursiveMutex_destroy(RecursiveMutex* m)
{
    SDL_DestroyMutex(m->native);
    std::free(m);
}
// The holder only raises the depth, and the SDL mutex is taken once. Two locks and two unlocks
// take the depth through 1, 2, 1, 0, with a single SDL_UnlockMutex at the end.
void RecursiveMutex_lock(RecursiveMutex* m)
{
    SDL_threadID self = SDL_ThreadID();
    if (m->owner == self) {
        ++m->depth;
        return;
    }
    SDL_LockMutex(m->native);
    m->owner = self;
    m->depth = 1;
}
void RecursiveMutex_unlock(RecursiveMutex* m)
{
    if (--m->depth == 0) {
        // Cleared while the mutex is still held: after the release another thread may have stored
        // its own id, which a late clear would wipe out.
        m->owner = 0;
        SDL_UnlockMutex(m->native);
    }
}
// Gives the holder's depth, whichever thread asks.
int RecursiveMutex_depth(RecursiveMutex* m) { return m->depth; }

CondVar* CondVar_create(const char* name, uint32_t syncClass)
{
    CondVar* c = static_cast<CondVar*>(std::malloc(sizeof(CondVar)));
    if (!c || !(c->native = SDL_CreateCond()) || !(c->mutex = SDL_CreateMutex()))
        CreateFailed("condition", name);
    c->name = name;
    c->syncClass = syncClass;
    return c;
}
void CondVar_destroy(CondVar* c)
{
    SDL_DestroyCond(c->native);
    SDL_DestroyMutex(c->mutex);
    std::free(c);
}
void CondVar_wait(CondVar* c)
{
    SDL_LockMutex(c->mutex);
    SDL_CondWait(c->native, c->mutex);
    SDL_UnlockMutex(c->mutex);
}
void CondVar_signal(CondVar* c) { SDL_CondSignal(c->native); }
void CondVar_broadcast(CondVar* c) { SDL_CondBroadcast(c->native); }
