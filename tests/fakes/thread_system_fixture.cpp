/*
 * Runs each test between starting and stopping the thread system, with the log captured around
 * both.
 */
#include "fakes/thread_system_fixture.h"

#include <SDL.h>

#include "core/runtime/log.h"
#include "fakes/log_capture.h"

namespace fakes {

bool WaitUntil(bool (*done)(void* arg), void* arg, bool serve)
{
    // The limit is 5000 sleeps rather than a measured time, so slow polls stretch it.
    for (int i = 0; i < 5000; ++i) {
        if (done(arg))
            return true;
        if (serve)
            ProcessThreadLifecycle();
        SDL_Delay(1);
    }
    // One last check catches a condition met during the final sleep.
    return done(arg);
}

ThreadSystemTest::ThreadSystemTest() = default;
ThreadSystemTest::~ThreadSystemTest() = default;

void ThreadSystemTest::SetUp()
{
    InitLog(15);
    log_ = std::make_unique<LogCapture>();
    InitThreadSystem();
}

void ThreadSystemTest::TearDown()
{
    // Waiting here also serves the join requests that bring the count down.
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; })) << "threads left unjoined";
    UninitThreadSystem();
    SetLogExitBox(false, false);
    SetLogLevel(log_Error);
    log_.reset();
}

std::string ThreadSystemTest::Logged() { return log_->text(); }

int ThreadSystemTest::CountLogged(const std::string& what) { return static_cast<int>(log_->count(what)); }

}  // namespace fakes
