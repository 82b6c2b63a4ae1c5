// Thread lifecycle rules and the synchronisation objects. The test's own
// thread plays the main thread.
#include "core/runtime/threads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/runtime/log.h"
#include "core/runtime/sync.h"
#include "fakes/thread_system_fixture.h"

namespace threads_test {

namespace {

using fakes::WaitFor;
using ThreadTest = fakes::ThreadSystemTest;

std::atomic<int> g_childRuns;

int Child(void*)
{
    g_childRuns.fetch_add(1);
    return 7;
}

struct WorkerState {
    std::atomic<bool> aboutToSpawn{false};
    std::atomic<bool> spawned{false};
    Thread* child = nullptr;
};

int SpawningWorker(void* data)
{
    auto* st = static_cast<WorkerState*>(data);
    st->aboutToSpawn = true;
    st->child = SpawnThread(Child, nullptr, 1024, "child");
    st->spawned = true;
    return 0;
}

TEST_F(ThreadTest, SpawnFromWorkerWaitsForTheMainThread)
{
    g_childRuns = 0;
    WorkerState st;
    // On the main thread the request is served at once.
    Thread* worker = SpawnThread(SpawningWorker, &st, 1024, "worker");
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(WaitFor([&] { return st.aboutToSpawn.load(); }, false));
    // Nobody serves the worker's request until the main thread's next pass.
    SDL_Delay(20);
    EXPECT_FALSE(st.spawned.load());
    EXPECT_EQ(g_childRuns.load(), 0);
    ASSERT_TRUE(WaitFor([&] { return st.spawned.load(); }));
    EXPECT_NE(st.child, nullptr);
    EXPECT_TRUE(WaitFor([] { return g_childRuns.load() == 1; }));
}

TEST_F(ThreadTest, DeferredSpawnWaitsForTheNextPass)
{
    g_childRuns = 0;
    EXPECT_EQ(SpawnThreadDeferred(Child, nullptr, 1024, "deferred"), nullptr);
    SDL_Delay(10);
    EXPECT_EQ(g_childRuns.load(), 0);
    ProcessThreadLifecycle();
    EXPECT_TRUE(WaitFor([] { return g_childRuns.load() == 1; }, false));
    // Once ended it is joined on a later pass.
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
}

int CallsLifecycle(void* served)
{
    ProcessThreadLifecycle();  // refused: not the main thread
    static_cast<std::atomic<bool>*>(served)->store(true);
    return 0;
}

TEST_F(ThreadTest, OnlyTheMainThreadServesRequests)
{
    g_childRuns = 0;
    std::atomic<bool> done{false};
    SpawnThread(CallsLifecycle, &done, 0, "impostor");
    SpawnThreadDeferred(Child, nullptr, 0, "queued");
    // The impostor may call while the deferred request is pending; it must
    // not create the thread.
    ASSERT_TRUE(WaitFor([&] { return done.load(); }, false));
    SDL_Delay(10);
    EXPECT_EQ(g_childRuns.load(), 0);
    EXPECT_NE(Logged().find("BUG: ProcessThreadLifecycle() called from thread 'impostor'"), std::string::npos)
        << Logged();
    ProcessThreadLifecycle();
    EXPECT_TRUE(WaitFor([] { return g_childRuns.load() == 1; }));
}

struct LocalSeen {
    ThreadLocal* local = nullptr;
    bool hasSemaphore = false;
    std::string name;
};

int RecordLocal(void* data)
{
    auto* seen = static_cast<LocalSeen*>(data);
    seen->local = ThreadLocal_current();
    seen->hasSemaphore = seen->local && seen->local->flushSem;
    seen->name = Thread_currentName();
    return 0;
}

TEST_F(ThreadTest, ThreadLocalDataAndNames)
{
    EXPECT_EQ(ThreadLocal_current(), nullptr) << "the main thread has none";
    EXPECT_STREQ(Thread_currentName(), "Unknown (probably renderer)");
    LocalSeen seen;
    SpawnThread(RecordLocal, &seen, 0, "recorder");
    ASSERT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
    EXPECT_NE(seen.local, nullptr);
    EXPECT_TRUE(seen.hasSemaphore);
    EXPECT_EQ(seen.name, "recorder");
}

using ThreadDeathTest = ThreadTest;

TEST_F(ThreadDeathTest, MoreThanEightPendingSpawnsIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetLogStream(stderr);
            for (int i = 0; i < 9; ++i)
                SpawnThreadDeferred(Child, nullptr, 0, "overflow");
        },
        ::testing::ExitedWithCode(1),
        "Thread Lifecycle array filled\\.  This is a fatal error!  Make LIFECYCLE_SIZE something larger than 8\\.");
}

// --- Synchronisation objects -------------------------------------------------

struct Locker {
    Mutex* mutex;
    RecursiveMutex* recursive;
    std::atomic<bool> locked{false};
    std::atomic<int> depthHeld{-1};     // the recursive mutex's depth while this thread held it
    std::atomic<bool> released{false};  // set once the thread no longer touches the lock
};

int LockAndRelease(void* data)
{
    auto* l = static_cast<Locker*>(data);
    if (l->mutex) {
        Mutex_lock(l->mutex);
        l->locked = true;
        Mutex_unlock(l->mutex);
    } else {
        RecursiveMutex_lock(l->recursive);
        l->depthHeld = RecursiveMutex_depth(l->recursive);
        l->locked = true;
        RecursiveMutex_unlock(l->recursive);
    }
    l->released = true;
    return 0;
}

TEST_F(ThreadTest, RecursiveMutexCountsDepthAndReportsForeignUnlock)
{
    SetLogLevel(log_Debug);
    // Traced, so that the other thread says when it blocks on the mutex.
    RecursiveMutex* m = RecursiveMutex_create("recursive", 1);
    for (int i = 1; i <= 3; ++i) {
        RecursiveMutex_lock(m);
        EXPECT_EQ(RecursiveMutex_depth(m), i);
    }
    Locker other{nullptr, m};
    SpawnThread(LockAndRelease, &other, 0, "other");
    ASSERT_TRUE(WaitFor([&] { return Logged().find("Thread 'other' blocking on 'recursive'") != std::string::npos; }))
        << Logged();
    EXPECT_FALSE(other.locked.load()) << "held by the main thread";
    for (int i = 2; i >= 1; --i) {
        RecursiveMutex_unlock(m);
        EXPECT_EQ(RecursiveMutex_depth(m), i);
        EXPECT_FALSE(other.locked.load()) << "still held by the main thread at depth " << i;
    }
    // The last unlock hands the mutex on: the other thread takes it afresh
    // (depth 1 while it holds it, none of the main thread's count left), and
    // it is free once that thread let go.
    RecursiveMutex_unlock(m);
    EXPECT_TRUE(WaitFor([&] { return other.locked.load(); }));
    EXPECT_EQ(other.depthHeld.load(), 1);
    ASSERT_TRUE(WaitFor([&] { return other.released.load(); }));
    EXPECT_EQ(RecursiveMutex_depth(m), 0);
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));

    RecursiveMutex_unlock(m);  // a fourth unlock, of a mutex nobody holds
    EXPECT_EQ(RecursiveMutex_depth(m), 0);
    EXPECT_NE(Logged().find("'Unknown (probably renderer)' attempted to unlock recursive when it didn't hold it"),
              std::string::npos);
    RecursiveMutex_destroy(m);
}

TEST_F(ThreadTest, TracedMutexPrintsBlockingAtOnceAndKeepsItDeferred)
{
    SetLogLevel(log_Debug);
    Mutex* m = Mutex_create("traced", 1);
    Mutex_lock(m);
    Locker blocked{m, nullptr};
    SpawnThread(LockAndRelease, &blocked, 0, "blocked one");
    const char* line = "Thread 'blocked one' blocking on mutex 'traced'";
    ASSERT_TRUE(WaitFor([&] { return Logged().find(line) != std::string::npos; }, false));
    Mutex_unlock(m);
    ASSERT_TRUE(WaitFor([&] { return blocked.locked.load(); }));

    // The line joins the ring only with the next normal log call.
    char text[LOG_EXIT_TEXT_SIZE];
    LogMessage(log_Error, "next");
    BuildLogExitText(text, sizeof text, false);
    EXPECT_EQ(std::string(text), std::string(line) + "\nnext\n");
    ASSERT_TRUE(WaitFor([&] { return blocked.released.load(); }));
    Mutex_destroy(m);
}

// Outside debug mode a traced object blocks without a word: its lines are
// debugging output, not a player's.
TEST_F(ThreadTest, TracedObjectsAreQuietOutsideDebugMode)
{
    const int savedLevel = GetLogLevel();
    SetLogLevel(log_Error);
    RecursiveMutex* m = RecursiveMutex_create("DCQ", 5);
    RecursiveMutex_lock(m);
    Locker blocked{nullptr, m};
    SpawnThread(LockAndRelease, &blocked, 0, "blocked one");
    SDL_Delay(20);
    EXPECT_FALSE(blocked.locked.load());
    RecursiveMutex_unlock(m);
    ASSERT_TRUE(WaitFor([&] { return blocked.released.load(); }));
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
    EXPECT_EQ(CountLogged("blocking on"), 0) << Logged();
    RecursiveMutex_destroy(m);
    SetLogLevel(savedLevel);
}

TEST(Semaphore, CountsPosts)
{
    // A waiter takes the initial count of two, blocks on the third wait, and
    // goes on after one post. Should a wait block that ought not to, the
    // test fails and posts enough to let the waiter finish.
    Semaphore* s = Semaphore_create(2, "counter", 0);
    std::atomic<int> taken{0};
    std::thread waiter([&] {
        for (int i = 0; i < 3; ++i) {
            Semaphore_wait(s);
            taken++;
        }
    });
    EXPECT_TRUE(WaitFor([&] { return taken.load() == 2; }, false));
    SDL_Delay(20);
    EXPECT_EQ(taken.load(), 2);  // the third wait blocks: the count is spent
    Semaphore_post(s);
    EXPECT_TRUE(WaitFor([&] { return taken.load() == 3; }, false));
    for (int i = taken.load(); i < 3; ++i)
        Semaphore_post(s);
    waiter.join();
    Semaphore_destroy(s);
}

int PostLater(void* sem)
{
    SDL_Delay(20);
    Semaphore_post(static_cast<Semaphore*>(sem));
    return 0;
}

TEST_F(ThreadTest, TracedSemaphoreLogsBlockingAndWaking)
{
    SetLogLevel(log_Debug);
    Semaphore* traced = Semaphore_create(1, "traced sem", 1);
    Semaphore_wait(traced);  // a count to take: no trace
    EXPECT_EQ(Logged(), "");
    SpawnThread(PostLater, traced, 0, "poster");
    Semaphore_wait(traced);
    EXPECT_EQ(Logged(),
              "Thread 'Unknown (probably renderer)' blocking on semaphore 'traced sem'\n"
              "Thread 'Unknown (probably renderer)' awakens, released from semaphore 'traced sem'\n");
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
    Semaphore_destroy(traced);
}

struct CondState {
    CondVar* cv;
    std::atomic<int> count{0};
    std::atomic<bool> finished{false};
    int target = 0;
};

TEST(CondVar, SignalSentBeforeTheWaitIsNotLost)
{
    // The waits run on a helper thread: one that blocks fails the test, and
    // a broadcast then lets it finish.
    CondVar* cv = CondVar_create("cv", 0);
    std::atomic<int> returned{0};
    uint32_t first = CondVar_generation(cv);
    CondVar_signal(cv);  // arrives between the state test and the wait
    uint32_t second = CondVar_generation(cv);
    EXPECT_NE(second, first);
    CondVar_broadcast(cv);
    EXPECT_NE(CondVar_generation(cv), second);
    std::thread waiter([&] {
        CondVar_waitSince(cv, first);  // returns at once
        returned++;
        CondVar_waitSince(cv, second);
        returned++;
    });
    const bool both = WaitFor([&] { return returned.load() == 2; }, false);
    EXPECT_TRUE(both);
    while (returned.load() < 2) {
        CondVar_broadcast(cv);
        SDL_Delay(1);
    }
    waiter.join();
    CondVar_destroy(cv);
}

using CondVarTest = fakes::ThreadSystemTest;

int Producer(void* data)
{
    auto* st = static_cast<CondState*>(data);
    for (int i = 0; i < 1000; ++i) {
        st->count.fetch_add(1);
        CondVar_signal(st->cv);
    }
    return 0;
}

TEST_F(CondVarTest, PredicateWaitSeesEveryChange)
{
    CondState st;
    st.cv = CondVar_create("progress", 0);
    SpawnThread(Producer, &st, 0, "producer");
    // Each wait is for the next count: a signal lost between the test and
    // the wait would leave the consumer stuck once the producer is done.
    for (st.target = 1; st.target <= 1000; ++st.target)
        CondVar_waitFor(st.cv, [](void* p) {
            auto* s = static_cast<CondState*>(p);
            return s->count.load() >= s->target;
        }, &st);
    EXPECT_EQ(st.count.load(), 1000);
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
    CondVar_destroy(st.cv);
}

int PlainWaiter(void* data)
{
    auto* st = static_cast<CondState*>(data);
    CondVar_wait(st->cv);
    st->finished = true;
    return 0;
}

TEST_F(CondVarTest, PlainWaitWakesOnALaterBroadcast)
{
    CondState st;
    st.cv = CondVar_create("plain", 0);
    SpawnThread(PlainWaiter, &st, 0, "waiter");
    EXPECT_TRUE(WaitFor([&] {
        CondVar_broadcast(st.cv);
        return st.finished.load();
    }));
    EXPECT_TRUE(WaitFor([] { return Thread_pendingCount() == 0; }));
    CondVar_destroy(st.cv);
}

}  // namespace

}  // namespace threads_test
