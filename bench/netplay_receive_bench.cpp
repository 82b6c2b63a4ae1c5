// Packets per second the netplay receiver cuts and handles: a stream of
// battle input and checksum packets, as a battle sends them every frame.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "core/runtime/memory.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_receive.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"
#include "net/net_descriptor.h"
#include "net/net_manager.h"
#include "net/socket.h"

// Drives the receiver without a socket: the stream is built once, then each pass copies it into a
// hand-made peer's receive buffer and calls HandleReceivedBytes directly, so the timing covers the
// copy, the cutting and the handling but no system calls.
static void BM_ReceiveBattlePackets(benchmark::State& state)
{
    NetplayHooks hooks = DefaultNetplayHooks();
    // The stub accepts each input without storing it, so no battle has to exist behind the peer.
    hooks.pushBattleInput = [](uint32_t, uint8_t) { return true; };
    SetNetplayHooks(hooks);
    NetplayPeer* peer = static_cast<NetplayPeer*>(HCalloc(sizeof(NetplayPeer)));
    peer->state = PEER_IN_BATTLE;
    peer->connected = 1;
    SendQueue_empty(&peer->queue);
    peer->receiveBuffer = static_cast<uint8_t*>(HMalloc(NETPLAY_RECEIVE_BUFFER_SIZE));
    // One buffer's worth of alternating BattleInput (8 bytes) and Checksum
    // (12 bytes) packets: 100 pairs, 2000 bytes.
    std::vector<uint8_t> stream;
    // 100 pairs of 8 + 12 bytes make 2000 bytes. The copy into the receive buffer below has no
    // bounds check, so a longer stream must still fit NETPLAY_RECEIVE_BUFFER_SIZE.
    for (int i = 0; i < 100; i++) {
        Packet* a = MakeBattleInputPacket(static_cast<uint8_t>(i));
        Packet* c = MakeChecksumPacket(static_cast<uint32_t>(i), 0xDEADBEEF);
        stream.insert(stream.end(), a->wire, a->wire + a->length);
        stream.insert(stream.end(), c->wire, c->wire + c->length);
        Packet_delete(a);
        Packet_delete(c);
    }
    int64_t packets = 0;
    for (auto _ : state) {
        // Every pass starts from a full copy with receiveEnd just past its last byte, so nothing
        // the previous pass did to the buffer carries over.
        std::memcpy(peer->receiveBuffer, stream.data(), stream.size());
        peer->receiveEnd = peer->receiveBuffer + stream.size();
        if (HandleReceivedBytes(peer) != 0)
            state.SkipWithError("receiver refused the stream");
        packets += 200;
    }
    state.SetItemsProcessed(packets);
    HFree(peer->receiveBuffer);
    HFree(peer);
    // The hooks stay set after this function returns, so the stub must not be left in place for
    // whatever runs next.
    SetNetplayHooks(DefaultNetplayHooks());
}
BENCHMARK(BM_ReceiveBattlePackets);

// The same through a loopback TCP connection and the dispatcher: a raw
// socket sends blocks of 250 BattleInput packets, the peer's read callback
// cuts and handles them.
static void BM_ReceiveOverLoopback(benchmark::State& state)
{
    // These services have to be up before the descriptor is made and the dispatcher runs; the
    // callbacks and alarms are taken down in reverse order at the end.
    Alarm_init();
    Callback_init();
    NetManager_setup();
    NetplayHooks hooks = DefaultNetplayHooks();
    hooks.pushBattleInput = [](uint32_t, uint8_t) { return true; };
    SetNetplayHooks(hooks);

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    // The port stays zero, so the system picks a free one; getsockname then writes it back into
    // the address that connect uses.
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(listener, 1);
    socklen_t len = sizeof(a);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    int sender = socket(AF_INET, SOCK_STREAM, 0);
    // One thread can connect before it accepts, because the kernel completes the handshake in the
    // listen backlog.
    connect(sender, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int receiver = accept(listener, nullptr, nullptr);
    close(listener);
    // A read on a drained socket must return at once: this same thread has to go back and send the
    // next block.
    fcntl(receiver, F_SETFL, O_NONBLOCK);

    NetplayPeer* peer = static_cast<NetplayPeer*>(HCalloc(sizeof(NetplayPeer)));
    peer->state = PEER_IN_BATTLE;
    peer->connected = 1;
    SendQueue_empty(&peer->queue);
    peer->receiveBuffer = static_cast<uint8_t*>(HMalloc(NETPLAY_RECEIVE_BUFFER_SIZE));
    // receiveEnd equal to the buffer's start means that no bytes are waiting.
    peer->receiveEnd = peer->receiveBuffer;
    Socket* sock = Socket_alloc();
    sock->fd = receiver;
    peer->descriptor = NetDescriptor_new(sock, peer);
    NetDescriptor_setReadCallback(peer->descriptor, ReceivePackets);

    std::vector<uint8_t> block;
    for (int i = 0; i < 250; i++) {
        Packet* p = MakeBattleInputPacket(static_cast<uint8_t>(i));
        block.insert(block.end(), p->wire, p->wire + p->length);
        Packet_delete(p);
    }
    int64_t packets = 0;
    for (auto _ : state) {
        // The target is taken before sending, as the counter keeps growing over the passes: 250,
        // 500, 750 and so on.
        uint32_t target = peer->receivedCounts[0] + 250;
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE that
        // would end the program. A partly sent block counts as a failure too.
        if (send(sender, block.data(), block.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(block.size()))
            state.SkipWithError("send failed");
        // TCP may deliver the block in pieces, so the dispatcher runs until all 250 packets are
        // counted, however many reads that takes.
        while (peer->receivedCounts[0] < target) {
            // Set anew each round, since the call gets a pointer to it and could change it.
            int timeout = 100;
            NetManager_process(&timeout);
        }
        packets += 250;
    }
    state.SetItemsProcessed(packets);
    NetDescriptor_close(peer->descriptor);
    close(sender);
    HFree(peer->receiveBuffer);
    HFree(peer);
    SetNetplayHooks(DefaultNetplayHooks());
    Callback_uninit();
    Alarm_uninit();
}
BENCHMARK(BM_ReceiveOverLoopback);
