// Named synchronisation objects over SDL: mutex, counting semaphore,
// recursive mutex and condition variable. Sync class bit 0 logs blocking.
#pragma once

#include <cstdint>

// Declared without their members, so that users handle pointers only and the SDL types stay inside
// sync.cpp.
struct Mutex;
struct Semaphore;
struct RecursiveMutex;
struct CondVar;

Mutex* Mutex_create(const char* name, uint32_t syncClass);
void Mutex_destroy(Mutex* m);
void Mutex_lock(Mutex* m);
void Mutex_unlock(Mutex* m);

// With an initial count of 0 the first wait blocks until a post; with 2, two waits pass before one
// blocks.
Semaphore* Semaphore_create(uint32_t initial, const char* name, uint32_t syncClass);
void Semaphore_destroy(Semaphore* s);
void Semaphore_wait(Semaphore* s);
void Semaphore_post(Semaphore* s);

RecursiveMutex* RecursiveMutex_create(const char* name, uint32_t syncClass);
void RecursiveMutex_destroy(RecursiveMutex* m);
void RecursiveMutex_lock(RecursiveMutex* m);
// Needs one call for each lock, from the thread that holds the mutex; the last one releases it.
void RecursiveMutex_unlock(RecursiveMutex* m);
int RecursiveMutex_depth(RecursiveMutex* m);

CondVar* CondVar_create(const char* name, uint32_t syncClass);
void CondVar_destroy(CondVar* c);
void CondVar_wait(CondVar* c);
void CondVar_signal(CondVar* c);
void CondVar_broadcast(CondVar* c);

// RAII guards for the named locks.
class MutexGuard {
public:
    // Keeps only the pointer, so the mutex must outlive the guard.
    explicit MutexGuard(Mutex* m) : m_(m) { Mutex_lock(m_); }
    ~MutexGuard() { Mutex_unlock(m_); }
    // A copied guard would unlock the same lock a second time.
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;
private:
    Mutex* m_;
};

class RecursiveMutexGuard {
public:
    // Guards on one mutex may nest within a thread; the inner one only raises the depth.
    explicit RecursiveMutexGuard(RecursiveMutex* m) : m_(m) { RecursiveMutex_lock(m_); }
    ~RecursiveMutexGuard() { RecursiveMutex_unlock(m_); }
    RecursiveMutexGuard(const RecursiveMutexGuard&) = delete;
    RecursiveMutexGuard& operator=(const RecursiveMutexGuard&) = delete;
private:
    RecursiveMutex* m_;
};
