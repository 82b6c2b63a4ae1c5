// The small protocols between two peers: the ready rendezvous that moves
// both to a new state together, the battle confirmation handshake, and the
// reset that brings both back to a common state.
#pragma once

#include <cstdint>

#include "game/fleetbattle/netplay/netplay_peer.h"

// Ready.
bool DeclarePeerReady(NetplayPeer* peer, PeerReadyCallback callback, void* arg, bool sendReady);
bool OnReadyReceived(NetplayPeer* peer);
bool IsLocalReadyPending(const NetplayPeer* peer);
bool IsRemoteReadyPending(const NetplayPeer* peer);
bool SyncPeerToState(NetplayPeer* peer, bool sendReady, uint32_t state);
bool SyncAllPeersToState(bool sendReady, uint32_t state);
bool AwaitRemoteReady(NetplayPeer* peer);

// Confirmation.
int OfferConfirmation(NetplayPeer* peer);
int WithdrawConfirmation(NetplayPeer* peer);
void OfferConfirmationToAll(void);
void WithdrawConfirmationFromAll(void);

// Reset.
void BeginPeerReset(NetplayPeer* peer, uint16_t reason);
void OnResetReceived(NetplayPeer* peer, uint16_t reason);
void InstallResetHandler(NetplayPeer* peer, PeerResetCallback callback, void* arg);
bool IsLocalResetPending(const NetplayPeer* peer);
bool IsRemoteResetPending(const NetplayPeer* peer);
bool ResetPeer(NetplayPeer* peer, int32_t state);
bool ResetAllPeers(int32_t state);
void BeginResetOfAllPeers(uint16_t reason);
// The reset notice: flushes every queue and raises the abort flag, except
// for a reset this side started with reason 2, which shows nothing.
void NotifyReset(NetplayPeer* peer, uint16_t reason, bool byRemote);

// The battle-end readiness check of a network side: true once both sides
// have agreed on the last frame and this side has played it.
bool PeerBattleEndReady(NetplayPeer* peer);
// The connection is up and not being closed.
bool PeerLinkUp(const NetplayPeer* peer);
