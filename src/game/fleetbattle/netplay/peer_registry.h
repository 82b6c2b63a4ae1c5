// The registry of the (at most two) netplay peers, polling and waiting for
// the network, and the battle input of a network-controlled player.
#pragma once

#include <cstdint>

#include "game/fleetbattle/netplay/netplay_peer.h"
#include "game/ui/input_loop.h"

struct NetplayPeer;
struct DuelvaneMenuState;
struct PlayerInputContext;

extern NetplayPeer* g_netplayPeers[2];
extern uint32_t g_netplayPeerCount;

NetplayPeer* StartPlayerPeer(uint32_t player, DuelvaneMenuState* menu);
void StopPlayerPeer(uint32_t player);

uint32_t CountNetplayPeers(void);
bool VisitConnectedPeers(bool (*visit)(NetplayPeer* peer, void* arg), void* arg);
bool RegisteredPeersUp(void);
void DropAllPeers(void);
void DropDeadPeers(void);
void SetAllPeersState(uint32_t state);
bool PeerIsInBattle(NetplayPeer* peer);
void ClearPeerBattleEndFrames(void);
void AttachBattleToPeers(void* battle);
// The battle's input delay: the largest of the connected peers' requests,
// at least `local` when a peer is connected, 0 without one.
uint32_t UpdateNetplayInputDelay(uint32_t local);

void PollNetwork(void);
// PollNetwork for a screen with no pace of its own (the line editor): while
// a peer is registered its pass rests in the socket poll until the time the
// screen asked for (the cursor's next blink), so a packet ends the rest at
// once and no pass runs for nothing in between.
void PollNetworkRestingOnIt(void);
void FlushAllPeerQueues(void);
// Keeps every connected peer's link alive while this side's game is paused
// (the pause screen, a confirmation box): once a ping interval it sends a
// Ping marked PING_PAUSED with what else is queued. Nothing is read and no
// notice is shown meanwhile; what arrives waits for the game to go on.
void KeepPeersAliveWhilePaused(void);

// A wait for one peer, run as the input function of the input loop.
struct NetplayWait {
    MenuLoopState loop;  // its inputFunc is NetplayWaitStep
    NetplayPeer* peer;
    uint32_t target;
    PeerReadyCallback savedCallback;
    void* savedArg;
    uint8_t done;
    uint32_t startMs;
};
void NetplayWait_init(NetplayWait* wait, NetplayPeer* peer, uint32_t target);
int NetplayWaitStep(MenuLoopState* state);

// The battle input byte of network-controlled player `player` for this
// frame: the next byte of its input buffer, waited for while the peer is
// connected; 0 with the abort flag once it is not.
uint8_t WaitForNetworkInput(uint32_t player);

// The fleet battle mode's peer callbacks.
void OnPeerConnected(NetplayPeer* peer);
void OnPeerClosed(NetplayPeer* peer);
void OnPeerError(NetplayPeer* peer, const PeerErrorInfo* info);
void OnPeerDeleted(NetplayPeer* peer);
