#include "fakes/thread_system_fixture.h"

#include <SDL.h>

#include "core/log.h"

namespace fakes {

bool WaitUntil(bool (*done)(void* arg), void* arg, bool serve)
{
    for (int i = 0; i < 5000; ++i) {
        if (done(arg))
            return true;
        if (serve)
            ProcessThreadLifecycle();
        SDL_Delay(1);
    }
    return done(arg);
}

void ThreadSystemTest::SetUp()
{
    InitLog(15);
    log_ = std::tmpfile();
    ASSERT_NE(log_, nullptr);
    SetLogStream(log_);
    InitThreadSystem();
}

void ThreadSystemTest::TearDown()
{
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; })) << "threads left unjoined";
    UninitThreadSystem();
    SetLogExitBox(false, false);
    SetLogLevel(log_Error);
    SetLogStream(stderr);
    if (log_)
        std::fclose(log_);
    log_ = nullptr;
}

std::string ThreadSystemTest::Logged()
{
    std::fflush(log_);
    std::rewind(log_);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, log_)) > 0)
        out.append(buf, n);
    return out;
}

int ThreadSystemTest::CountLogged(const std::string& what)
{
    const std::string text = Logged();
    int n = 0;
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
        ++n;
    return n;
}

}  // namespace fakes
