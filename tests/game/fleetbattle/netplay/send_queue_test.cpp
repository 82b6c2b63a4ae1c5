// The outgoing queue over a real TCP connection whose buffers are small.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "game/fleetbattle/netplay/netplay_test_support.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

namespace send_queue_test {

namespace {

using Bytes = std::vector<uint8_t>;

// A connected TCP pair on loopback: `ours` non-blocking with a small send
// buffer, `theirs` with a small receive buffer.
void TcpPair(int* ours, int* theirs)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof(a);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    *theirs = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(*theirs, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    ASSERT_EQ(connect(*theirs, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    *ours = accept(listener, nullptr, nullptr);
    ASSERT_GE(*ours, 0);
    close(listener);
    setsockopt(*ours, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    fcntl(*ours, F_SETFL, O_NONBLOCK);
}

class SendQueueTest : public nptest::NetplayFixture {};

TEST_F(SendQueueTest, APartialSendResumesAtItsOffset)
{
    int ours = -1, theirs = -1;
    TcpPair(&ours, &theirs);
    NetplayPeer* peer = BarePeer(1, PEER_IN_SETUP);
    Socket* sock = Socket_alloc();
    sock->fd = ours;
    peer->descriptor = NetDescriptor_new(sock, peer);
    ASSERT_NE(peer->descriptor, nullptr);

    // Packets with distinct contents, so that a repeated or lost byte shows
    // in the stream. Each is larger than both buffers and all the connection
    // can hold in flight, so no packet goes out in one piece: the first send
    // stops part way through the first packet whatever the timing.
    Bytes expected;
    const int count = 60;
    for (int i = 0; i < count; i++) {
        std::string name(40000 + (i * 331) % 20000, static_cast<char>('A' + i % 26));
        Packet* p = MakeTeamNamePacket(static_cast<uint8_t>(i & 1), name.c_str(), static_cast<uint32_t>(name.size()));
        expected.insert(expected.end(), p->wire, p->wire + p->length);
        SendQueue_push(peer, p);
    }
    Bytes got;
    bool sawPartial = false;
    for (int round = 0; round < 1000000 && got.size() < expected.size(); round++) {
        if (FlushPeerQueue(peer) == -1) {
            ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << errno;
            if (peer->queue.first && peer->queue.first->sent > 0)
                sawPartial = true;
        }
        uint8_t buf[700];  // the reader takes a little at a time
        ssize_t n = recv(theirs, buf, sizeof(buf), MSG_DONTWAIT);
        if (n > 0)
            got.insert(got.end(), buf, buf + n);
    }
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(peer->queue.count, 0u);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(peer->sentCounts[0], static_cast<uint32_t>(count));
    NetDescriptor_close(peer->descriptor);
    peer->descriptor = nullptr;
    close(theirs);
}

TEST_F(SendQueueTest, ASendFailureKeepsTheRestQueued)
{
    NetplayPeer* peer = BarePeer(1, PEER_IN_SETUP);  // no connection at all
    QueueReadyPacket(peer);
    QueuePingPacket(peer, 4);
    EXPECT_EQ(FlushPeerQueue(peer), -1);
    EXPECT_EQ(errno, ENOTCONN);
    EXPECT_EQ(QueuedTypes(peer), (std::vector<uint16_t>{PACKET_READY, PACKET_PING}));
    EXPECT_EQ(peer->sentCounts[0], 0u);
}

}  // namespace

}  // namespace send_queue_test
