// Feeds the input to a netplay peer's receiver as the bytes of a stream:
// the first byte picks the peer's state, its reset bits and its side, and
// each following byte pair gives the size of the next read. Bad packets
// must end with an error, never a crash or a read outside the packet.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_receive.h"
#include "game/fleetbattle/netplay/packet_send.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The peer's complaints go to the log, kept quiet here; standard error
    // stays open for the fuzzer's progress and the sanitizers' reports.
    static bool quiet = [] {
        SetLogStream(std::fopen("/dev/null", "w"));
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    NetplayPeer* peer = static_cast<NetplayPeer*>(HCalloc(sizeof(NetplayPeer)));
    peer->state = data[0] % 10;
    peer->resetFlags = static_cast<uint8_t>((data[0] >> 4) & 3);
    peer->player = (data[0] >> 6) & 1;
    peer->listener = (data[0] >> 7) & 1;
    peer->connected = 1;
    peer->checksumPeriod = 1;
    SendQueue_empty(&peer->queue);
    peer->receiveBuffer = static_cast<uint8_t*>(HMalloc(NETPLAY_RECEIVE_BUFFER_SIZE));
    peer->receiveEnd = peer->receiveBuffer;
    PeerSessionData* session = static_cast<PeerSessionData*>(HCalloc(sizeof(PeerSessionData)));
    session->destroy = [](void* p) { HFree(p); };
    peer->peerData = session;

    size_t pos = 1;
    while (pos < size) {
        size_t chunk = data[pos] % 97 + 1;
        pos++;
        size_t room = static_cast<size_t>(peer->receiveBuffer + NETPLAY_RECEIVE_BUFFER_SIZE - peer->receiveEnd);
        if (chunk > size - pos)
            chunk = size - pos;
        if (chunk > room)
            chunk = room;
        if (chunk == 0)
            break;
        std::memcpy(peer->receiveEnd, data + pos, chunk);
        peer->receiveEnd += chunk;
        pos += chunk;
        if (HandleReceivedBytes(peer) == -1)
            break;
    }
    SendQueue_discard(&peer->queue);
    HFree(peer->peerData);
    HFree(peer->receiveBuffer);
    HFree(peer);
    return 0;
}
