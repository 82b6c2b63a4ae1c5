// Named threads that only the main thread creates and joins, and per-thread
// local data.
#pragma once

#include <cstdint>

struct Semaphore;
struct Thread;

typedef int (*ThreadFunction)(void* data);

struct ThreadLocal {
    Semaphore* flushSem;  // "FlushGraphics"
};

void InitThreadSystem(void);
void UninitThreadSystem(void);

Thread* SpawnThread(ThreadFunction func, void* data, uint32_t stackSize, const char* name);
Thread* SpawnThreadDeferred(ThreadFunction func, void* data, uint32_t stackSize, const char* name);
void ProcessThreadLifecycle(void);
void Thread_wait(Thread* thread, int* status);
void Thread_free(Thread* thread);

ThreadLocal* ThreadLocal_create(void);
void ThreadLocal_destroy(ThreadLocal* tl);
ThreadLocal* ThreadLocal_current(void);
