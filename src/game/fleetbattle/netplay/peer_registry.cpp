/*
 * Holds the table of peers, indexed by player number, and drives the network for them. Polling
 * follows one order: socket events, deferred work, outgoing queues, then callbacks. Screens poll
 * through the input loop, while the battle waits here for a remote player's input byte. A peer
 * enters the table in StartPlayerPeer, gets its session data in OnPeerConnected and leaves the
 * table in OnPeerDeleted. The battle engine reaches all this through a table of functions filled
 * in at program start.
 */
#include "game/fleetbattle/netplay/peer_registry.h"

#include <cerrno>

#include "core/options/netplay_settings.h"
#include "core/runtime/alarms.h"
#include "core/runtime/callbacks.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/timing.h"
#include "game/battle/battle_peers.h"
#include "game/fleetbattle/duelvane_setup.h"
#include "game/fleetbattle/netplay/netplay_hooks.h"
#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/fleetbattle/netplay/packets.h"
#include "game/fleetbattle/netplay/packet_send.h"
#include "game/fleetbattle/netplay/peer_protocols.h"
#include "game/fleetbattle/netplay/team_sync.h"
#include "net/net_manager.h"
#include "game/state/game_activity.h"
#include "game/ui/input_loop.h"

NetplayPeer* g_netplayPeers[2];
uint32_t g_netplayPeerCount;

// `player` must be 0 or 1 and its slot empty: the pointer is overwritten and the count raised
// without a check.
NetplayPeer* StartPlayerPeer(uint32_t player, DuelvaneMenuState* menu)
{
    NetplayPeer* peer = NetplayPeer_create(player, &g_netplaySettings[player], OnPeerConnected, OnPeerClosed,
                                           OnPeerError, OnPeerDeleted, menu);
    g_netplayPeers[player] = peer;
    g_netplayPeerCount++;
    g_peerChecksumRings[player] = &peer->checksums;
    return peer;
}

// Leaves the slot and the count alone; OnPeerDeleted clears them when the peer is deleted.
void StopPlayerPeer(uint32_t player)
{
    if (g_netplayPeers[player])
        NetplayPeer_shutdown(g_netplayPeers[player]);
}

uint32_t CountNetplayPeers(void) { return g_netplayPeerCount; }

// Stops at the first visit that returns false. With no connected peer the result is true.
bool VisitConnectedPeers(bool (*visit)(NetplayPeer* peer, void* arg), void* arg)
{
    for (NetplayPeer* peer : g_netplayPeers)
        if (peer && peer->connected && !visit(peer, arg))
            return false;
    return true;
}

// Empty slots do not count against the result, so it is true when no peer is registered.
bool RegisteredPeersUp(void)
{
    for (NetplayPeer* peer : g_netplayPeers)
        if (peer && !peer->connected)
            return false;
    return true;
}

void DropAllPeers(void)
{
    for (uint32_t p = 0; p < 2; p++)
        StopPlayerPeer(p);
}

void DropDeadPeers(void)
{
    for (uint32_t p = 0; p < 2; p++)
        if (g_netplayPeers[p] && !g_netplayPeers[p]->connected)
            StopPlayerPeer(p);
}

void SetAllPeersState(uint32_t state)
{
    for (NetplayPeer* peer : g_netplayPeers)
        if (peer && peer->connected)
            peer->state = state;
}

bool PeerIsInBattle(NetplayPeer* peer)
{
    PeerSessionData* data = NetplayPeer_getSessionData(peer);
    // The battle pointer is what AttachBattleToPeers stored, so attaching null makes this false
    // again.
    return peer->state >= PEER_INIT && data && data->battle;
}

void ClearPeerBattleEndFrames(void)
{
    for (NetplayPeer* peer : g_netplayPeers) {
        PeerSessionData* data = peer ? NetplayPeer_getSessionData(peer) : nullptr;
        if (data)
            data->remoteEndFrame = 0;
    }
}

void AttachBattleToPeers(void* battle)
{
    for (NetplayPeer* peer : g_netplayPeers) {
        PeerSessionData* data = peer ? NetplayPeer_getSessionData(peer) : nullptr;
        if (data)
            data->battle = battle;
    }
}

// With `local` 2 and connected peers asking for 3 and 5, the delay becomes 5; with none connected
// it is 0 whatever `local` is.
uint32_t UpdateNetplayInputDelay(uint32_t local)
{
    bool any = false;
    uint32_t delay = local;
    for (NetplayPeer* peer : g_netplayPeers) {
        if (peer && peer->connected) {
            any = true;
            if (peer->inputDelay > delay)
                delay = peer->inputDelay;
        }
    }
    if (!any)
        delay = 0;
    NetplayHooks_current().setInputDelay(delay);
    return delay;
}

void FlushAllPeerQueues(void)
{
    for (NetplayPeer* peer : g_netplayPeers) {
        if (!peer || !peer->connected)
            continue;
        // A full socket buffer is no failure: EAGAIN and EWOULDBLOCK leave the connection open for
        // a later flush. Other errors close it.
        if (FlushPeerQueue(peer) == -1 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The peer stays registered (its close callback marks it
            // disconnected) so that no caller up the stack loses it.
            NetplayPeer_closeConnection(peer);
        }
    }
}

namespace {

void ServeNetworkNow(void)
{
    int timeout = 0;
    NetManager_process(&timeout);
    Async_process();
    FlushAllPeerQueues();
    Callback_process();
}

// The input loop's rest in the socket poll, until `until` or the next
// alarm at most. With no socket to wait on (the poll returns at once and
// leaves its time-out), the loop's own rest.
void RestOnTheNetwork(TimeCount until)
{
    Async_process();
    // The rest must not run past the next alarm, or that alarm would be served late.
    const TimeCount due = MsToTimeCount(Async_nextDueTime());
    const TimeCount end = due < until ? due : until;
    const uint32_t nowMs = Clock_getTicksMs();
    const uint32_t endMs = TimeCountToFirstMs(end);
    // The subtraction is made only when the end lies ahead, so it cannot wrap: now 1000 and end
    // 1035 give 35. Queued callbacks or a time already past shorten the poll to 1.
    const int ms = Callback_havePending() || endMs <= nowMs ? 1 : static_cast<int>(endMs - nowMs);
    int timeout = ms;
    NetManager_process(&timeout);
    // An unchanged time-out is the sign that the poll had no socket to wait on.
    const bool polled = timeout != ms;
    Async_process();
    FlushAllPeerQueues();
    Callback_process();
    if (!polled)
        Thread_sleepUntilInput(until);
    else if (TimeCount_now() < end)
        Thread_yield();  // what ended the rest is served; a socket that stays ready cannot spin the pass
}

}  // namespace

void PollNetwork(void)
{
    ServeNetworkNow();
    // A screen that polls the network for a peer must answer a packet when
    // it arrives: no rest in its input loop beyond the yield while a peer
    // is there.
    if (g_netplayPeers[0] || g_netplayPeers[1])
        InputLoop_wakeBy(TimeCount_now());
}

void PollNetworkRestingOnIt(void)
{
    ServeNetworkNow();
    if (g_netplayPeers[0] || g_netplayPeers[1])
        InputLoop_restIn(RestOnTheNetwork);
}

// Dispatches network events waiting at most `waitMs` (1 while callbacks are
// queued), then the deferred work and the queues.
static void WaitForNetwork(int waitMs)
{
    int timeout = Callback_havePending() ? 1 : waitMs;
    NetManager_process(&timeout);
    Async_process();
    FlushAllPeerQueues();
    Callback_process();
}

void NetplayWait_init(NetplayWait* wait, NetplayPeer* peer, uint32_t target)
{
    // Makes NetplayWaitStep the input function, so RunInputLoop on this record's loop drives the
    // network.
    wait->loop.inputFunc = NetplayWaitStep;
    wait->peer = peer;
    wait->target = target;
    wait->savedCallback = nullptr;
    wait->savedArg = nullptr;
    wait->done = 0;
    wait->startMs = Clock_getTicksMs();
}

int NetplayWaitStep(MenuLoopState* state)
{
    // Valid because `loop` is the first member of NetplayWait, so both share one address.
    NetplayWait* wait = reinterpret_cast<NetplayWait*>(state);
    WaitForNetwork(35);
    // That was the pass's wait, which a packet ends: the input loop adds
    // none of its own.
    InputLoop_wakeBy(TimeCount_now());
    // Returning 0 ends the input loop. Success and failure look alike from there, which is why
    // callers test `done` afterwards.
    if (wait->done)
        return 0;
    if (!NetplayPeer_tendWhileWaiting(wait->peer, wait->startMs, false))
        return 0;
    return PeerLinkUp(wait->peer) ? 1 : 0;
}

void KeepPeersAliveWhilePaused(void)
{
    const uint32_t now = Clock_getTicksMs();
    for (NetplayPeer* peer : g_netplayPeers) {
        if (!peer || !PeerLinkUp(peer) || peer->state <= PEER_INIT)
            continue;
        // Unsigned subtraction stays right when the millisecond clock wraps: now 5 and last ping
        // 0xFFFFFFFB give 10.
        if (now - peer->lastPingMs < g_netplayPingIntervalMs)
            continue;
        peer->lastPingMs = now;
        // The packet carries the new count with the PING_PAUSED bit set; pingId itself keeps the
        // plain count.
        QueuePingPacket(peer, (++peer->pingId & ~PING_PAUSED) | PING_PAUSED);
        // A failed send stays queued; the game sees it when it goes on.
        FlushPeerQueue(peer);
    }
}

uint8_t WaitForNetworkInput(uint32_t player)
{
    const NetplayHooks& h = NetplayHooks_current();
    uint8_t bits = 0;
    // The usual case: the byte has already arrived, and the frame goes on without touching the
    // network.
    if (h.popBattleInput(player, &bits))
        return bits;
    WaitForNetwork(0);
    NetplayPeer* peer = g_netplayPeers[player];
    uint32_t startMs = Clock_getTicksMs();
    bool pauseShown = false;
    // Whatever ends the wait takes the paused notice away again.
    struct PauseNotice {
        NetplayPeer* peer;
        // A reference, so the destructor sees the latest value of pauseShown at whichever return
        // is taken.
        const bool& shown;
        ~PauseNotice()
        {
            if (shown && NetplayHooks_current().notifyRemotePaused)
                NetplayHooks_current().notifyRemotePaused(peer, false);
        }
    } notice{peer, pauseShown};
    for (;;) {
        if (!peer || !PeerLinkUp(peer)) {
            // With the abort flag already set the battle is ending anyway, so the lost link is not
            // logged.
            if (!ActivityFlagsSet(CHECK_ABORT))
                LogMessage(log_Error, "NETPLAY: [%u] The network connection to the other side was lost.", player);
            SetActivityFlags(CHECK_ABORT);
            return 0;
        }
        if (ActivityFlagsSet(CHECK_ABORT))
            return 0;
        if (h.popBattleInput(player, &bits))
            return bits;
        const bool paused = NetplayPeer_remoteIsPaused(peer);
        // The hook is told only when the paused state changes, not on each pass.
        if (paused != pauseShown) {
            pauseShown = paused;
            if (h.notifyRemotePaused)
                h.notifyRemotePaused(peer, paused);
        }
        if (!NetplayPeer_tendWhileWaiting(peer, startMs, true)) {
            SetActivityFlags(CHECK_ABORT);
            return 0;
        }
        // Arriving data ends the poll early; otherwise the link, abort and pause checks above run
        // again after at most 500 ms.
        WaitForNetwork(500);
    }
}

static void DestroySessionData(void* data) { HFree(data); }

void OnPeerConnected(NetplayPeer* peer)
{
    PeerSessionData* data = static_cast<PeerSessionData*>(HCalloc(sizeof(PeerSessionData)));
    data->destroy = DestroySessionData;
    // The menu pointer given to StartPlayerPeer moves from modeData into the session data, where
    // the later callbacks look for it.
    data->menu = peer->modeData;
    peer->modeData = nullptr;
    peer->peerData = data;
    DuelvaneSetup* setup = NetplayHooks_current().menuSetup(data->menu);
    // Values outstanding from before would be taken for ones sent to this peer, and its first
    // packets would be read as their answers.
    if (setup)
        DuelvaneSetup_clearOutstanding(setup);
    QueueInitPacket(peer);
    // Sends no ready of its own here. The lambda runs when the peer's ready arrives, or at once if
    // it is already recorded, and only then does team data go out.
    DeclarePeerReady(
        peer,
        [](NetplayPeer* p, void*) {
            p->state = PEER_IN_SETUP;
            NetplayHooks_current().notifyConnected(p);
            PeerSessionData* d = NetplayPeer_getSessionData(p);
            SendWholeTeam(d ? d->menu : nullptr, static_cast<int>(p->player));
            FlushAllPeerQueues();
        },
        nullptr, false);
}

void OnPeerClosed(NetplayPeer* peer) { NetplayHooks_current().notifyDisconnected(peer); }
void OnPeerError(NetplayPeer* peer, const PeerErrorInfo*) { NetplayHooks_current().notifyConnectError(peer); }

void OnPeerDeleted(NetplayPeer* peer)
{
    // The slot is cleared only if it still holds this peer, so a different peer registered there
    // keeps its place and its count.
    if (g_netplayPeers[peer->player] == peer) {
        g_netplayPeers[peer->player] = nullptr;
        g_netplayPeerCount--;
    }
    // The shared pointer leads into this peer's own ring, so it is dropped before the ring is
    // freed.
    if (g_peerChecksumRings[peer->player] == &peer->checksums)
        g_peerChecksumRings[peer->player] = nullptr;
    ChecksumRing_free(&peer->checksums);
}

namespace {

// The battle engine reaches the peers through its table of peer services.
bool ListensOnSide(int side)
{
    // The mask keeps the index within the two slots: side 3 reads slot 1.
    const NetplayPeer* peer = g_netplayPeers[side & 1];
    return peer && NetplayPeer_isListener(peer);
}

bool SyncInBattle(void) { return SyncAllPeersToState(true, PEER_IN_BATTLE); }

bool SyncBetweenShips(void) { return SyncAllPeersToState(true, PEER_INTER_BATTLE); }

void ResetToSetup(void) { ResetAllPeers(PEER_IN_SETUP); }

void BeginChecksumReset(void) { BeginResetOfAllPeers(RESET_CHECKSUM); }

bool BattleEndReady(uint32_t player)
{
    NetplayPeer* peer = g_netplayPeers[player & 1];
    // A player without a peer never holds up the end of the battle.
    return !peer || PeerBattleEndReady(peer);
}

// The comma expression fills g_battlePeers while this constant is being initialised, before main
// runs. The functions are matched by position, so their order must follow the fields of
// BattlePeers.
const bool g_battlePeersInstalled =
    (g_battlePeers = BattlePeers{CountNetplayPeers, ListensOnSide, TellAllPeersBattleInput, TellAllPeersChecksum,
                                 FlushAllPeerQueues, PollNetwork, AttachBattleToPeers, ClearPeerBattleEndFrames,
                                 SyncInBattle, SyncBetweenShips, ResetToSetup, BeginChecksumReset,
                                 WaitForNetworkInput, BattleEndReady, RegisteredPeersUp},
     true);

}  // namespace
