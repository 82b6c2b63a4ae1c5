// Packets per second the netplay receiver cuts and handles: a stream of
// battle input and checksum packets, as a battle sends them every frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/runtime/memory.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_receive.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"

static void BM_ReceiveBattlePackets(benchmark::State& state)
{
    NetplayHooks hooks = DefaultNetplayHooks();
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
        std::memcpy(peer->receiveBuffer, stream.data(), stream.size());
        peer->receiveEnd = peer->receiveBuffer + stream.size();
        if (HandleReceivedBytes(peer) != 0)
            state.SkipWithError("receiver refused the stream");
        packets += 200;
    }
    state.SetItemsProcessed(packets);
    HFree(peer->receiveBuffer);
    HFree(peer);
    SetNetplayHooks(DefaultNetplayHooks());
}
BENCHMARK(BM_ReceiveBattlePackets);
