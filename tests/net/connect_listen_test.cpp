// Lookups, outgoing connections with retries, and listening, over loopback.
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "fakes/log_capture.h"
#include "fakes/net_test_support.h"
#include "net/connect_state.h"
#include "net/listen_state.h"
#include "net/net_descriptor.h"
#include "net/net_manager.h"
#include "net/socket.h"

namespace connect_listen_test {

namespace {

// What the callbacks of one connecting or listening side saw. A test passes its address as the
// extra pointer, so it has to outlive the state it was given to.
struct Outcome {
    int connected = 0;
    int accepted = 0;
    std::vector<NetErrorInfo> errors;
    NetDescriptor* descriptor = nullptr;
    bool hadWriteCallback = false;
    // Starts as a non-null marker, so that a null found later proves the accept callback ran and
    // saw a null extra pointer.
    void* acceptedExtra = reinterpret_cast<void*>(1);
};

class ConnectListenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Alarm_init();
        Callback_init();
        NetManager_setup();
    }
    // Closes whatever the test still owns, then runs the callback list, because closing a
    // descriptor leaves work there. Only after that must the manager be empty, so a test that
    // forgets to close a listener or a connect state fails here.
    void TearDown() override
    {
        for (NetDescriptor* nd : owned_)
            if (!NetDescriptor_isClosed(nd))
                NetDescriptor_close(nd);
        Callback_process();
        EXPECT_EQ(NetManager_count(), 0u);
        Callback_uninit();
        Alarm_uninit();
    }

    static void OnConnected(ConnectState* cs, NetDescriptor* nd, const sockaddr*, socklen_t)
    {
        Outcome* o = static_cast<Outcome*>(ConnectState_getExtra(cs));
        o->connected++;
        o->descriptor = nd;
        // Sampled inside the callback, because the question is what the descriptor looks like at
        // the moment it is handed over.
        o->hadWriteCallback = nd->writeCallback != nullptr;
    }
    static void OnConnectError(ConnectState* cs, const NetErrorInfo* info)
    {
        // Stores a copy of the info, so the tests can read it after the callback has returned.
        static_cast<Outcome*>(ConnectState_getExtra(cs))->errors.push_back(*info);
    }
    static void OnAccepted(ListenState* ls, NetDescriptor*, NetDescriptor* nd, const sockaddr*, socklen_t)
    {
        Outcome* o = static_cast<Outcome*>(ListenState_getExtra(ls));
        o->accepted++;
        o->descriptor = nd;
        o->acceptedExtra = NetDescriptor_getExtra(nd);
    }
    static void OnListenError(ListenState* ls, const NetErrorInfo* info)
    {
        static_cast<Outcome*>(ListenState_getExtra(ls))->errors.push_back(*info);
    }

    // Runs the callback list once before returning, so a caller can check state, listenerCount and
    // any recorded error at once, without pumping.
    ListenState* Listen(const std::string& port, Outcome* o, const char* host = "127.0.0.1")
    {
        ListenSettings s{0, 2};
        ListenState* ls = ListenState_new(host, port.c_str(), 0, &s, OnAccepted, OnListenError, o);
        Callback_process();  // the lookup is delivered
        return ls;
    }
    // Unlike Listen, this returns with the lookup still pending; the caller has to process
    // callbacks or pump. A retryMs of -1 means giving up after the first failed round, and 2000 is
    // the time limit in milliseconds for one attempt.
    ConnectState* Connect(const std::string& port, Outcome* o, int32_t retryMs, int32_t preferred = 0,
                          const char* host = "127.0.0.1")
    {
        ConnectSettings s{0, preferred, 2000, retryMs};
        return ConnectState_new(host, port.c_str(), 0, &s, OnConnected, OnConnectError, o);
    }

    // Descriptors handed to the callbacks. They belong to the test from then on and are not closed
    // along with the connect or listen state, so TearDown closes them.
    std::vector<NetDescriptor*> owned_;
};

TEST_F(ConnectListenTest, ALookupIsDeliveredFromTheCallbackListNeverInsideTheCall)
{
    Outcome o;
    std::string port = nettest::FreeLoopbackPort();
    ConnectState* cs = Connect(port, &o, -1);
    // State 1 is the lookup and state 2 the connecting. The resolve handle exists only during the
    // first, so it must be gone once the callback list has delivered the result.
    EXPECT_EQ(cs->state, 1);
    EXPECT_NE(cs->resolve, nullptr);
    Callback_process();
    EXPECT_EQ(cs->state, 2);
    EXPECT_EQ(cs->resolve, nullptr);
    ConnectState_close(cs);
}

TEST_F(ConnectListenTest, ConnectsAndHandsOverADescriptorWithoutWriteCallback)
{
    Outcome server, client;
    std::string port = nettest::FreeLoopbackPort();
    ListenState* ls = Listen(port, &server);
    ASSERT_EQ(ls->state, 2);
    ASSERT_EQ(ls->listenerCount, 1u);
    ConnectState* cs = Connect(port, &client, 2000, AF_INET6);  // a family the lookup lacks
    // Both ends live in this one thread, so the same pumping has to drive the connect and the
    // accept until both are through.
    ASSERT_TRUE(nettest::PumpUntil([&] { return client.connected == 1 && server.accepted == 1; }));
    EXPECT_FALSE(client.hadWriteCallback);
    // The connecting side's descriptor still carries the connect state as its extra pointer, while
    // an accepted one arrives with none. A new owner has to set its own.
    EXPECT_EQ(NetDescriptor_getExtra(client.descriptor), cs);
    EXPECT_EQ(server.acceptedExtra, nullptr);
    owned_ = {client.descriptor, server.descriptor};
    // The three are the listener, the client's end and the accepted end.
    EXPECT_EQ(NetManager_count(), 3u);  // the listener stays until closed
    ConnectState_close(cs);
    ListenState_close(ls);
}

TEST_F(ConnectListenTest, NoListenerAndNoRetryGivesUpWithTimedOut)
{
    Outcome o;
    ConnectState* cs = Connect(nettest::FreeLoopbackPort(), &o, -1);
    ASSERT_TRUE(nettest::PumpUntil([&] { return !o.errors.empty(); }));
    EXPECT_EQ(o.errors[0].stage, 2);
    // Nobody listens on the port, yet the code reported is ETIMEDOUT: it stands for running out of
    // addresses to try, whatever the single attempts failed with. Stage 2 marks a failure after
    // the lookup, and state 0 that nothing more will be tried.
    EXPECT_EQ(o.errors[0].errorCode, ETIMEDOUT);
    EXPECT_EQ(cs->state, 0);
    ConnectState_close(cs);
}

TEST_F(ConnectListenTest, AllAddressesFailedStartsOverAfterTheRetryDelay)
{
    Outcome client, server;
    std::string port = nettest::FreeLoopbackPort();
    ConnectState* cs = Connect(port, &client, 300);
    // An alarm with no attempt under way is the pause between two rounds. Waiting for exactly this
    // makes sure the first round failed before a listener exists.
    ASSERT_TRUE(nettest::PumpUntil([&] { return cs->alarm != nullptr && cs->connecting == nullptr; }));
    EXPECT_EQ(client.connected, 0);
    ListenState* ls = Listen(port, &server);
    ASSERT_TRUE(nettest::PumpUntil([&] { return client.connected == 1; }));
    // A failed round that will be retried is not reported, so the error callback must not have
    // run.
    EXPECT_TRUE(client.errors.empty());
    // Recorded before the next ASSERT, which leaves the test at once when it fails; TearDown can
    // then still close the client's end.
    owned_ = {client.descriptor};
    ASSERT_TRUE(nettest::PumpUntil([&] { return server.accepted == 1; }));
    owned_.push_back(server.descriptor);
    ConnectState_close(cs);
    ListenState_close(ls);
}

TEST_F(ConnectListenTest, AnAttemptThatNeverCompletesIsAbandonedAfterItsTimeLimit)
{
    // A listener whose accept queue is full drops new connection requests,
    // so a connect to it neither completes nor fails.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind picks a free one, and getsockname below reads back which.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof(a);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    // Four connects are more than a backlog of 0 takes in. They are non-blocking because those
    // that find the queue full would otherwise hold up the test.
    for (int i = 0; i < 4; i++) {
        int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(f, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        fillers.push_back(f);
    }
    Outcome o;
    // The limit for one attempt is 200 ms here, and -1 rules out a second round, so exactly one
    // error is expected.
    ConnectSettings s{0, 0, 200, -1};
    std::string port = std::to_string(ntohs(a.sin_port));
    ConnectState* cs = ConnectState_new("127.0.0.1", port.c_str(), 0, &s, OnConnected, OnConnectError, &o);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(nettest::PumpUntil([&] { return !o.errors.empty() || o.connected; }));
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(o.connected, 0);
    ASSERT_EQ(o.errors.size(), 1u);
    EXPECT_EQ(o.errors[0].errorCode, ETIMEDOUT);
    // Ten milliseconds under the limit of 200, to allow for timer rounding and for the clock being
    // read only after the state was created.
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_EQ(cs->connecting, nullptr);
    ConnectState_close(cs);
    // These are plain file descriptors that the manager never knew, so TearDown would not close
    // them.
    for (int f : fillers)
        close(f);
    close(listener);
}

TEST_F(ConnectListenTest, ClosingWhileWaitingForTheRetryCancelsIt)
{
    Outcome o;
    ConnectState* cs = Connect(nettest::FreeLoopbackPort(), &o, 100);
    ASSERT_TRUE(nettest::PumpUntil([&] { return cs->alarm != nullptr && cs->connecting == nullptr; }));
    // The one alarm is the retry. Closing the state has to remove it, or it would later fire with
    // a pointer to a closed state.
    EXPECT_EQ(Alarm_count(), 1);
    ConnectState_close(cs);
    EXPECT_EQ(Alarm_count(), 0);
    for (int i = 0; i < 10; i++)
        nettest::PumpOnce();
    EXPECT_TRUE(o.errors.empty());
    EXPECT_EQ(o.connected, 0);
}

TEST_F(ConnectListenTest, ALookupFailureReportsTheResolversOwnCode)
{
    Outcome o;
    LogCapture log;
    ConnectSettings s{0, 0, 2000, -1};
    // The numeric host is valid, so it is the service name that makes the lookup fail.
    ConnectState* cs = ConnectState_new("127.0.0.1", "no-such-service-name", 0, &s, OnConnected, OnConnectError, &o);
    Callback_process();
    ASSERT_EQ(o.errors.size(), 1u);
    // Stage 1 is the lookup. Its failure carries a gaiError, and the text must then come from
    // gai_strerror and not from errno. The state stays at 1, as no connecting ever began.
    EXPECT_EQ(o.errors[0].stage, 1);
    ASSERT_NE(o.errors[0].gaiError, 0);
    EXPECT_STREQ(ResolveErrorText(o.errors[0].gaiError, o.errors[0].errorCode), gai_strerror(o.errors[0].gaiError));
    EXPECT_EQ(cs->state, 1);
    ConnectState_close(cs);
}

TEST_F(ConnectListenTest, APortTakenOnEveryAddressReportsEioWithoutABindLine)
{
    Outcome first, second;
    std::string port = nettest::FreeLoopbackPort();
    ListenState* taken = Listen(port, &first);
    ASSERT_EQ(taken->listenerCount, 1u);
    // Capturing starts after the first listener is up, so the log holds only what the second
    // attempt wrote.
    LogCapture log;
    ListenState* ls = Listen(port, &second);
    ASSERT_EQ(second.errors.size(), 1u);
    EXPECT_EQ(second.errors[0].stage, 2);
    // The callback gets the general code EIO; the actual reason, the address being in use, is
    // found only in the log.
    EXPECT_EQ(second.errors[0].errorCode, EIO);
    EXPECT_TRUE(log.contains("Error while preparing a network socket for incoming connections: Address already in use"));
    EXPECT_FALSE(log.contains("bind() failed"));
    ListenState_close(ls);
    ListenState_close(taken);
}

TEST_F(ConnectListenTest, ANamedHostIsTheOnlyInterfaceListenedOn)
{
    Outcome o;
    ListenState* ls = Listen(nettest::FreeLoopbackPort(), &o, "localhost");
    // "localhost" may resolve to an IPv4 address, an IPv6 one or both, so the number of listeners
    // is not fixed and each is checked according to its own family.
    ASSERT_GE(ls->listenerCount, 1u);
    for (uint32_t i = 0; i < ls->listenerCount; i++) {
        sockaddr_storage a{};
        socklen_t len = sizeof(a);
        ASSERT_EQ(getsockname(NetDescriptor_getSocket(ls->listeners[i])->fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
        if (a.ss_family == AF_INET)
            EXPECT_EQ(ntohl(reinterpret_cast<sockaddr_in*>(&a)->sin_addr.s_addr), INADDR_LOOPBACK);
        else
            EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<sockaddr_in6*>(&a)->sin6_addr));
    }
    ListenState_close(ls);
}

TEST_F(ConnectListenTest, AcceptErrorsEndNeitherTheListenerNorTheProgram)
{
    Outcome o;
    std::string port = nettest::FreeLoopbackPort();
    ListenState* ls = Listen(port, &o);
    ASSERT_EQ(ls->listenerCount, 1u);
    // Swap the listening socket for one that cannot accept: accept() fails
    // with an error of the kind a remote host can cause.
    NetDescriptor* listening = ls->listeners[0];
    int plain = socket(AF_INET, SOCK_STREAM, 0);
    // dup2 replaces the socket behind the same descriptor number, so the listener keeps its fd
    // without noticing. The new socket was never put into listening mode, which makes accept()
    // fail with EINVAL.
    ASSERT_EQ(dup2(plain, NetDescriptor_getSocket(listening)->fd), NetDescriptor_getSocket(listening)->fd);
    close(plain);
    LogCapture log;
    // Called directly instead of through the dispatcher, so the test does not depend on which
    // events the swapped socket would report.
    listening->readCallback(listening);
    EXPECT_TRUE(log.contains("accept() reported 'Invalid argument'"));
    EXPECT_FALSE(NetDescriptor_isClosed(listening));
    EXPECT_EQ(o.accepted, 0);
    ListenState_close(ls);
}

TEST_F(ConnectListenTest, AListenerClosedInsideItsCallbackTakesNoSecondConnection)
{
    // The callbacks below are lambdas without captures, as plain function pointers require, so
    // they reach this struct through the extra pointer.
    struct Once {
        ListenState* ls = nullptr;
        NetDescriptor* nd = nullptr;
    } once;
    std::string port = nettest::FreeLoopbackPort();
    ListenSettings s{0, 2};
    once.ls = ListenState_new(
        "127.0.0.1", port.c_str(), 0, &s,
        [](ListenState* ls, NetDescriptor*, NetDescriptor* nd, const sockaddr*, socklen_t) {
            Once* o = static_cast<Once*>(ListenState_getExtra(ls));
            o->nd = nd;
            // Closing the listen state from within its own accept callback must be allowed: the
            // code that called it may not use the state or accept again afterwards.
            ListenState_close(ls);
        },
        [](ListenState*, const NetErrorInfo*) {}, &once);
    Callback_process();
    nettest::RawClient first, second;
    ASSERT_TRUE(first.connectTo(port));
    ASSERT_TRUE(nettest::PumpUntil([&] { return once.nd != nullptr; }));
    // The accepted descriptor outlives the listener that produced it, so the fixture still has to
    // close it.
    owned_ = {once.nd};
    EXPECT_FALSE(second.connectTo(port));
    // A refusal shows that the listening socket is really closed. Had it stayed open, the kernel
    // would have completed the connection even without an accept().
    EXPECT_EQ(errno, ECONNREFUSED);
}

}  // namespace

}  // namespace connect_listen_test
