// Every test program: a test that leaves a thread of its own running after
// it ends fails, naming the thread. A thread left behind is still running
// when the program returns, and the leak checker, which stops every thread
// at exit to scan their memory, can crash on one that is starting or ending
// then; the program would fail after all its tests passed, with no test to
// blame. Threads that were running before the test (a library's own, started
// once per process) are not the test's.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

namespace {

// The ids of the process's threads, from /proc.
std::set<long> ThreadIds()
{
    std::set<long> ids;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            char* end = nullptr;
            const long id = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0')
                ids.insert(id);
        }
        closedir(dir);
    }
    return ids;
}

std::string ThreadName(long id)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%ld/comm", id);
    std::string name;
    if (FILE* f = std::fopen(path, "r")) {
        char buf[64] = {};
        if (std::fgets(buf, sizeof buf, f))
            name = buf;
        std::fclose(f);
    }
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return name.empty() ? "(gone)" : name;
}

class ThreadCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { before_ = ThreadIds(); }

    void OnTestEnd(const testing::TestInfo&) override
    {
        // A thread that was told to end and not joined (a detached one, or
        // one a library ends by itself) may take a moment to go: wait for
        // it a little before calling it left behind.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::set<long> left;
        for (;;) {
            left.clear();
            for (long id : ThreadIds())
                if (!before_.count(id))
                    left.insert(id);
            if (left.empty() || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (left.empty())
            return;
        std::string names;
        for (long id : left)
            names += (names.empty() ? "" : ", ") + ThreadName(id) + " (" + std::to_string(id) + ")";
        ADD_FAILURE() << "the test left " << left.size() << " thread(s) running: " << names;
    }

    std::set<long> before_;
};

// Installed before main runs, after gtest's own printer, so that the
// printer (called last at a test's end) reports the failure with the test.
const bool g_installed = [] {
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer starts a thread of its own with the process's
    // first other thread, and keeps it: started here, before any test.
    std::thread([] {}).join();
#endif
    testing::UnitTest::GetInstance()->listeners().Append(new ThreadCheck);
    return true;
}();

}  // namespace
