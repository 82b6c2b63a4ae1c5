// Named synchronisation objects over SDL: mutex, counting semaphore,
// recursive mutex and condition variable. Every object has a name (the
// caller's string, not copied) and a sync class; class bit 0 makes the
// object log its blocking at level 5 while the log is in debug mode (its
// ring level at log_Debug, see log.h). Failing to create an object is fatal
// (exit status 1); native lock, unlock, wait and post errors are retried
// every millisecond.
#pragma once

#include <cstdint>

struct Mutex;
struct Semaphore;
struct RecursiveMutex;
struct CondVar;

Mutex* Mutex_create(const char* name, uint32_t syncClass);
void Mutex_destroy(Mutex* m);
void Mutex_lock(Mutex* m);
void Mutex_unlock(Mutex* m);

Semaphore* Semaphore_create(uint32_t initial, const char* name, uint32_t syncClass);
void Semaphore_destroy(Semaphore* s);
void Semaphore_wait(Semaphore* s);
void Semaphore_post(Semaphore* s);

RecursiveMutex* RecursiveMutex_create(const char* name, uint32_t syncClass);
void RecursiveMutex_destroy(RecursiveMutex* m);
void RecursiveMutex_lock(RecursiveMutex* m);
void RecursiveMutex_unlock(RecursiveMutex* m);
int RecursiveMutex_depth(RecursiveMutex* m);

// Condition variables and lost signals. A CondVar counts the signals and
// broadcasts sent to it (its generation, kept under its own mutex), so a
// waiter can say which signals it has already seen:
//
//   - CondVar_waitSince(c, gen) returns as soon as the generation differs
//     from `gen`, at once when a signal was sent after `gen` was read.
//     Read the generation first, then test your own state, then wait:
//         for (;;) {
//             uint32_t gen = CondVar_generation(c);
//             if (QueueHasRoom()) break;
//             CondVar_waitSince(c, gen);
//         }
//     A signal sent between the test and the wait is then never lost.
//   - CondVar_waitFor(c, ready, arg) is that loop: it returns once
//     ready(arg) is true. `ready` runs without any lock of the CondVar held.
//   - CondVar_wait(c) waits for the next signal or broadcast sent after the
//     call began (spurious native wake-ups are absorbed). Signals sent while
//     nobody waits are not remembered by it; use the forms above when the
//     state may change before the wait.
//
// CondVar_signal wakes one waiter and CondVar_broadcast all of them; both
// advance the generation under the variable's mutex.
CondVar* CondVar_create(const char* name, uint32_t syncClass);
void CondVar_destroy(CondVar* c);
void CondVar_wait(CondVar* c);
uint32_t CondVar_generation(CondVar* c);
void CondVar_waitSince(CondVar* c, uint32_t generation);
void CondVar_waitFor(CondVar* c, bool (*ready)(void* arg), void* arg);
void CondVar_signal(CondVar* c);
void CondVar_broadcast(CondVar* c);

// RAII guards for the named locks.
class MutexGuard {
public:
    explicit MutexGuard(Mutex* m) : m_(m) { Mutex_lock(m_); }
    ~MutexGuard() { Mutex_unlock(m_); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;
private:
    Mutex* m_;
};

class RecursiveMutexGuard {
public:
    explicit RecursiveMutexGuard(RecursiveMutex* m) : m_(m) { RecursiveMutex_lock(m_); }
    ~RecursiveMutexGuard() { RecursiveMutex_unlock(m_); }
    RecursiveMutexGuard(const RecursiveMutexGuard&) = delete;
    RecursiveMutexGuard& operator=(const RecursiveMutexGuard&) = delete;
private:
    RecursiveMutex* m_;
};
