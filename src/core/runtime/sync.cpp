/*
 * Wraps SDL mutexes, semaphores and condition variables in heap objects that carry a name and a
 * class for tracing. A mutex's owner is read without a lock, so for a thread that does not hold it
 * the value is only a hint for trace lines. A condition variable pairs its native object with a
 * private mutex and a counter: waiters sleep until the counter moves, and signallers move it
 * before waking them. The log's lock is itself a Mutex, so the Mutex code logs only through the
 * deferred call.
 */
#include "core/runtime/sync.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/threads.h"

namespace {

constexpr uint32_t kTraceBlocking = 1;

// Blocking is traced for the objects whose class asks for it, and only
// while the log is in debug mode: these lines (the draw queue's among them,
// many a second in play) are for finding lock trouble, not for a player.
bool Traced(uint32_t syncClass) { return (syncClass & kTraceBlocking) != 0 && GetLogLevel() >= log_Debug; }

// Returns only with the mutex held, so callers need no error path.
void LockNative(SDL_mutex* m)
{
    while (SDL_LockMutex(m) != 0)
        SDL_Delay(1);
}

void UnlockNative(SDL_mutex* m)
{
    while (SDL_UnlockMutex(m) != 0)
        SDL_Delay(1);
}

}  // namespace

struct Mutex {
    SDL_mutex* native;
    std::atomic<SDL_threadID> owner;  // 0 while free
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
    std::atomic<SDL_threadID> owner;
    std::atomic<int> depth;
    const char* name;
    uint32_t syncClass;
};

struct CondVar {
    SDL_cond* native;
    SDL_mutex* mutex;
    uint32_t generation;  // guarded by `mutex`
    const char* name;
    uint32_t syncClass;
};

// --- Mutex ------------------------------------------------------------------

Mutex* Mutex_create(const char* name, uint32_t syncClass)
{
    // The log's own lock is a Mutex: failures here log through the deferred
    // call, which takes no lock.
    Mutex* m = static_cast<Mutex*>(std::malloc(sizeof(Mutex)));
    // The block comes from malloc because HMalloc reports failure through LogMessage, which uses
    // the log's lock. A failed malloc skips the SDL call and leaves `native` null, so one test
    // covers both failures.
    SDL_mutex* native = m ? SDL_CreateMutex() : nullptr;
    if (!native) {
        LogMessageDeferred(log_Fatal, "Could not initialize mutex '%s':aborting.", name);
        std::exit(1);
    }
    new (&m->owner) std::atomic<SDL_threadID>(0);
    m->native = native;
    m->name = name;
    m->syncClass = syncClass;
    return m;
}

void Mutex_destroy(Mutex* m)
{
    if (!m)
        return;
    SDL_DestroyMutex(m->native);
    std::free(m);
}

void Mutex_lock(Mutex* m)
{
    // The owner may change between this test and the lock, so the line tells of likely blocking,
    // not certain blocking.
    if (Traced(m->syncClass) && m->owner.load(std::memory_order_relaxed) != 0)
        LogMessageDeferred(log_Debug, "Thread '%s' blocking on mutex '%s'", Thread_currentName(), m->name);
    LockNative(m->native);
    m->owner.store(SDL_ThreadID(), std::memory_order_relaxed);
}

void Mutex_unlock(Mutex* m)
{
    // Cleared while the mutex is still held; after the unlock, this store could wipe out the next
    // holder's id.
    m->owner.store(0, std::memory_order_relaxed);
    UnlockNative(m->native);
}

// --- Semaphore --------------------------------------------------------------

Semaphore* Semaphore_create(uint32_t initial, const char* name, uint32_t syncClass)
{
    SDL_sem* native = SDL_CreateSemaphore(initial);
    if (!native) {
        LogMessage(log_Fatal, "Could not initialize semaphore '%s': aborting.", name);
        std::exit(1);
    }
    Semaphore* s = static_cast<Semaphore*>(HMalloc(sizeof(Semaphore)));
    s->native = native;
    s->name = name;
    s->syncClass = syncClass;
    return s;
}

void Semaphore_destroy(Semaphore* s)
{
    if (!s)
        return;
    SDL_DestroySemaphore(s->native);
    HFree(s);
}

void Semaphore_wait(Semaphore* s)
{
    // Sampled once so that the two trace lines come as a pair. Another thread may post or take a
    // count before the wait below, so the value decides only about logging.
    const bool trace = Traced(s->syncClass) && SDL_SemValue(s->native) == 0;
    if (trace)
        LogMessage(log_Debug, "Thread '%s' blocking on semaphore '%s'", Thread_currentName(), s->name);
    while (SDL_SemWait(s->native) == -1)
        SDL_Delay(1);
    if (trace)
        LogMessage(log_Debug, "Thread '%s' awakens, released from semaphore '%s'", Thread_currentName(), s->name);
}

void Semaphore_post(Semaphore* s)
{
    while (SDL_SemPost(s->native) == -1)
        SDL_Delay(1);
}

// --- RecursiveMutex ---------------------------------------------------------

RecursiveMutex* RecursiveMutex_create(const char* name, uint32_t syncClass)
{
    SDL_mutex* native = SDL_CreateMutex();
    if (!native) {
        LogMessage(log_Fatal, "Could not initialize recursive mutex '%s': aborting.", name);
        std::exit(1);
    }
    RecursiveMutex* m = static_cast<RecursiveMutex*>(HMalloc(sizeof(RecursiveMutex)));
    new (&m->owner) std::atomic<SDL_threadID>(0);
    new (&m->depth) std::atomic<int>(0);
    m->native = native;
    m->name = name;
    m->syncClass = syncClass;
    return m;
}

void RecursiveMutex_destroy(RecursiveMutex* m)
{
    if (!m)
        return;
    SDL_DestroyMutex(m->native);
    HFree(m);
}

void RecursiveMutex_lock(RecursiveMutex* m)
{
    const SDL_threadID self = SDL_ThreadID();
    // Only the calling thread stores its own id as owner, so a match proves that it already holds
    // the mutex, and relaxed loads are enough.
    if (m->depth.load(std::memory_order_relaxed) != 0 && m->owner.load(std::memory_order_relaxed) == self) {
        m->depth.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (Traced(m->syncClass) && m->owner.load(std::memory_order_relaxed) != 0)
        LogMessage(log_Debug, "Thread '%s' blocking on '%s'", Thread_currentName(), m->name);
    LockNative(m->native);
    m->owner.store(self, std::memory_order_relaxed);
    m->depth.fetch_add(1, std::memory_order_relaxed);
}

void RecursiveMutex_unlock(RecursiveMutex* m)
{
    if (m->depth.load(std::memory_order_relaxed) != 0 && m->owner.load(std::memory_order_relaxed) == SDL_ThreadID()) {
        // fetch_sub returns the old depth: after two locks the first unlock sees 2 and keeps
        // `native` locked, the second sees 1 and releases it.
        if (m->depth.fetch_sub(1, std::memory_order_relaxed) == 1) {
            m->owner.store(0, std::memory_order_relaxed);
            UnlockNative(m->native);
        }
        return;
    }
    LogMessage(log_Debug, "'%s' attempted to unlock %s when it didn't hold it", Thread_currentName(), m->name);
}

// The depth of whichever thread holds the mutex, not necessarily the caller's; 0 while it is free.
int RecursiveMutex_depth(RecursiveMutex* m) { return m->depth.load(std::memory_order_relaxed); }

// --- CondVar ----------------------------------------------------------------

CondVar* CondVar_create(const char* name, uint32_t syncClass)
{
    SDL_cond* native = SDL_CreateCond();
    SDL_mutex* mutex = SDL_CreateMutex();
    if (!native || !mutex) {
        LogMessage(log_Fatal, "Could not initialize condition variable '%s': aborting.", name);
        std::exit(1);
    }
    CondVar* c = static_cast<CondVar*>(HMalloc(sizeof(CondVar)));
    c->native = native;
    c->mutex = mutex;
    c->generation = 0;
    c->name = name;
    c->syncClass = syncClass;
    return c;
}

// No thread may still be waiting: a woken waiter reads the generation and unlocks the mutex
// through this memory.
void CondVar_destroy(CondVar* c)
{
    if (!c)
        return;
    SDL_DestroyCond(c->native);
    SDL_DestroyMutex(c->mutex);
    HFree(c);
}

// Waits with the variable's mutex held until the generation differs from
// `seen`.
static void WaitLocked(CondVar* c, uint32_t seen)
{
    const bool trace = Traced(c->syncClass);
    if (trace && c->generation == seen)
        LogMessage(log_Debug, "Thread '%s' waiting for signal from '%s'", Thread_currentName(), c->name);
    // SDL_CondWait releases the mutex while asleep and holds it again on return, so the generation
    // is read under the lock. Testing for inequality also works when the counter wraps from
    // 0xFFFFFFFF to 0.
    while (c->generation == seen) {
        if (SDL_CondWait(c->native, c->mutex) != 0)
            SDL_Delay(1);
    }
    if (trace)
        LogMessage(log_Debug, "Thread '%s' received signal from '%s', awakening.", Thread_currentName(), c->name);
}

void CondVar_wait(CondVar* c)
{
    LockNative(c->mutex);
    // The generation is read in the same hold of the mutex that the wait starts from, so no signal
    // can slip in between.
    WaitLocked(c, c->generation);
    UnlockNative(c->mutex);
}

uint32_t CondVar_generation(CondVar* c)
{
    LockNative(c->mutex);
    uint32_t gen = c->generation;
    UnlockNative(c->mutex);
    return gen;
}

void CondVar_waitSince(CondVar* c, uint32_t generation)
{
    LockNative(c->mutex);
    WaitLocked(c, generation);
    UnlockNative(c->mutex);
}

void CondVar_waitFor(CondVar* c, bool (*ready)(void* arg), void* arg)
{
    for (;;) {
        uint32_t gen = CondVar_generation(c);
        if (ready(arg))
            return;
        CondVar_waitSince(c, gen);
    }
}

// The counter moves before the wake, since a woken waiter that found it unchanged would sleep
// again. A second waiter whose native wait ends for another reason also sees the new value and
// returns, so callers must not count on exactly one being released.
void CondVar_signal(CondVar* c)
{
    LockNative(c->mutex);
    ++c->generation;
    SDL_CondSignal(c->native);
    UnlockNative(c->mutex);
}

// One step of the counter is enough for all current waiters, as each compares it with the value it
// saw before.
void CondVar_broadcast(CondVar* c)
{
    LockNative(c->mutex);
    ++c->generation;
    SDL_CondBroadcast(c->native);
    UnlockNative(c->mutex);
}
