/*
 * Turns the bytes arriving on a peer's socket into packets and runs the handler that PacketKinds
 * gives for each type. ReceivePackets appends what it reads at receiveEnd and calls
 * HandleReceivedBytes, which consumes the whole packets and leaves a cut-off one at the buffer's
 * start for the next read to complete. A parsing or handler failure comes back as -1 with errno,
 * and EndLink turns it into an error report, a last flush and a close.
 */
#include "game/fleetbattle/netplay/packet_receive.h"

#include <cerrno>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/timing.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

constexpr int NETPLAY_READS_PER_CALL = 16;

// A peer that had no descriptor when handling began does not count as closed, so only a link lost
// meanwhile stops the loop.
static bool LinkClosed(const NetplayPeer* peer, bool hadDescriptor)
{
    return hadDescriptor && (!peer->descriptor || NetDescriptor_isClosed(peer->descriptor));
}

int HandleReceivedBytes(NetplayPeer* peer)
{
    bool hadDescriptor = peer->descriptor != nullptr;
    uint8_t* start = peer->receiveBuffer;
    int result = 0;
    while (peer->receiveEnd - start >= static_cast<ptrdiff_t>(PACKET_HEADER_SIZE)) {
        uint32_t length = ReadU16(start);
        uint32_t type = ReadU16(start + 2);
        if (type >= NETPLAY_PACKET_TYPE_COUNT) {
            LogMessage(log_Warning, "Packet with invalid type %d received.\n", static_cast<int>(type));
            errno = EBADMSG;
            result = -1;
            break;
        }
        const NetplayPacketKind& kind = PacketKinds[type];
        // Checked before waiting for the body: a length above the buffer size could never arrive
        // whole and would stall the link.
        if (length < kind.minLength || length > NETPLAY_RECEIVE_BUFFER_SIZE) {
            LogMessage(log_Warning, "Packet with bad length field received (type=%s, lenfield=%d.\n", kind.name,
                       static_cast<int>(length));
            errno = EBADMSG;
            result = -1;
            break;
        }
        // Still incomplete, say 8 of 12 bytes: result stays 0 and the bytes wait for the next
        // call.
        if (peer->receiveEnd - start < static_cast<ptrdiff_t>(length))
            break;
        // Pings and acks renew only lastReceivedMs, so a peer that sends nothing else is alive but
        // makes no progress.
        if (type != PACKET_PING && type != PACKET_ACK)
            peer->lastProgressMs = Clock_getTicksMs();
        // Index 0 is the total and type t counts at t + 1, so a Fleet packet (4) counts at 5.
        peer->receivedCounts[0]++;
        peer->receivedCounts[type + 1]++;
        if (kind.handler(peer, start, length) == -1) {
            result = -1;
            break;
        }
        start += length;
        // The handler may have closed the link; the packets behind this one are then left
        // unhandled, with result still 0.
        if (LinkClosed(peer, hadDescriptor))
            break;
    }
    if (result == 0) {
        size_t rest = static_cast<size_t>(peer->receiveEnd - start);
        // Source and target may overlap, hence memmove.
        std::memmove(peer->receiveBuffer, start, rest);
        peer->receiveEnd = peer->receiveBuffer + rest;
    }
    return result;
}

static void EndLink(NetplayPeer* peer, NetDescriptor* nd, int error)
{
    NetplayPeer_reportError(peer, error);
    // What the handlers queued (an Abort, say) still goes out first.
    FlushPeerQueue(peer);
    if (!NetDescriptor_isClosed(nd))
        NetDescriptor_close(nd);
}

void ReceivePackets(NetDescriptor* nd)
{
    NetplayPeer* peer = static_cast<NetplayPeer*>(NetDescriptor_getExtra(nd));
    // A bounded number of reads per call: a peer that never stops sending
    // cannot hold the game inside this callback; the dispatcher calls again.
    for (int reads = 0; reads < NETPLAY_READS_PER_CALL;) {
        size_t room = static_cast<size_t>(peer->receiveBuffer + NETPLAY_RECEIVE_BUFFER_SIZE - peer->receiveEnd);
        if (room == 0) {
            // Cannot happen: every accepted length fits the buffer.
            EndLink(peer, nd, EBADMSG);
            return;
        }
        ssize_t n = Socket_recv(NetDescriptor_getSocket(nd), peer->receiveEnd, room, 0);
        // End of stream: closed without an error report, and a partial packet in the buffer is
        // dropped.
        if (n == 0) {
            NetDescriptor_close(nd);
            return;
        }
        if (n < 0) {
            // Saved first, since logging may change errno.
            int e = errno;
            if (e == EWOULDBLOCK || e == EAGAIN)
                return;
            if (e == EINTR)
                continue;  // not counted: nothing was read
            LogMessage(log_Error, "recv() failed: %s.\n", std::strerror(e));
            NetplayPeer_reportError(peer, e);
            NetDescriptor_close(nd);
            return;
        }
        reads++;
        peer->lastReceivedMs = Clock_getTicksMs();
        peer->receiveEnd += n;
        if (HandleReceivedBytes(peer) == -1) {
            EndLink(peer, nd, errno);
            return;
        }
        if (NetDescriptor_isClosed(nd))
            return;
    }
}
