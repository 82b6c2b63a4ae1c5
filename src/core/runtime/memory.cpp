/*
 * Wraps the C heap so that callers get their memory or the program ends: a failed request logs a
 * fatal line and exits with status 1.
 */
#include "core/runtime/memory.h"

#include <cstdio>
#include <cstdlib>

#include "core/runtime/log.h"

bool MemInit(void) { return true; }
bool MemUninit(void) { return true; }

static void OutOfMemory(const char* message)
{
    LogMessage(log_Fatal, "%s", message);
    std::fflush(stderr);
    std::exit(1);
}

void* HMalloc(size_t size)
{
    void* p = std::malloc(size);
    if (!p && size > 0)
        OutOfMemory("HMalloc() FATAL: out of memory.");
    return p;
}

void* HCalloc(size_t size)
{
    void* p = std::calloc(size, 1);
    if (!p && size > 0)
        OutOfMemory("HMalloc() FATAL: out of memory.");
    return p;
}

void* HRealloc(void* p, size_t size)
{
    // Size zero is settled here, so a null from realloc below can only mean failure.
    if (size == 0) {
        std::free(p);
        return nullptr;
    }
    void* q = std::realloc(p, size);
    if (!q)
        OutOfMemory("HRealloc() FATAL: out of memory.");
    return q;
}

void HFree(void* p) { std::free(p); }
