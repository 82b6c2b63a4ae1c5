/*
 * Runs the two-sided agreements with a peer: the ready exchange, the confirmation offer and its
 * withdrawal, the reset, and the battle ending built on the ready exchange. Progress is kept in
 * flag bits on the peer, one for this side and one for the other, so either side may move first.
 * Ready and reset finish through a stored callback that is removed before it runs. The blocking
 * calls place a wait record on their own stack, hand it to the callback and run the input loop
 * until the record is marked done or the wait gives up.
 */
#include "game/fleetbattle/netplay/peer_protocols.h"

#include <cerrno>

#include "core/runtime/timing.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/fleetbattle/netplay/peer_registry.h"
#include "net/net_descriptor.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

bool PeerLinkUp(const NetplayPeer* peer)
{
    return peer->connected && peer->descriptor && !NetDescriptor_isClosed(peer->descriptor);
}

static void CallReady(NetplayPeer* peer)
{
    // Copied out and cleared before the call because the callback may declare ready again, as
    // OnBattleEndAgreed does; clearing afterwards would erase that new registration.
    PeerReadyCallback cb = peer->onReady;
    void* arg = peer->onReadyArg;
    peer->onReady = nullptr;
    peer->onReadyArg = nullptr;
    if (cb)
        cb(peer, arg);
}

// If the other side's ready is already recorded, the callback runs inside this call and the result
// is true. Otherwise READY_LOCAL stays set and OnReadyReceived runs the callback later. A new call
// replaces a callback that is still waiting.
bool DeclarePeerReady(NetplayPeer* peer, PeerReadyCallback callback, void* arg, bool sendReady)
{
    peer->onReady = callback;
    peer->onReadyArg = arg;
    if (sendReady)
        QueueReadyPacket(peer);
    if (peer->readyFlags & READY_REMOTE) {
        // Consumed before the callback runs, so that a ready declared inside it waits for a fresh
        // one from the other side instead of using this one twice.
        peer->readyFlags &= static_cast<uint8_t>(~READY_REMOTE);
        CallReady(peer);
        return true;
    }
    peer->readyFlags |= READY_LOCAL;
    return false;
}

bool OnReadyReceived(NetplayPeer* peer)
{
    if (peer->readyFlags & READY_LOCAL) {
        peer->readyFlags &= static_cast<uint8_t>(~READY_LOCAL);
        CallReady(peer);
        return true;
    }
    // Arrived first: kept as one bit until DeclarePeerReady picks it up, so repeated arrivals
    // before then count once.
    peer->readyFlags |= READY_REMOTE;
    return false;
}

bool IsLocalReadyPending(const NetplayPeer* peer) { return (peer->readyFlags & READY_LOCAL) != 0; }
bool IsRemoteReadyPending(const NetplayPeer* peer) { return (peer->readyFlags & READY_REMOTE) != 0; }

static void RunWait(NetplayWait* wait)
{
    // The callback may already have run while it was being registered, and without a link nothing
    // could complete the wait, so neither case enters the loop.
    if (wait->done || !PeerLinkUp(wait->peer))
        return;
    RunInputLoop(&wait->loop, false);
}

static void OnSyncReady(NetplayPeer* peer, void* arg)
{
    NetplayWait* wait = static_cast<NetplayWait*>(arg);
    peer->state = wait->target;
    wait->done = 1;
}

// The result tells whether the link is still up; the move to the new state is made by OnSyncReady
// when both sides are ready.
bool SyncPeerToState(NetplayPeer* peer, bool sendReady, uint32_t state)
{
    NetplayWait wait;
    NetplayWait_init(&wait, peer, state);
    DeclarePeerReady(peer, OnSyncReady, &wait, sendReady);
    // The wait step polls before it flushes, so without this the queued ready would sit through
    // the first poll.
    FlushPeerQueue(peer);
    RunWait(&wait);
    // Both the function and the argument are compared, so that a registration made by someone else
    // in the meantime is left alone.
    if (!wait.done && peer->onReady == OnSyncReady && peer->onReadyArg == &wait) {
        // The wait ended without the other side: the record on this stack
        // must not be called later.
        peer->onReady = nullptr;
        peer->onReadyArg = nullptr;
        // Withdraws the abandoned declaration; a ready arriving later is then recorded as the
        // other side's instead of being matched with it.
        peer->readyFlags &= static_cast<uint8_t>(~READY_LOCAL);
    }
    return PeerLinkUp(peer);
}

bool SyncAllPeersToState(bool sendReady, uint32_t state)
{
    bool allUp = true;
    for (uint32_t p = 0; p < 2; p++) {
        NetplayPeer* peer = g_netplayPeers[p];
        if (!peer)
            continue;
        if (!PeerLinkUp(peer)) {
            allUp = false;
            // A dead link makes the result false but does not keep the other peer from being
            // synchronised.
            continue;
        }
        SyncPeerToState(peer, sendReady, state);
    }
    return allUp;
}

static void OnAwaitedReady(NetplayPeer* peer, void* arg)
{
    NetplayWait* wait = static_cast<NetplayWait*>(arg);
    wait->done = 1;
    // Passes the ready on to the callback that the wait displaced, so during a battle ending
    // OnEndingReady still moves the peer to its next state.
    if (wait->savedCallback)
        wait->savedCallback(peer, wait->savedArg);
}

// Waits on a ready this side has already declared. READY_LOCAL must be set beforehand, because
// OnReadyReceived calls the installed callback only then.
bool AwaitRemoteReady(NetplayPeer* peer)
{
    NetplayWait wait;
    NetplayWait_init(&wait, peer, 0);
    wait.savedCallback = peer->onReady;
    wait.savedArg = peer->onReadyArg;
    NetplayPeer_setReadyCallback(peer, OnAwaitedReady, &wait);
    RunWait(&wait);
    // Puts the displaced callback back if the wait failed, since the argument in place points into
    // this stack frame.
    if (!wait.done && peer->onReady == OnAwaitedReady && peer->onReadyArg == &wait) {
        peer->onReady = wait.savedCallback;
        peer->onReadyArg = wait.savedArg;
    }
    return PeerLinkUp(peer);
}

int OfferConfirmation(NetplayPeer* peer)
{
    if (peer->confirmFlags & CONFIRM_LOCAL) {
        errno = EINVAL;
        return -1;
    }
    peer->confirmFlags |= CONFIRM_LOCAL;
    if (peer->confirmFlags & CONFIRM_CANCEL_PENDING)
        return 0;  // goes out with the cancel's acknowledgement
    // The second side to offer answers with Handshake1; the first opens with Handshake0.
    if (peer->confirmFlags & CONFIRM_REMOTE)
        QueueHandshake1Packet(peer);
    else
        QueueHandshake0Packet(peer);
    return 0;
}

int WithdrawConfirmation(NetplayPeer* peer)
{
    if (!(peer->confirmFlags & CONFIRM_LOCAL)) {
        errno = EINVAL;
        return -1;
    }
    peer->confirmFlags &= static_cast<uint8_t>(~CONFIRM_LOCAL);
    // At most one cancel is under way. Offer, withdraw, offer, withdraw queues a single cancel
    // packet, because the second offer and the second withdrawal both find CONFIRM_CANCEL_PENDING
    // set.
    if (!(peer->confirmFlags & CONFIRM_CANCEL_PENDING)) {
        peer->confirmFlags |= CONFIRM_CANCEL_PENDING;
        QueueHandshakeCancelPacket(peer);
    }
    return 0;
}

void OfferConfirmationToAll(void)
{
    for (NetplayPeer* peer : g_netplayPeers)
        if (peer && peer->connected)
            OfferConfirmation(peer);
}

void WithdrawConfirmationFromAll(void)
{
    for (NetplayPeer* peer : g_netplayPeers)
        if (peer && peer->connected)
            WithdrawConfirmation(peer);
}

static bool InBattleStates(const NetplayPeer* peer)
{
    // Depends on the numeric order of the state values: a state added between these two counts as
    // a battle state.
    return peer->state >= PEER_PRE_BATTLE && peer->state <= PEER_ENDING_BATTLE2;
}

static void CallReset(NetplayPeer* peer)
{
    PeerResetCallback cb = peer->onReset;
    void* arg = peer->onResetArg;
    // Flags and handler are cleared first, so the callback can begin another reset or install
    // another handler. The handler is called unchecked, so callers must have one installed.
    peer->resetFlags = 0;
    peer->onReset = nullptr;
    peer->onResetArg = nullptr;
    cb(peer, arg);
}

void NotifyReset(NetplayPeer* peer, uint16_t reason, bool byRemote)
{
    if (reason == RESET_BY_PEER_RESET && !byRemote)
        return;
    FlushAllPeerQueues();
    SetActivityFlags(CHECK_ABORT);
    NetplayHooks_current().notifyReset(peer, reason, byRemote);
}

void BeginPeerReset(NetplayPeer* peer, uint16_t reason)
{
    peer->resetFlags |= RESET_LOCAL;
    if (peer->resetFlags & RESET_REMOTE) {
        // Both sides have now reset. Without a handler the two flags stay set, and
        // InstallResetHandler completes the reset when one arrives.
        if (peer->onReset)
            CallReset(peer);
        return;
    }
    QueueResetPacket(peer, reason);
    if (InBattleStates(peer))
        NotifyReset(peer, reason, false);
}

void OnResetReceived(NetplayPeer* peer, uint16_t reason)
{
    peer->resetFlags |= RESET_REMOTE;
    // Answers a reset this side did not start. If RESET_LOCAL is already set, this packet is
    // itself the answer, and replying again would make the two sides echo each other.
    if (!(peer->resetFlags & RESET_LOCAL)) {
        QueueResetPacket(peer, reason);
        peer->resetFlags |= RESET_LOCAL;
        if (InBattleStates(peer))
            NotifyReset(peer, reason, true);
    }
    if (peer->onReset && (peer->resetFlags & (RESET_LOCAL | RESET_REMOTE)) == (RESET_LOCAL | RESET_REMOTE))
        CallReset(peer);
}

void InstallResetHandler(NetplayPeer* peer, PeerResetCallback callback, void* arg)
{
    peer->onReset = callback;
    peer->onResetArg = arg;
    if ((peer->resetFlags & (RESET_LOCAL | RESET_REMOTE)) == (RESET_LOCAL | RESET_REMOTE))
        CallReset(peer);
}

bool IsLocalResetPending(const NetplayPeer* peer) { return (peer->resetFlags & RESET_LOCAL) != 0; }
bool IsRemoteResetPending(const NetplayPeer* peer) { return (peer->resetFlags & RESET_REMOTE) != 0; }

static void OnResetDone(NetplayPeer* peer, void* arg)
{
    NetplayWait* wait = static_cast<NetplayWait*>(arg);
    // A target of -1 leaves the peer's state as it is; the cast undoes the unsigned conversion
    // made in ResetPeer.
    if (static_cast<int32_t>(wait->target) != -1)
        peer->state = wait->target;
    wait->done = 1;
}

bool ResetPeer(NetplayPeer* peer, int32_t state)
{
    NetplayWait wait;
    NetplayWait_init(&wait, peer, static_cast<uint32_t>(state));
    // Installed before anything is sent. If both resets are already recorded, OnResetDone runs
    // right here and the sending and waiting are skipped.
    InstallResetHandler(peer, OnResetDone, &wait);
    if (!wait.done) {
        // A reset begun earlier, for example by BeginResetOfAllPeers, is only waited for and not
        // sent a second time.
        if (!(peer->resetFlags & RESET_LOCAL)) {
            BeginPeerReset(peer, RESET_BY_PEER_RESET);
            FlushPeerQueue(peer);
        }
        RunWait(&wait);
    }
    if (!wait.done && peer->onReset == OnResetDone && peer->onResetArg == &wait) {
        peer->onReset = nullptr;
        peer->onResetArg = nullptr;
    }
    return PeerLinkUp(peer);
}

bool ResetAllPeers(int32_t state)
{
    bool allUp = true;
    for (uint32_t p = 0; p < 2; p++) {
        NetplayPeer* peer = g_netplayPeers[p];
        if (!peer)
            continue;
        if (!PeerLinkUp(peer)) {
            allUp = false;
            continue;
        }
        ResetPeer(peer, state);
    }
    return allUp;
}

void BeginResetOfAllPeers(uint16_t reason)
{
    for (NetplayPeer* peer : g_netplayPeers)
        if (peer && peer->connected)
            BeginPeerReset(peer, reason);
}

static void OnEndingReady(NetplayPeer* peer, void*) { peer->state = PEER_ENDING_BATTLE2; }

static void OnBattleEndAgreed(NetplayPeer* peer, void*)
{
    PeerSessionData* data = NetplayPeer_getSessionData(peer);
    // The last frame is set one past the current one: at battle frame 100 this side proposes 101.
    // The stored end frame is raised and never lowered here, so a later frame already recorded
    // stands.
    uint32_t next = NetplayHooks_current().battleFrame() + 1;
    peer->state = PEER_ENDING_BATTLE;
    if (data && data->remoteEndFrame < next)
        data->remoteEndFrame = next;
    TellPeerFrameCount(peer, next);
    FlushPeerQueue(peer);
    // Waits for a second ready from the other side without sending one; this side's own goes out
    // in PeerBattleEndReady once its frames are played.
    DeclarePeerReady(peer, OnEndingReady, nullptr, false);
}

// Meant to be called repeatedly while the battle runs; false means keep playing frames. The peer's
// state carries the progress from one call to the next.
bool PeerBattleEndReady(NetplayPeer* peer)
{
    if (peer->state == PEER_INTER_BATTLE || peer->state == PEER_IN_SETUP)
        return true;
    if (peer->state == PEER_IN_BATTLE) {
        if (IsLocalReadyPending(peer))
            return false;
        DeclarePeerReady(peer, OnBattleEndAgreed, nullptr, true);
        // If the other side was ready first, OnBattleEndAgreed has already run inside the
        // declaration and the state has moved on, so the checks below apply at once.
        if (peer->state == PEER_IN_BATTLE)
            return false;
    }
    PeerSessionData* data = NetplayPeer_getSessionData(peer);
    uint32_t endFrame = data ? data->remoteEndFrame : 0;
    if (NetplayHooks_current().battleFrame() < endFrame)
        return false;
    if (peer->state == PEER_ENDING_BATTLE) {
        AwaitRemoteReady(peer);
        // Read again because the end frame may have risen during the wait. With 101 reached and
        // 103 now stored, the battle plays on, and a later call skips this wait once the state is
        // PEER_ENDING_BATTLE2.
        endFrame = data ? data->remoteEndFrame : 0;
        if (NetplayHooks_current().battleFrame() < endFrame)
            return false;
    }
    SyncPeerToState(peer, true, PEER_INTER_BATTLE);
    return true;
}
