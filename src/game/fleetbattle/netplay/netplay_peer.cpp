/*
 * Carries one remote player's connection from the first attempt to its release. NetplayPeer_create
 * starts listening or connecting; success comes back through TakeConnection, which enters the init
 * phase and hooks up packet reading, failure through ConnectionFailed, which reports it and frees
 * the peer. While connecting, peerData holds the attempt, later the session, and both are released
 * through the destructor in their first field. A lost connection marks the peer but leaves it
 * allocated until NetplayPeer_shutdown, after which no pointer to it may be used.
 */
#include "game/fleetbattle/netplay/netplay_peer.h"

#include <cerrno>
#include <cstring>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"
#include "game/fleetbattle/netplay/packet_receive.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"
#include "net/connect_state.h"
#include "net/listen_state.h"
#include "net/net_descriptor.h"
#include "net/socket.h"

uint32_t g_netplayPeerTimeoutMs = 10000;
uint32_t g_netplayPingIntervalMs = 1000;

// The names stand in the order of PeerState, values 0 to 9; 10 and above give "?".
const char* PeerStateName(uint32_t state)
{
    static const char* const names[] = {"unconnected", "connecting",  "init",     "inSetup",      "preBattle",
                                        "interBattle", "selectShip",  "inBattle", "endingBattle", "endingBattle2"};
    return state < 10 ? names[state] : "?";
}

// While connecting: the connect or listen state, closed by the destructor.
struct ConnectionHolder {
    // Must stay the first field, because DestroyPeerData calls it through a PeerDataHeader.
    void (*destroy)(void* data);
    uint8_t listens;
    void* state;
};

static void DestroyHolder(void* data)
{
    ConnectionHolder* h = static_cast<ConnectionHolder*>(data);
    if (h->state) {
        if (h->listens)
            ListenState_close(static_cast<ListenState*>(h->state));
        else
            ConnectState_close(static_cast<ConnectState*>(h->state));
    }
    HFree(h);
}

static void DestroyPeerData(NetplayPeer* peer)
{
    if (peer->peerData) {
        void* data = peer->peerData;
        // Cleared before the destructor runs, so a call that comes back here meanwhile finds
        // nothing to free twice.
        peer->peerData = nullptr;
        static_cast<PeerDataHeader*>(data)->destroy(data);
    }
}

// The peer is not freed here. Setting the disconnected mark keeps a later NetplayPeer_shutdown
// from calling onClose again.
static void OnDescriptorClosed(NetDescriptor* nd)
{
    NetplayPeer* peer = static_cast<NetplayPeer*>(NetDescriptor_getExtra(nd));
    peer->descriptor = nullptr;
    peer->connected = 0;
    peer->disconnected = 1;
    if (peer->onClose)
        peer->onClose(peer);
    // Changed after onClose, so the callback can still see in which phase the link ended.
    peer->state = PEER_UNCONNECTED;
}

static void TakeConnection(NetplayPeer* peer, NetDescriptor* nd, bool listener)
{
    peer->descriptor = nd;
    NetDescriptor_setExtra(nd, peer);
    Socket_setNoDelay(NetDescriptor_getSocket(nd));
    peer->listener = listener ? 1 : 0;
    peer->connected = 1;
    peer->state = PEER_INIT;
    // Silence and the ping interval are counted from the moment of connecting.
    peer->lastReceivedMs = Clock_getTicksMs();
    peer->lastProgressMs = peer->lastReceivedMs;
    peer->lastPingMs = peer->lastReceivedMs;
    DestroyPeerData(peer);  // closes the connect or listen state
    NetDescriptor_setReadCallback(nd, ReceivePackets);
    NetDescriptor_setCloseCallback(nd, OnDescriptorClosed);
    // Comes last, so that session data attached by the callback is not destroyed by the
    // DestroyPeerData call above.
    if (peer->onConnect)
        peer->onConnect(peer);
}

static void OnConnected(ConnectState* cs, NetDescriptor* nd, const struct sockaddr*, socklen_t)
{
    TakeConnection(static_cast<NetplayPeer*>(ConnectState_getExtra(cs)), nd, false);
}

static void OnAccepted(ListenState* ls, NetDescriptor*, NetDescriptor* nd, const struct sockaddr*, socklen_t)
{
    // A listening end takes one connection only: taking it closes the
    // listening sockets.
    TakeConnection(static_cast<NetplayPeer*>(ListenState_getExtra(ls)), nd, true);
}

// Ends with the peer freed, so the caller may not use it again, and onError must not shut it down
// itself. Since the disconnected mark is already set, the owner gets onError and onDelete but no
// onClose.
static void ConnectionFailed(NetplayPeer* peer, const NetErrorInfo* info)
{
    const char* host = peer->settings->listens ? "" : peer->settings->host;
    if (info->stage == 1)
        LogMessage(log_Error, "NETPLAY: [%u] Could not look up '%s' port '%s': %s.", peer->player, host,
                   peer->settings->port, ResolveErrorText(info->gaiError, info->errorCode));
    else
        LogMessage(log_Error, "NETPLAY: [%u] %s failed: %s.", peer->player,
                   peer->settings->listens ? "Listening" : "Connecting", std::strerror(info->errorCode));
    peer->connected = 0;
    peer->disconnected = 1;
    peer->state = PEER_UNCONNECTED;
    DestroyPeerData(peer);
    // The peer's state is already unconnected, so the phase of the failure is given outright.
    PeerErrorInfo e{PEER_CONNECTING, static_cast<uint32_t>(info->errorCode)};
    if (peer->onError)
        peer->onError(peer, &e);
    NetplayPeer_shutdown(peer);
}

static void OnConnectError(ConnectState* cs, const NetErrorInfo* info)
{
    ConnectionFailed(static_cast<NetplayPeer*>(ConnectState_getExtra(cs)), info);
}

static void OnListenError(ListenState* ls, const NetErrorInfo* info)
{
    ConnectionFailed(static_cast<NetplayPeer*>(ListenState_getExtra(ls)), info);
}

// Returns a peer that is still connecting; the outcome arrives through the callbacks. The settings
// are kept by pointer and must outlive the peer.
NetplayPeer* NetplayPeer_create(uint32_t player, const NetplaySettings* settings, PeerEventCallback onConnect,
                                PeerEventCallback onClose, PeerErrorCallback onError, PeerEventCallback onDelete,
                                DuelvaneMenuState* modeData)
{
    NetplayPeer* peer = static_cast<NetplayPeer*>(HCalloc(sizeof(NetplayPeer)));
    peer->player = player;
    peer->settings = settings;
    peer->modeData = modeData;
    peer->onConnect = onConnect;
    peer->onClose = onClose;
    peer->onError = onError;
    peer->onDelete = onDelete;
    SendQueue_empty(&peer->queue);
    peer->checksumPeriod = 1;
    peer->receiveBuffer = static_cast<uint8_t*>(HMalloc(NETPLAY_RECEIVE_BUFFER_SIZE));
    peer->receiveEnd = peer->receiveBuffer;
    peer->state = PEER_CONNECTING;

    ConnectionHolder* holder = static_cast<ConnectionHolder*>(HCalloc(sizeof(ConnectionHolder)));
    holder->destroy = DestroyHolder;
    holder->listens = settings->listens;
    peer->peerData = holder;
    if (settings->listens) {
        ListenSettings ls{0, 2};
        holder->state = ListenState_new(settings->host, settings->port, 0, &ls, OnAccepted, OnListenError, peer);
    } else {
        ConnectSettings cs{0, 0, 2000, 2000};
        holder->state = ConnectState_new(settings->host, settings->port, 0, &cs, OnConnected, OnConnectError, peer);
    }
    return peer;
}

void NetplayPeer_closeConnection(NetplayPeer* peer)
{
    if (peer->descriptor && !NetDescriptor_isClosed(peer->descriptor))
        NetDescriptor_close(peer->descriptor);
}

void NetplayPeer_shutdown(NetplayPeer* peer)
{
    if (peer->descriptor) {
        // Taken off first, so closing cannot call OnDescriptorClosed for a peer that is being
        // freed.
        NetDescriptor_setCloseCallback(peer->descriptor, nullptr);
        if (!NetDescriptor_isClosed(peer->descriptor))
            NetDescriptor_close(peer->descriptor);
        peer->descriptor = nullptr;
    }
    // Skipped when the connection has already closed or failed, so onClose is not called a second
    // time.
    if (!peer->disconnected) {
        peer->connected = 0;
        peer->disconnected = 1;
        if (peer->onClose)
            peer->onClose(peer);
        peer->state = PEER_UNCONNECTED;
    }
    // The owner's last chance to read the peer: its data and buffer are still there and are
    // released right after.
    if (peer->onDelete)
        peer->onDelete(peer);
    DestroyPeerData(peer);
    HFree(peer->receiveBuffer);
    SendQueue_discard(&peer->queue);
    HFree(peer);
}

void NetplayPeer_reportError(NetplayPeer* peer, int error)
{
    PeerErrorInfo e{peer->state, static_cast<uint32_t>(error)};
    if (peer->onError)
        peer->onError(peer, &e);
}

uint32_t NetplayPeer_getState(const NetplayPeer* peer) { return peer->state; }
void NetplayPeer_setState(NetplayPeer* peer, uint32_t state) { peer->state = state; }
bool NetplayPeer_isConnected(const NetplayPeer* peer) { return peer->connected != 0; }
bool NetplayPeer_isListener(const NetplayPeer* peer) { return peer->listener != 0; }
uint32_t NetplayPeer_getPlayer(const NetplayPeer* peer) { return peer->player; }

PeerSessionData* NetplayPeer_getSessionData(NetplayPeer* peer)
{
    // While connecting the peer's data is the connection holder.
    return peer->state == PEER_CONNECTING ? nullptr : static_cast<PeerSessionData*>(peer->peerData);
}

// Only swaps the pointer: the old data is not destroyed. The new data needs its destroy field set,
// since DestroyPeerData calls it.
void NetplayPeer_setSessionData(NetplayPeer* peer, PeerSessionData* data) { peer->peerData = data; }
DuelvaneMenuState* NetplayPeer_getModeData(NetplayPeer* peer) { return peer->modeData; }
void NetplayPeer_setModeData(NetplayPeer* peer, DuelvaneMenuState* menu) { peer->modeData = menu; }
uint32_t NetplayPeer_getInputDelay(const NetplayPeer* peer) { return peer->inputDelay; }
const NetplaySettings* NetplayPeer_getSettings(const NetplayPeer* peer) { return peer->settings; }
ChecksumRing* NetplayPeer_getChecksums(NetplayPeer* peer) { return &peer->checksums; }
uint32_t NetplayPeer_getChecksumPeriod(const NetplayPeer* peer) { return peer->checksumPeriod; }

// Slot 0 holds the total, so -1 reads slot 0 and type 17 reads slot 18, the last of 19. Types
// outside that range count as 0.
static uint32_t CountOf(const uint32_t* counts, int type)
{
    return type >= -1 && type < NETPLAY_PACKET_TYPE_COUNT ? counts[type + 1] : 0;
}

uint32_t NetplayPeer_getReceivedCount(const NetplayPeer* peer, int type) { return CountOf(peer->receivedCounts, type); }
uint32_t NetplayPeer_getSentCount(const NetplayPeer* peer, int type) { return CountOf(peer->sentCounts, type); }

void NetplayPeer_setReadyCallback(NetplayPeer* peer, PeerReadyCallback callback, void* arg)
{
    peer->onReady = callback;
    peer->onReadyArg = arg;
}

PeerReadyCallback NetplayPeer_getReadyCallback(const NetplayPeer* peer, void** arg)
{
    if (arg)
        *arg = peer->onReadyArg;
    return peer->onReady;
}

void NetplayPeer_setResetCallback(NetplayPeer* peer, PeerResetCallback callback, void* arg)
{
    peer->onReset = callback;
    peer->onResetArg = arg;
}

// Silence counts from the later of the wait's start and the last sign of life, so a quiet spell
// before the wait is not held against the peer. With a wait from 5000, a last packet at 2000 and a
// limit of 10000, the link is closed once the clock has passed 15000. It has to be called again
// and again during the wait.
bool NetplayPeer_tendWhileWaiting(NetplayPeer* peer, uint32_t waitStartMs, bool progressOnly)
{
    if (!peer->connected)
        return false;
    uint32_t now = Clock_getTicksMs();
    uint32_t heard = progressOnly ? peer->lastProgressMs : peer->lastReceivedMs;
    // The later of the two, on the wrapping millisecond clock.
    uint32_t since = static_cast<int32_t>(waitStartMs - heard) > 0 ? waitStartMs : heard;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms. A
    // silence of exactly the limit is still allowed.
    if (now - since > g_netplayPeerTimeoutMs) {
        LogMessage(log_Error, "NETPLAY: [%u] The other side has not answered for %u seconds; closing the connection.",
                   peer->player, (now - since) / 1000);
        NetplayPeer_closeConnection(peer);
        return false;
    }
    // HandlePing refuses a Ping in PEER_INIT or earlier, so none is sent before that phase is
    // over.
    if (peer->state > PEER_INIT && now - peer->lastPingMs >= g_netplayPingIntervalMs) {
        peer->lastPingMs = now;
        QueuePingPacket(peer, ++peer->pingId);
    }
    return true;
}
