// A test fixture for code that runs threads: the test's own thread plays
// the main thread (it starts the thread system and serves the lifecycle
// requests), and the log goes to a temporary file the test can read.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/runtime/threads.h"

class LogCapture;

namespace fakes {

// Polls `done` about once a millisecond for up to five seconds; serves
// spawn and join requests between polls when `serve` is set.
bool WaitUntil(bool (*done)(void* arg), void* arg, bool serve);

template <typename Pred>
bool WaitFor(Pred done, bool serve = true)
{
    return WaitUntil([](void* p) { return (*static_cast<Pred*>(p))(); }, &done, serve);
}

class ThreadSystemTest : public ::testing::Test {
protected:
    ThreadSystemTest();
    ~ThreadSystemTest() override;
    // Keeps 15 log lines, captures what the log writes, starts the thread
    // system.
    void SetUp() override;
    // Expects every thread to have ended and been joined, then stops the
    // thread system and puts the log back where it was.
    void TearDown() override;
    // All the log has written so far.
    std::string Logged();
    // How often `what` occurs in the log.
    int CountLogged(const std::string& what);

private:
    std::unique_ptr<LogCapture> log_;
};

}  // namespace fakes
