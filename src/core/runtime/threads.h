// Named threads that only the main thread creates and joins, and per-thread
// local data.
//
// Any thread may ask for a thread: the request goes into one of 8 spawn
// slots, and the main thread creates the thread on its next call of
// ProcessThreadLifecycle. A thread that ends queues itself into one of 8
// join slots, and the main thread joins and frees it on a later pass.
// InitThreadSystem records the calling thread as the main thread;
// ProcessThreadLifecycle refuses (with a "BUG:" line at level 1) when any
// other thread calls it.
#pragma once

#include <cstdint>

struct Semaphore;
struct Thread;

typedef int (*ThreadFunction)(void* data);

struct ThreadLocal {
    Semaphore* flushSem;  // "FlushGraphics"
};

constexpr int LIFECYCLE_SIZE = 8;

void InitThreadSystem(void);
void UninitThreadSystem(void);

// Waits until the main thread has created the thread and returns it (null
// when the native thread could not be created). Called on the main thread
// itself, the request is served at once instead of waiting for a pass that
// would never come.
Thread* SpawnThread(ThreadFunction func, void* data, uint32_t stackSize, const char* name);
// Queues the request and returns null at once; the main thread creates the
// thread on its next pass.
Thread* SpawnThreadDeferred(ThreadFunction func, void* data, uint32_t stackSize, const char* name);
// Main thread only: serves every pending spawn, then every pending join.
void ProcessThreadLifecycle(void);
void Thread_wait(Thread* thread, int* status);
void Thread_free(Thread* thread);

ThreadLocal* ThreadLocal_create(void);
void ThreadLocal_destroy(ThreadLocal* tl);
// The calling thread's local data; null for a thread not created here (the
// main thread, SDL's audio thread).
ThreadLocal* ThreadLocal_current(void);

// The calling thread's name for trace lines: the name given when it was
// spawned, or "Unknown (probably renderer)".
const char* Thread_currentName(void);
// True on the thread that called InitThreadSystem.
bool IsMainThread(void);
// Threads created and not yet joined by the main thread.
int Thread_pendingCount(void);
