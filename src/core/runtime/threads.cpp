/*
 * Creates and joins threads on the main thread, working from two arrays of slots under one
 * lifecycle mutex. A spawn call fills a slot and wakes the main loop; ServeLifecycle then creates
 * the thread, which runs its function inside ThreadEntry and finally puts itself into a join slot
 * for a later pass. A second mutex guards the list of live threads, which serves name lookups.
 * InitThreadSystem has to run first, and the main thread has to keep making passes, or callers
 * waiting in SpawnThread stay blocked.
 */
#include "core/runtime/threads.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>

#include "core/runtime/log.h"
#include "core/runtime/main_wake.h"
#include "core/runtime/memory.h"
#include "core/runtime/sync.h"

// Allocated by CreateThread and freed once the main thread has joined it, so a pointer to it must
// not be used after that pass. The name is kept as a pointer, not copied: its string has to
// outlive the thread.
struct Thread {
    SDL_Thread* native;
    SDL_threadID id;
    const char* name;
    ThreadLocal* localData;
    Thread* next;  // live-thread list, newest first
};

namespace {

// With `done` set, the waiting SpawnThread owns the request and frees it; with `done` null,
// whoever serves the slot frees it.
struct SpawnRequest {
    ThreadFunction func;
    void* data;
    uint32_t stackSize;
    Semaphore* done;  // null for a deferred request
    Thread* thread;
    const char* name;
};

// Passes to the new thread, which frees it along with the semaphore. CreateThread frees both
// itself only when no native thread came into being.
struct StartRecord {
    ThreadFunction func;
    void* data;
    SDL_sem* start;
    Thread* thread;
};

SDL_mutex* g_threadListMutex;
Thread* g_liveThreads;
Mutex* g_lifecycleMutex;
SpawnRequest* g_pendingSpawns[LIFECYCLE_SIZE];
Thread* g_pendingJoins[LIFECYCLE_SIZE];
std::atomic<SDL_threadID> g_mainThreadId{0};
std::atomic<int> g_unjoined{0};
thread_local ThreadLocal* t_local;

[[noreturn]] void LifecycleFull(void)
{
    LogMessage(log_Fatal,
               "Thread Lifecycle array filled.  This is a fatal error!  Make LIFECYCLE_SIZE something "
               "larger than %d.",
               LIFECYCLE_SIZE);
    std::exit(1);
}

// Puts `item` into the first free of the lifecycle slots, under the
// lifecycle mutex; no free slot is fatal.
template <typename T>
void PutInFreeSlot(T* (&slots)[LIFECYCLE_SIZE], T* item)
{
    // Search and store happen under one lock, so two threads cannot take the same slot. Eight
    // entries may wait in an array; a ninth before the next pass ends the program.
    Mutex_lock(g_lifecycleMutex);
    int slot = 0;
    while (slot < LIFECYCLE_SIZE && slots[slot])
        ++slot;
    if (slot == LIFECYCLE_SIZE) {
        Mutex_unlock(g_lifecycleMutex);
        LifecycleFull();
    }
    slots[slot] = item;
    Mutex_unlock(g_lifecycleMutex);
    MainWake_post();  // the main loop serves the slots
}

int ThreadEntry(void* arg)
{
    StartRecord* start = static_cast<StartRecord*>(arg);
    // The creator posts this only after the thread is in the live list.
    SDL_SemWait(start->start);
    SDL_DestroySemaphore(start->start);
    ThreadFunction func = start->func;
    void* data = start->data;
    Thread* thread = start->thread;
    HFree(start);

    // SDL knows a thread's id only once it runs.
    SDL_LockMutex(g_threadListMutex);
    thread->id = SDL_ThreadID();
    SDL_UnlockMutex(g_threadListMutex);
    t_local = thread->localData;
    int result = func(data);

    // The thread leaves the list before it queues for joining, since the record is freed after the
    // join and the list would still point at it. The list mutex is released before PutInFreeSlot
    // takes the lifecycle mutex: CreateThread takes the list mutex with the lifecycle mutex
    // already held, so nesting them the other way round here could deadlock.
    SDL_LockMutex(g_threadListMutex);
    for (Thread** link = &g_liveThreads; *link; link = &(*link)->next) {
        if (*link == thread) {
            *link = thread->next;
            break;
        }
    }
    SDL_UnlockMutex(g_threadListMutex);

    t_local = nullptr;
    ThreadLocal_destroy(thread->localData);
    thread->localData = nullptr;

    PutInFreeSlot(g_pendingJoins, thread);
    return result;
}

// Main thread, with the lifecycle mutex held.
Thread* CreateThread(const SpawnRequest* req)
{
    Thread* thread = static_cast<Thread*>(HMalloc(sizeof(Thread)));
    thread->name = req->name;
    thread->id = 0;
    thread->next = nullptr;
    thread->localData = ThreadLocal_create();

    StartRecord* start = static_cast<StartRecord*>(HMalloc(sizeof(StartRecord)));
    start->func = req->func;
    start->data = req->data;
    start->start = SDL_CreateSemaphore(0);
    start->thread = thread;
    SDL_Thread* native = start->start ? SDL_CreateThread(ThreadEntry, req->name, start) : nullptr;
    if (!native) {
        if (start->start)
            SDL_DestroySemaphore(start->start);
        ThreadLocal_destroy(thread->localData);
        HFree(start);
        HFree(thread);
        return nullptr;
    }
    thread->native = native;
    g_unjoined.fetch_add(1);

    // Linking comes before the post. A thread with a very short function could otherwise look for
    // itself in the list before it was there, and be linked afterwards for good.
    SDL_LockMutex(g_threadListMutex);
    thread->next = g_liveThreads;
    g_liveThreads = thread;
    SDL_UnlockMutex(g_threadListMutex);
    SDL_SemPost(start->start);
    return thread;
}

// Serves the spawn slots and then the join slots; lifecycle mutex held.
void ServeLifecycle(void)
{
    for (SpawnRequest*& req : g_pendingSpawns) {
        if (!req)
            continue;
        // The result is stored before the post, because the woken SpawnThread reads it and frees
        // the request. After the post only the slot may be touched.
        req->thread = CreateThread(req);
        if (req->done)
            Semaphore_post(req->done);
        else
            HFree(req);
        req = nullptr;
    }
    for (Thread*& thread : g_pendingJoins) {
        if (!thread)
            continue;
        // A thread appears in a slot only after releasing the lifecycle mutex, so it does not need
        // that mutex again to end while this pass waits holding it. Threads created in the loop
        // above cannot queue until this pass has released the mutex.
        SDL_WaitThread(thread->native, nullptr);
        HFree(thread);
        thread = nullptr;
        g_unjoined.fetch_sub(1);
    }
}

SpawnRequest* NewRequest(ThreadFunction func, void* data, uint32_t stackSize, const char* name)
{
    SpawnRequest* req = static_cast<SpawnRequest*>(HMalloc(sizeof(SpawnRequest)));
    req->func = func;
    req->data = data;
    req->stackSize = stackSize;  // carried, not applied: SDL picks the stack size
    req->done = nullptr;
    req->thread = nullptr;
    req->name = name;
    return req;
}

}  // namespace

void InitThreadSystem(void)
{
    g_mainThreadId.store(SDL_ThreadID());
    g_threadListMutex = SDL_CreateMutex();
    if (!g_threadListMutex) {
        LogMessage(log_Fatal, "Could not initialize mutex 'thread list': aborting.");
        std::exit(1);
    }
    g_liveThreads = nullptr;
    g_lifecycleMutex = Mutex_create("Thread Lifecycle Mutex", 8);
    for (int i = 0; i < LIFECYCLE_SIZE; ++i) {
        g_pendingSpawns[i] = nullptr;
        g_pendingJoins[i] = nullptr;
    }
}

void UninitThreadSystem(void)
{
    // Null when the system was never started or has already been shut down.
    if (!g_lifecycleMutex)
        return;
    // Join what has ended already; requests nobody will serve any more are
    // answered with no thread.
    Mutex_lock(g_lifecycleMutex);
    for (SpawnRequest*& req : g_pendingSpawns) {
        if (!req)
            continue;
        if (req->done)
            Semaphore_post(req->done);
        else
            HFree(req);
        req = nullptr;
    }
    // The spawn slots are empty by now, so this pass only joins. It has to come before
    // g_mainThreadId is zeroed, after which IsMainThread is false on every thread.
    if (IsMainThread())
        ServeLifecycle();
    Mutex_unlock(g_lifecycleMutex);
    Mutex_destroy(g_lifecycleMutex);
    g_lifecycleMutex = nullptr;
    SDL_DestroyMutex(g_threadListMutex);
    g_threadListMutex = nullptr;
    g_mainThreadId.store(0);
}

Thread* SpawnThread(ThreadFunction func, void* data, uint32_t stackSize, const char* name)
{
    SpawnRequest* req = NewRequest(func, data, stackSize, name);
    req->done = Semaphore_create(0, "SpawnRequest semaphore", 8);
    PutInFreeSlot(g_pendingSpawns, req);
    if (IsMainThread())
        ProcessThreadLifecycle();
    // The server writes to the request until it posts, so it is freed only after this wait.
    // `thread` starts out null, so a request answered during shutdown returns null just like a
    // failed creation.
    Semaphore_wait(req->done);
    Semaphore_destroy(req->done);
    Thread* thread = req->thread;
    HFree(req);
    return thread;
}

Thread* SpawnThreadDeferred(ThreadFunction func, void* data, uint32_t stackSize, const char* name)
{
    PutInFreeSlot(g_pendingSpawns, NewRequest(func, data, stackSize, name));
    return nullptr;
}

void ProcessThreadLifecycle(void)
{
    if (!IsMainThread()) {
        LogMessage(log_Fatal, "BUG: ProcessThreadLifecycle() called from thread '%s', not the main thread",
                   Thread_currentName());
        return;
    }
    Mutex_lock(g_lifecycleMutex);
    ServeLifecycle();
    Mutex_unlock(g_lifecycleMutex);
}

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
    if (!tl)
        return;
    Semaphore_destroy(tl->flushSem);
    HFree(tl);
}

ThreadLocal* ThreadLocal_current(void) { return t_local; }

const char* Thread_currentName(void)
{
    const char* name = "Unknown (probably renderer)";
    if (!g_threadListMutex)
        return name;
    const SDL_threadID self = SDL_ThreadID();
    SDL_LockMutex(g_threadListMutex);
    // The main thread is never linked here and so gets the default name. A new thread's id stays 0
    // until it has stored its own.
    for (Thread* t = g_liveThreads; t; t = t->next) {
        if (t->id == self) {
            name = t->name;
            break;
        }
    }
    SDL_UnlockMutex(g_threadListMutex);
    return name;
}

bool IsMainThread(void)
{
    // Zero means that no main thread is recorded, as before InitThreadSystem and after
    // UninitThreadSystem.
    SDL_threadID main = g_mainThreadId.load();
    return main != 0 && main == SDL_ThreadID();
}

int Thread_pendingCount(void) { return g_unjoined.load(); }
