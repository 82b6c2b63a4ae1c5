// Sockets, descriptors and the dispatcher over socket pairs and loopback.
#include "net/net_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "fakes/log_capture.h"
#include "fakes/net_test_support.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

namespace net_manager_test {

namespace {

// The order of events across all descriptors. The callbacks are plain functions, so they share
// this list, and SetUp empties it for each test.
std::vector<std::string> g_trace;

class NetManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Alarm_init();
        Callback_init();
        NetManager_setup();
        g_trace.clear();
    }
    // Descriptors go first, then the callback list runs their pending close work, and only then
    // are the peer ends closed. Closing the peers earlier is not needed, as nothing dispatches
    // events any more.
    void TearDown() override
    {
        for (NetDescriptor* nd : open_)
            if (!NetDescriptor_isClosed(nd))
                NetDescriptor_close(nd);
        Callback_process();
        for (int fd : fds_)
            close(fd);
        EXPECT_EQ(NetManager_count(), 0u);
        Callback_uninit();
        Alarm_uninit();
    }
    // A descriptor on one end of a socket pair; the other end's fd is
    // returned through `other`.
    NetDescriptor* PairDescriptor(int* other, const char* name)
    {
        int sv[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        // Only the end given to the manager is made non-blocking; the test's end stays a plain
        // blocking fd used with write and close.
        fcntl(sv[0], F_SETFL, O_NONBLOCK);
        Socket* s = Socket_alloc();
        s->fd = sv[0];
        // The name travels as the extra pointer and is not copied here, so it must outlive the
        // descriptor. The tests pass string literals.
        NetDescriptor* nd = NetDescriptor_new(s, const_cast<char*>(name));
        EXPECT_NE(nd, nullptr);
        // Both ends are recorded for TearDown at once, so a test that stops early leaves nothing
        // open.
        open_.push_back(nd);
        fds_.push_back(sv[1]);
        *other = sv[1];
        return nd;
    }
    static std::string NameOf(NetDescriptor* nd) { return static_cast<const char*>(NetDescriptor_getExtra(nd)); }
    // Reads up to 64 bytes and records the result of the call, so five waiting bytes on "a" give
    // "read a 5". An end of stream would show as 0 and an error as -1.
    static void TraceRead(NetDescriptor* nd)
    {
        char buf[64];
        ssize_t n = Socket_recv(NetDescriptor_getSocket(nd), buf, sizeof(buf), 0);
        g_trace.push_back("read " + NameOf(nd) + " " + std::to_string(n));
    }
    static void TraceWrite(NetDescriptor* nd) { g_trace.push_back("write " + NameOf(nd)); }
    static void TraceClose(NetDescriptor* nd) { g_trace.push_back("close " + NameOf(nd)); }
    // Reads before closing, because the socket is gone from the descriptor after the close.
    static void ReadThenClose(NetDescriptor* nd)
    {
        TraceRead(nd);
        NetDescriptor_close(nd);
    }

    // Descriptors TearDown may still look at. Once a descriptor is closed and its callbacks run,
    // it may be freed, so a test has to take it out of here before that.
    std::vector<NetDescriptor*> open_;
    // The peer ends. A test that closes one itself has to remove it, or TearDown would close the
    // same number twice.
    std::vector<int> fds_;
};

TEST_F(NetManagerTest, NoDescriptorsReturnsAtOnceAndKeepsTheTimeout)
{
    // The timeout is passed by pointer and updated by the call. With nothing to watch there is no
    // wait, so all 5000 ms are left for the caller.
    int timeout = 5000;
    EXPECT_EQ(NetManager_process(&timeout), 0);
    EXPECT_EQ(timeout, 5000);
}

TEST_F(NetManagerTest, AWaitThatTimesOutLeavesZero)
{
    int other;
    NetDescriptor* nd = PairDescriptor(&other, "a");
    NetDescriptor_setReadCallback(nd, TraceRead);
    int timeout = 20;
    EXPECT_EQ(NetManager_process(&timeout), 0);
    EXPECT_EQ(timeout, 0);
    EXPECT_TRUE(g_trace.empty());
}

TEST_F(NetManagerTest, ReadRunsBeforeTheCloseWhenBothAreReported)
{
    int other;
    NetDescriptor* nd = PairDescriptor(&other, "a");
    NetDescriptor_setReadCallback(nd, TraceRead);
    NetDescriptor_setCloseCallback(nd, TraceClose);
    // Data and the end of the stream are both waiting before the only call to the dispatcher, so
    // one pass sees them together. Handling the close first would lose the five bytes.
    ASSERT_EQ(write(other, "hello", 5), 5);
    shutdown(other, SHUT_WR);
    int timeout = 1000;
    ASSERT_EQ(NetManager_process(&timeout), 0);
    // The descriptor is unregistered at once; its close callback waits for
    // the callback list.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"read a 5"}));
    EXPECT_TRUE(NetDescriptor_isClosed(nd));
    EXPECT_EQ(NetManager_count(), 0u);
    EXPECT_EQ(NetDescriptor_getSocket(nd), nullptr);
    open_.clear();  // the creating reference goes with the close callback
    Callback_process();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"read a 5", "close a"}));
}

TEST_F(NetManagerTest, AReadCallbackThatClosesItsDescriptorEndsItsHandling)
{
    int other;
    NetDescriptor* nd = PairDescriptor(&other, "a");
    NetDescriptor_setReadCallback(nd, ReadThenClose);
    // A write callback is set so that a pass which carried on after the close would leave a "write
    // a" in the trace.
    NetDescriptor_setWriteCallback(nd, TraceWrite);
    NetDescriptor_setCloseCallback(nd, TraceClose);
    ASSERT_EQ(write(other, "x", 1), 1);
    // The peer's close adds a second reason to close the same descriptor, yet the close callback
    // may run only once.
    close(other);
    fds_.clear();
    int timeout = 1000;
    ASSERT_EQ(NetManager_process(&timeout), 0);
    open_.clear();
    Callback_process();
    // No write and no second close for the same pass.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"read a 1", "close a"}));
}

TEST_F(NetManagerTest, TwoReadyDescriptorsAreHandledInOneCallInTableOrder)
{
    int oa, ob;
    NetDescriptor* a = PairDescriptor(&oa, "a");
    NetDescriptor* b = PairDescriptor(&ob, "b");
    NetDescriptor_setReadCallback(a, TraceRead);
    NetDescriptor_setReadCallback(b, TraceRead);
    // "b" is written first on purpose: the trace must follow the order of registration and not
    // that of arrival.
    ASSERT_EQ(write(ob, "bb", 2), 2);
    ASSERT_EQ(write(oa, "a", 1), 1);
    int timeout = 1000;
    ASSERT_EQ(NetManager_process(&timeout), 0);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"read a 1", "read b 2"}));
}

TEST_F(NetManagerTest, RemovalInsideACallbackMovesTheLastEntryAndThePassGoesOn)
{
    int oa, ob, oc;
    NetDescriptor* a = PairDescriptor(&oa, "a");
    NetDescriptor* b = PairDescriptor(&ob, "b");
    NetDescriptor* c = PairDescriptor(&oc, "c");
    // The table starts as a, b, c. Closing "a" at index 0 moves "c" there, leaving c, b, and the
    // pass continues at index 1 with "b". So "c" is skipped this time, which is harmless as its
    // byte stays unread until the next call.
    NetDescriptor_setReadCallback(a, ReadThenClose);
    NetDescriptor_setReadCallback(b, TraceRead);
    NetDescriptor_setReadCallback(c, TraceRead);
    ASSERT_EQ(write(oa, "a", 1), 1);
    ASSERT_EQ(write(ob, "b", 1), 1);
    ASSERT_EQ(write(oc, "c", 1), 1);
    int timeout = 1000;
    ASSERT_EQ(NetManager_process(&timeout), 0);
    // c moved into a's index 0; the pass went on from index 1 (b).
    EXPECT_EQ(c->slot->index, 0u);
    EXPECT_EQ(b->slot->index, 1u);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"read a 1", "read b 1"}));
    // Takes out "a", which its callback has already closed.
    open_.erase(open_.begin());
    // Zero is enough, because the byte for "c" has been waiting since before the first pass.
    timeout = 0;
    NetManager_process(&timeout);
    EXPECT_EQ(g_trace.back(), "read c 1");
}

TEST_F(NetManagerTest, ClearingEveryCallbackStillNoticesThePeersClose)
{
    int other;
    NetDescriptor* nd = PairDescriptor(&other, "a");
    NetDescriptor_setReadCallback(nd, TraceRead);
    NetDescriptor_setReadCallback(nd, nullptr);
    // FD_CLOSE stays in the mask without any callback. Were it dropped too, a descriptor with
    // nothing set would never learn that its peer had gone.
    EXPECT_EQ(nd->slot->eventMask, FD_CLOSE);
    NetDescriptor_setCloseCallback(nd, TraceClose);
    close(other);
    fds_.clear();
    int timeout = 1000;
    ASSERT_EQ(NetManager_process(&timeout), 0);
    EXPECT_TRUE(NetDescriptor_isClosed(nd));
    open_.clear();
    Callback_process();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"close a"}));
}

TEST_F(NetManagerTest, EventMaskFollowsTheCallbacks)
{
    int other;
    NetDescriptor* nd = PairDescriptor(&other, "a");
    EXPECT_EQ(nd->slot->eventMask, FD_CLOSE);
    NetDescriptor_setReadCallback(nd, TraceRead);
    NetDescriptor_setWriteCallback(nd, TraceWrite);
    NetDescriptor_setExceptionCallback(nd, TraceWrite);
    // One read callback asks for both FD_READ and FD_ACCEPT, so listeners and connections use the
    // same setter. The exception callback maps to FD_OOB; TraceWrite merely fills that place, as
    // no events are dispatched here.
    EXPECT_EQ(nd->slot->eventMask, FD_CLOSE | FD_READ | FD_ACCEPT | FD_WRITE | FD_OOB);
    NetDescriptor_setWriteCallback(nd, nullptr);
    // Clearing one callback removes its own bit and leaves the others alone.
    EXPECT_EQ(nd->slot->eventMask, FD_CLOSE | FD_READ | FD_ACCEPT | FD_OOB);
}

TEST_F(NetManagerTest, The65thDescriptorIsRefusedAndTheSocketStaysWithTheCaller)
{
    // Fills the table exactly to its limit, so that the next descriptor is the first one refused.
    for (uint32_t i = 0; i < NET_MANAGER_MAX_DESCRIPTORS; i++) {
        int other;
        PairDescriptor(&other, "n");
    }
    Socket* s = Socket_open(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, nullptr);
    // Cleared first, so that EMFILE can only come from the refused call.
    errno = 0;
    EXPECT_EQ(NetDescriptor_new(s, nullptr), nullptr);
    EXPECT_EQ(errno, EMFILE);
    EXPECT_EQ(Socket_close(s), 0);  // still open, still ours
}

TEST_F(NetManagerTest, ReferencesKeepAClosedDescriptorUntilTheLastRelease)
{
    int other;
    NetDescriptor* nd = PairDescriptor(&other, "a");
    // This extra reference is what allows the pointer to be used after the close. It is taken out
    // of open_ because TearDown must not touch it once the reference is released.
    NetDescriptor_incRef(nd);
    NetDescriptor_close(nd);
    open_.clear();
    EXPECT_TRUE(NetDescriptor_isClosed(nd));
    EXPECT_TRUE(NetDescriptor_decRef(nd));
}

TEST(SocketLayer, NonBlockingConnectReportsInProgressNotWouldBlock)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof(a);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    Socket* s = Socket_openByIndex(1, 0, 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Socket_setNonBlocking(s), 0);
    int r = Socket_connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    // A connect over loopback may also finish at once and return 0, so errno is checked only when
    // the call reports failure.
    if (r == -1) {
        EXPECT_EQ(errno, EINPROGRESS);
    }
    EXPECT_EQ(Socket_close(s), 0);
    close(listener);
}

TEST(SocketLayer, OptionSettersLogTheirFailure)
{
    struct Case {
        int (*setter)(Socket*);
        const char* message;
    };
    const Case cases[] = {
        {Socket_setNonBlocking, "Setting non-block mode on socket failed: Bad file descriptor."},
        {Socket_setReuseAddr, "Setting socket reuse failed: Bad file descriptor."},
        {Socket_setOobInline, "Setting inline OOB on socket failed: Bad file descriptor"},
        {Socket_setKeepAlive, "Setting keep-alive on socket failed: Bad file descriptor"},
    };
    // An fd of -1 is never valid, so each setter fails with EBADF without a real socket being
    // involved.
    Socket bad{-1};
    for (const Case& c : cases) {
        // A new capture for each setter, so that a message from an earlier one cannot satisfy the
        // check.
        LogCapture log;
        errno = 0;
        EXPECT_EQ(c.setter(&bad), -1);
        EXPECT_EQ(errno, EBADF);
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    LogCapture log;
    // Socket_setNoDelay differs from the setters above: it fails silently and leaves errno as it
    // was. The value 1234 is just a marker that must survive the call.
    errno = 1234;
    EXPECT_EQ(Socket_setNoDelay(&bad), -1);
    EXPECT_EQ(errno, 1234);
    EXPECT_EQ(log.text(), "");
}

TEST(SocketLayer, SendingToAClosedPeerFailsWithoutASignal)
{
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    close(sv[1]);
    Socket s{sv[0]};
    // Writing to a closed peer raises SIGPIPE by default, which would end the whole test program.
    // The flags passed are 0, so the caller does not ask for the signal to be held back; getting
    // -1 with EPIPE shows it was.
    EXPECT_EQ(Socket_send(&s, "x", 1, 0), -1);
    EXPECT_EQ(errno, EPIPE);
    close(sv[0]);
}

}  // namespace

}  // namespace net_manager_test
