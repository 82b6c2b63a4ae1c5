// Sending: the per-peer outgoing queue, its flush, and one queueing sender
// per packet type, plus the broadcasts to the connected peers.
#pragma once

#include <cstdint>

struct NetplayPeer;
struct Packet;
struct SendQueue;
struct DuelvaneMenuState;

void SendQueue_empty(SendQueue* queue);
void SendQueue_discard(SendQueue* queue);
// Appends the packet; the queue owns it from now on.
void SendQueue_push(NetplayPeer* peer, Packet* packet);

// Sends what is left of the first queued packet (from `*sent` on), going on
// after partial sends. 0 when all went out (and counts it); -1 with errno
// otherwise, `*sent` then holding the bytes already on the wire.
int TransmitPacket(NetplayPeer* peer, const Packet* packet, uint32_t* sent);
// More packets than this waiting for a peer that does not read them ends
// the link.
constexpr uint32_t NETPLAY_MAX_QUEUED_PACKETS = 4096;

// 0 when the queue is empty afterwards; -1 with errno when a send failed,
// the rest of the queue (a packet partly sent first) staying queued.
int FlushPeerQueue(NetplayPeer* peer);

// A team index as the team byte of a packet to this peer: 1 when the team
// is the sending player's own.
uint8_t TeamByteFor(const NetplayPeer* peer, int team);

void QueueInitPacket(NetplayPeer* peer);
void QueuePingPacket(NetplayPeer* peer, uint32_t id);
void QueueAckPacket(NetplayPeer* peer, uint32_t id);
void QueueReadyPacket(NetplayPeer* peer);
void QueueHandshake0Packet(NetplayPeer* peer);
void QueueHandshake1Packet(NetplayPeer* peer);
void QueueHandshakeCancelPacket(NetplayPeer* peer);
void QueueHandshakeCancelAckPacket(NetplayPeer* peer);
void QueueFleetPacket(NetplayPeer* peer, int team, const uint8_t* ships, uint32_t count);
void QueueFleetEntryPacket(NetplayPeer* peer, int team, uint8_t slot, uint8_t ship);
void QueueTeamNamePacket(NetplayPeer* peer, int team, const char* name, uint32_t length);
void QueueSeedRandomPacket(NetplayPeer* peer, uint32_t seed);
void QueueInputDelayPacket(NetplayPeer* peer, uint32_t delay);
void QueueSelectShipPacket(NetplayPeer* peer, uint16_t slot);
void QueueBattleInputPacket(NetplayPeer* peer, uint8_t bits);
void TellPeerFrameCount(NetplayPeer* peer, uint32_t frame);
void QueueChecksumPacket(NetplayPeer* peer, uint32_t frame, uint32_t checksum);
void QueueAbortPacket(NetplayPeer* peer, uint16_t reason);
void QueueResetPacket(NetplayPeer* peer, uint16_t reason);

// To every connected peer in the fleet battle menu whose menu is `menu`.
void TellPeersFleet(DuelvaneMenuState* menu, int team);
void TellPeersFleetEntry(DuelvaneMenuState* menu, int team, int slot);
void TellPeersTeamName(DuelvaneMenuState* menu, int team);
// To every connected peer.
void TellAllPeersInputDelay(uint32_t delay);
void TellAllPeersChecksum(uint32_t frame, uint32_t checksum);
void TellAllPeersBattleInput(uint8_t bits);
