/*
 * Keeps a linked list of outgoing packets for each peer and writes it to the socket when flushed.
 * The Queue and Tell functions build a packet with its Make function and append it through
 * SendQueue_push; none of them touches the socket. FlushPeerQueue later takes packets from the
 * front, in the order queued, and TransmitPacket writes each one, with the node's sent count
 * remembering how far a partial send got. Push writes through lastLink, so a queue must have been
 * set up by SendQueue_empty before its first push.
 */
#include "game/fleetbattle/netplay/packet_send.h"

#include <cerrno>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

// Frees nothing, so it is for a new queue or one whose nodes are already gone; SendQueue_discard
// is the one that releases packets. Afterwards lastLink points into the queue itself, so a
// SendQueue must not be copied or moved by value.
void SendQueue_empty(SendQueue* queue)
{
    queue->count = 0;
    queue->first = nullptr;
    queue->lastLink = &queue->first;
}

void SendQueue_discard(SendQueue* queue)
{
    SendQueueNode* node = queue->first;
    while (node) {
        // Read before the node is freed, as the link lives inside it.
        SendQueueNode* next = node->next;
        Packet_delete(node->packet);
        HFree(node);
        node = next;
    }
    SendQueue_empty(queue);
}

// lastLink is the address of the pointer that ends the list: `first` when the queue is empty, else
// the last node's `next`. Writing through it appends in constant time without a special case for
// the empty queue.
void SendQueue_push(NetplayPeer* peer, Packet* packet)
{
    SendQueueNode* node = static_cast<SendQueueNode*>(HMalloc(sizeof(SendQueueNode)));
    node->next = nullptr;
    node->packet = packet;
    node->sent = 0;
    *peer->queue.lastLink = node;
    peer->queue.lastLink = &node->next;
    peer->queue.count++;
}

// Progress is kept in *sent, so a failed call can be repeated. If a 20-byte packet gets 12 bytes
// out and then EAGAIN, *sent is 12 and the next call goes on at wire + 12. Starting again from 0
// would repeat bytes and break the packet boundaries on the other side.
int TransmitPacket(NetplayPeer* peer, const Packet* packet, uint32_t* sent)
{
    if (!peer->descriptor || !NetDescriptor_getSocket(peer->descriptor)) {
        errno = ENOTCONN;
        return -1;
    }
    Socket* sock = NetDescriptor_getSocket(peer->descriptor);
    while (*sent < packet->length) {
        ssize_t n = Socket_send(sock, packet->wire + *sent, packet->length - *sent, 0);
        if (n == -1) {
            if (errno == EINTR)
                continue;
            int e = errno;
            // A reset connection or a full socket buffer is an ordinary event and is not logged.
            // errno is put back afterwards because the callers decide by it.
            if (e != ECONNRESET && e != EAGAIN && e != EWOULDBLOCK)
                LogMessage(log_Error, "send() failed: %s.\n", std::strerror(e));
            errno = e;
            return -1;
        }
        *sent += static_cast<uint32_t>(n);
    }
    // Reached only once the whole packet is out, so a packet sent in several calls is counted
    // once. Index 0 is the total, type t is at t + 1.
    uint16_t type = Packet_type(packet);
    peer->sentCounts[0]++;
    if (type < NETPLAY_PACKET_TYPE_COUNT)
        peer->sentCounts[type + 1]++;
    return 0;
}

int FlushPeerQueue(NetplayPeer* peer)
{
    SendQueue* q = &peer->queue;
    while (q->first) {
        SendQueueNode* node = q->first;
        if (TransmitPacket(peer, node->packet, &node->sent) == -1) {
            // The limit matters only while the socket refuses data: a long queue that still drains
            // is left alone. At 4096 waiting packets the error stays EAGAIN; at 4097 it becomes
            // ENOBUFS, which tells the caller that this is no longer a mere wait. It is set after
            // logging, which could change errno.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && q->count > NETPLAY_MAX_QUEUED_PACKETS) {
                LogMessage(log_Error,
                           "NETPLAY: [%u] The other side does not take its data (%u packets waiting); closing the "
                           "connection.",
                           peer->player, q->count);
                errno = ENOBUFS;
            }
            return -1;
        }
        q->first = node->next;
        // lastLink pointed into the node about to be freed; without this the next push would write
        // to freed memory.
        if (!q->first)
            q->lastLink = &q->first;
        q->count--;
        Packet_delete(node->packet);
        HFree(node);
    }
    return 0;
}

// For a peer whose player is 1, team 1 gives 1 and team 0 gives 0; for player 0 it is the reverse.
// The byte therefore depends on the receiver and has to be worked out for each peer.
uint8_t TeamByteFor(const NetplayPeer* peer, int team)
{
    // Team t is owned by player 1 - t; the peer's player is the remote one,
    // so the team of index `player` is the sender's (the local player's).
    return static_cast<uint8_t>(static_cast<uint32_t>(team) == peer->player ? 1 : 0);
}

void QueueInitPacket(NetplayPeer* peer)
{
    const NetplayHooks& h = NetplayHooks_current();
    SendQueue_push(peer, MakeInitPacket(h.resolutionFactor(), h.contentIdentity()));
}

void QueuePingPacket(NetplayPeer* peer, uint32_t id) { SendQueue_push(peer, MakePingPacket(id)); }
void QueueAckPacket(NetplayPeer* peer, uint32_t id) { SendQueue_push(peer, MakeAckPacket(id)); }
void QueueReadyPacket(NetplayPeer* peer) { SendQueue_push(peer, MakeReadyPacket()); }
void QueueHandshake0Packet(NetplayPeer* peer) { SendQueue_push(peer, MakeHandshake0Packet()); }
void QueueHandshake1Packet(NetplayPeer* peer) { SendQueue_push(peer, MakeHandshake1Packet()); }
void QueueHandshakeCancelPacket(NetplayPeer* peer) { SendQueue_push(peer, MakeHandshakeCancelPacket()); }
void QueueHandshakeCancelAckPacket(NetplayPeer* peer) { SendQueue_push(peer, MakeHandshakeCancelAckPacket()); }

void QueueFleetPacket(NetplayPeer* peer, int team, const uint8_t* ships, uint32_t count)
{
    SendQueue_push(peer, MakeFleetPacket(TeamByteFor(peer, team), ships, count));
}

void QueueFleetEntryPacket(NetplayPeer* peer, int team, uint8_t slot, uint8_t ship)
{
    SendQueue_push(peer, MakeFleetEntryPacket(TeamByteFor(peer, team), slot, ship));
}

void QueueTeamNamePacket(NetplayPeer* peer, int team, const char* name, uint32_t length)
{
    SendQueue_push(peer, MakeTeamNamePacket(TeamByteFor(peer, team), name, length));
}

void QueueSeedRandomPacket(NetplayPeer* peer, uint32_t seed)
{
    SendQueue_push(peer, MakeSeedRandomPacket(seed));
    // Set when the seed is queued, not when it has gone out.
    peer->seedFlags |= 0x01;
}

void QueueInputDelayPacket(NetplayPeer* peer, uint32_t delay) { SendQueue_push(peer, MakeInputDelayPacket(delay)); }
void QueueSelectShipPacket(NetplayPeer* peer, uint16_t slot) { SendQueue_push(peer, MakeSelectShipPacket(slot)); }
void QueueBattleInputPacket(NetplayPeer* peer, uint8_t bits) { SendQueue_push(peer, MakeBattleInputPacket(bits)); }
void TellPeerFrameCount(NetplayPeer* peer, uint32_t frame) { SendQueue_push(peer, MakeFrameCountPacket(frame)); }

void QueueChecksumPacket(NetplayPeer* peer, uint32_t frame, uint32_t checksum)
{
    SendQueue_push(peer, MakeChecksumPacket(frame, checksum));
}

void QueueAbortPacket(NetplayPeer* peer, uint16_t reason) { SendQueue_push(peer, MakeAbortPacket(reason)); }
void QueueResetPacket(NetplayPeer* peer, uint16_t reason) { SendQueue_push(peer, MakeResetPacket(reason)); }

// The peers of the menu that are connected and in the fleet battle menu,
// player 0's first.
template <typename F>
static void ForMenuPeersInSetup(DuelvaneMenuState* menu, F send)
{
    for (uint32_t p = 0; p < 2; p++) {
        NetplayPeer* peer = g_netplayPeers[p];
        if (!peer || !peer->connected || peer->state != PEER_IN_SETUP)
            continue;
        // Both peers need not belong to the same menu, so the session's menu is compared as well.
        PeerSessionData* data = NetplayPeer_getSessionData(peer);
        if (!data || data->menu != menu)
            continue;
        send(peer);
    }
}

// The ships are read once, but each peer gets a packet of its own: its queue deletes the packet
// after sending, and the team byte can differ. Without a setup for the menu nothing is queued.
void TellPeersFleet(DuelvaneMenuState* menu, int team)
{
    DuelvaneSetup* setup = NetplayHooks_current().menuSetup(menu);
    if (!setup)
        return;
    uint8_t ships[DUELVANE_FLEET_SIZE];
    for (int s = 0; s < DUELVANE_FLEET_SIZE; s++)
        ships[s] = DuelvaneSetup_shipAt(setup, team, s);
    ForMenuPeersInSetup(menu, [&](NetplayPeer* peer) { QueueFleetPacket(peer, team, ships, DUELVANE_FLEET_SIZE); });
}

void TellPeersFleetEntry(DuelvaneMenuState* menu, int team, int slot)
{
    DuelvaneSetup* setup = NetplayHooks_current().menuSetup(menu);
    if (!setup)
        return;
    uint8_t ship = DuelvaneSetup_shipAt(setup, team, slot);
    ForMenuPeersInSetup(menu, [&](NetplayPeer* peer) {
        // The slot travels as one byte, so it must lie in 0..255.
        QueueFleetEntryPacket(peer, team, static_cast<uint8_t>(slot), ship);
    });
}

void TellPeersTeamName(DuelvaneMenuState* menu, int team)
{
    DuelvaneSetup* setup = NetplayHooks_current().menuSetup(menu);
    if (!setup)
        return;
    const char* name = DuelvaneSetup_name(setup, team);
    // The length leaves out the terminator; MakeTeamNamePacket adds zero bytes after the name. It
    // also copies the characters, so the name need not outlive this call.
    uint32_t len = static_cast<uint32_t>(std::strlen(name));
    ForMenuPeersInSetup(menu, [&](NetplayPeer* peer) { QueueTeamNamePacket(peer, team, name, len); });
}

template <typename F>
static void ForConnectedPeers(F send)
{
    for (uint32_t p = 0; p < 2; p++) {
        NetplayPeer* peer = g_netplayPeers[p];
        if (peer && peer->connected)
            send(peer);
    }
}

void TellAllPeersInputDelay(uint32_t delay)
{
    // Unlike the two broadcasts below, this one goes out whatever the reset flags say.
    ForConnectedPeers([&](NetplayPeer* peer) { QueueInputDelayPacket(peer, delay); });
}

// Once this side has started or answered a reset, the battle's traffic to
// that peer stops: sent after the Reset, it would reach the other side
// after its reset completed, where it no longer belongs to any battle.
void TellAllPeersChecksum(uint32_t frame, uint32_t checksum)
{
    ForConnectedPeers([&](NetplayPeer* peer) {
        if (!(peer->resetFlags & RESET_LOCAL))
            QueueChecksumPacket(peer, frame, checksum);
    });
}

void TellAllPeersBattleInput(uint8_t bits)
{
    // The flag is tested when queueing. Input queued before the Reset still goes out, ahead of it,
    // because the queue keeps its order.
    ForConnectedPeers([&](NetplayPeer* peer) {
        if (!(peer->resetFlags & RESET_LOCAL))
            QueueBattleInputPacket(peer, bits);
    });
}
