#include "core/runtime/main_wake.h"

#include <SDL.h>

#include <atomic>

namespace {

// Set by the first post after the main loop's last wait; only that post
// wakes the waiter, so a busy producer costs one atomic exchange per post.
std::atomic<bool> g_posted{false};
std::atomic<const MainWakeWaiter*> g_waiter{nullptr};

SDL_sem* Semaphore(void)
{
    // Created on first use by whichever thread gets there first; lives as
    // long as the process.
    static SDL_sem* const sem = SDL_CreateSemaphore(0);
    return sem;
}

void SemaphoreWait(uint32_t ms)
{
    if (SDL_sem* sem = Semaphore())
        SDL_SemWaitTimeout(sem, ms);
    else
        SDL_Delay(1);
}

void SemaphoreWake(void)
{
    if (SDL_sem* sem = Semaphore())
        SDL_SemPost(sem);
}

const MainWakeWaiter kSemaphoreWaiter = {SemaphoreWait, SemaphoreWake};

const MainWakeWaiter& Waiter(void)
{
    const MainWakeWaiter* w = g_waiter.load();
    return w ? *w : kSemaphoreWaiter;
}

}  // namespace

void MainWake_post(void)
{
    if (!g_posted.exchange(true))
        Waiter().wake();
}

bool MainWake_wait(uint32_t ms)
{
    if (!g_posted.load() && ms > 0)
        Waiter().wait(ms);
    const bool posted = g_posted.exchange(false);
    // Wakes taken by the flag leave semaphore counts behind; drop them so
    // that the next wait really waits.
    if (SDL_sem* sem = Semaphore())
        while (SDL_SemTryWait(sem) == 0) {
        }
    return posted;
}

void MainWake_setWaiter(const MainWakeWaiter* waiter) { g_waiter.store(waiter); }
