// A remote player's connection: its protocol state, the bits of the
// sub-protocols, the outgoing queue and the receive buffer.
#pragma once

#include <cstdint>

#include "core/options/netplay_settings.h"
#include "game/battle/frame_checksums.h"

struct NetDescriptor;
struct NetplayPeer;
struct DuelvaneMenuState;
struct Packet;

enum PeerState : uint32_t {
    PEER_UNCONNECTED = 0,
    PEER_CONNECTING = 1,
    PEER_INIT = 2,
    PEER_IN_SETUP = 3,
    PEER_PRE_BATTLE = 4,
    PEER_INTER_BATTLE = 5,
    PEER_SELECT_SHIP = 6,
    PEER_IN_BATTLE = 7,
    PEER_ENDING_BATTLE = 8,
    PEER_ENDING_BATTLE2 = 9,
};

const char* PeerStateName(uint32_t state);

// Bits of confirmFlags, readyFlags and resetFlags.
constexpr uint8_t CONFIRM_LOCAL = 0x01;
constexpr uint8_t CONFIRM_REMOTE = 0x02;
constexpr uint8_t CONFIRM_CANCEL_PENDING = 0x04;
constexpr uint8_t READY_LOCAL = 0x01;
constexpr uint8_t READY_REMOTE = 0x02;
constexpr uint8_t RESET_LOCAL = 0x01;
constexpr uint8_t RESET_REMOTE = 0x02;

constexpr uint32_t NETPLAY_RECEIVE_BUFFER_SIZE = 2048;
constexpr int NETPLAY_PACKET_TYPE_COUNT = 18;

typedef void (*PeerReadyCallback)(NetplayPeer* peer, void* arg);
typedef void (*PeerResetCallback)(NetplayPeer* peer, void* arg);
typedef void (*PeerEventCallback)(NetplayPeer* peer);

struct PeerErrorInfo {
    uint32_t state;
    uint32_t error;
};
typedef void (*PeerErrorCallback)(NetplayPeer* peer, const PeerErrorInfo* info);

struct SendQueueNode {
    SendQueueNode* next;
    Packet* packet;
    uint32_t sent;  // bytes of the packet already on the wire
};

struct SendQueue {
    uint32_t count;
    SendQueueNode* first;
    SendQueueNode** lastLink;
};

// What a peer owns while connecting and once connected; the first field
// of each is its destructor.
struct PeerDataHeader {
    void (*destroy)(void* data);
};

struct PeerSessionData {
    void (*destroy)(void* data);
    DuelvaneMenuState* menu;
    void* battle;
    void* picker;
    uint32_t remoteEndFrame;
};

struct NetplayPeer {
    NetDescriptor* descriptor;
    uint32_t player;
    uint32_t state;
    uint8_t connected;
    uint8_t disconnected;
    uint8_t listener;
    uint8_t confirmFlags;
    uint8_t readyFlags;
    uint8_t resetFlags;
    uint8_t seedFlags;
    uint32_t inputDelay;
    uint32_t checksumPeriod;
    PeerReadyCallback onReady;
    void* onReadyArg;
    PeerResetCallback onReset;
    void* onResetArg;
    const NetplaySettings* settings;
    SendQueue queue;
    uint32_t receivedCounts[NETPLAY_PACKET_TYPE_COUNT + 1];
    uint32_t sentCounts[NETPLAY_PACKET_TYPE_COUNT + 1];
    ChecksumRing checksums;  // the remote side's frame checksums
    PeerEventCallback onConnect;
    PeerEventCallback onClose;
    PeerErrorCallback onError;
    PeerEventCallback onDelete;
    uint8_t* receiveBuffer;
    uint8_t* receiveEnd;
    void* peerData;
    DuelvaneMenuState* modeData;
    // Liveness: when bytes last arrived, when a packet other than Ping and
    // Ack last arrived, and when a Ping last went out (milliseconds of the
    // program clock).
    uint32_t lastReceivedMs;
    uint32_t lastProgressMs;
    uint32_t lastPingMs;
    uint32_t pingId;
};

NetplayPeer* NetplayPeer_create(uint32_t player, const NetplaySettings* settings, PeerEventCallback onConnect,
                                PeerEventCallback onClose, PeerErrorCallback onError, PeerEventCallback onDelete,
                                DuelvaneMenuState* modeData);
void NetplayPeer_shutdown(NetplayPeer* peer);
// Ends the connection (the close callback marks the peer disconnected later,
// from the callback list); a peer without a connection is left as it is.
void NetplayPeer_closeConnection(NetplayPeer* peer);
void NetplayPeer_reportError(NetplayPeer* peer, int error);

uint32_t NetplayPeer_getState(const NetplayPeer* peer);
void NetplayPeer_setState(NetplayPeer* peer, uint32_t state);
bool NetplayPeer_isConnected(const NetplayPeer* peer);
bool NetplayPeer_isListener(const NetplayPeer* peer);
uint32_t NetplayPeer_getPlayer(const NetplayPeer* peer);
PeerSessionData* NetplayPeer_getSessionData(NetplayPeer* peer);
void NetplayPeer_setSessionData(NetplayPeer* peer, PeerSessionData* data);
DuelvaneMenuState* NetplayPeer_getModeData(NetplayPeer* peer);
void NetplayPeer_setModeData(NetplayPeer* peer, DuelvaneMenuState* menu);
uint32_t NetplayPeer_getInputDelay(const NetplayPeer* peer);
const NetplaySettings* NetplayPeer_getSettings(const NetplayPeer* peer);
ChecksumRing* NetplayPeer_getChecksums(NetplayPeer* peer);
uint32_t NetplayPeer_getChecksumPeriod(const NetplayPeer* peer);
// Packets received and sent: type -1 for the total, else 0-17.
uint32_t NetplayPeer_getReceivedCount(const NetplayPeer* peer, int type);
uint32_t NetplayPeer_getSentCount(const NetplayPeer* peer, int type);
void NetplayPeer_setReadyCallback(NetplayPeer* peer, PeerReadyCallback callback, void* arg);
PeerReadyCallback NetplayPeer_getReadyCallback(const NetplayPeer* peer, void** arg);
void NetplayPeer_setResetCallback(NetplayPeer* peer, PeerResetCallback callback, void* arg);

// How long a peer may stay silent while this side waits for it, in
// milliseconds; then the link is closed with a notice.
extern uint32_t g_netplayPeerTimeoutMs;
// How often a waiting side asks a silent peer for an answer (Ping).
extern uint32_t g_netplayPingIntervalMs;
// While waiting for the peer since `waitStartMs`: sends a Ping when one is
// due and closes the link when the peer has been silent for longer than
// the time-out. A wait for a person on the other side counts any packet
// (the answers to the Pings too); a wait for data the other program sends
// by itself (`progressOnly`, battle input) counts only real packets. False
// when the link was closed for silence.
bool NetplayPeer_tendWhileWaiting(NetplayPeer* peer, uint32_t waitStartMs, bool progressOnly);
