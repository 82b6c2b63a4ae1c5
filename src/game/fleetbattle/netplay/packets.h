// The netplay wire format: 18 packet types, big-endian, each starting with
// a 4-byte header of the whole length and the type.
#pragma once

#include <cstdint>

struct NetplayPeer;

enum PacketType : uint16_t {
    PACKET_INIT = 0,
    PACKET_PING = 1,
    PACKET_ACK = 2,
    PACKET_READY = 3,
    PACKET_FLEET = 4,
    PACKET_TEAM_NAME = 5,
    PACKET_HANDSHAKE0 = 6,
    PACKET_HANDSHAKE1 = 7,
    PACKET_HANDSHAKE_CANCEL = 8,
    PACKET_HANDSHAKE_CANCEL_ACK = 9,
    PACKET_SEED_RANDOM = 10,
    PACKET_INPUT_DELAY = 11,
    PACKET_SELECT_SHIP = 12,
    PACKET_BATTLE_INPUT = 13,
    PACKET_FRAME_COUNT = 14,
    PACKET_CHECKSUM = 15,
    PACKET_ABORT = 16,
    PACKET_RESET = 17,
};

constexpr uint32_t PACKET_HEADER_SIZE = 4;
constexpr uint8_t NETPLAY_PROTOCOL_MAJOR = 0;
constexpr uint8_t NETPLAY_PROTOCOL_MINOR = 4;
// A Ping whose identifier has this bit says that the sending side's game is
// paused: a sign of life that stands in for its input. Older programs just
// answer it as any Ping.
constexpr uint32_t PING_PAUSED = 0x80000000u;

constexpr uint8_t NETPLAY_PROGRAM_MAJOR = 0;
constexpr uint8_t NETPLAY_PROGRAM_MINOR = 8;
constexpr uint8_t NETPLAY_PROGRAM_PATCH = 5;
// Init carries, after the fields of protocol 0.4 (12 bytes), the resolution
// factor (byte 12, bytes 13-15 zero) and the content identity (u32 at 16).
constexpr uint32_t INIT_PACKET_LENGTH = 20;
constexpr uint32_t INIT_PACKET_BASE_LENGTH = 12;
constexpr uint16_t SELECT_SHIP_RANDOM = 0xFFFF;
constexpr int TEAM_NAME_MAX_RECEIVED = 30;

// Abort reasons: 0-3 as the protocol has them (1: version not accepted);
// 4 and 5 when the resolution factor or the content differs.
constexpr uint16_t ABORT_VERSION = 1;
constexpr uint16_t ABORT_RESOLUTION_FACTOR = 4;
constexpr uint16_t ABORT_CONTENT = 5;
// Reset reasons.
constexpr uint16_t RESET_CHECKSUM = 1;
constexpr uint16_t RESET_BY_PEER_RESET = 2;

// One packet in wire form; `wire` points at `length` bytes.
struct Packet {
    uint32_t length;
    uint8_t* wire;
};

typedef int (*PacketHandler)(NetplayPeer* peer, const uint8_t* packet, uint32_t length);

struct NetplayPacketKind {
    uint32_t minLength;
    PacketHandler handler;
    const char* name;
};

extern const NetplayPacketKind PacketKinds[18];

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t ReadU32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// A zeroed packet of that length with its header filled in.
Packet* Packet_create(uint16_t type, uint32_t length);
void Packet_delete(Packet* packet);
uint16_t Packet_type(const Packet* packet);

// The length of a Fleet packet of n entries, and of a TeamName packet of a
// name of `chars` characters.
uint32_t FleetPacketLength(uint32_t n);
uint32_t TeamNamePacketLength(uint32_t chars);

Packet* MakeInitPacket(uint8_t resolutionFactor, uint32_t contentIdentity);
Packet* MakePingPacket(uint32_t id);
Packet* MakeAckPacket(uint32_t id);
Packet* MakeReadyPacket(void);
// Entries for slots 0..count-1 with ships[slot].
Packet* MakeFleetPacket(uint8_t teamByte, const uint8_t* ships, uint32_t count);
Packet* MakeFleetEntryPacket(uint8_t teamByte, uint8_t slot, uint8_t ship);
Packet* MakeTeamNamePacket(uint8_t teamByte, const char* name, uint32_t length);
Packet* MakeHandshake0Packet(void);
Packet* MakeHandshake1Packet(void);
Packet* MakeHandshakeCancelPacket(void);
Packet* MakeHandshakeCancelAckPacket(void);
Packet* MakeSeedRandomPacket(uint32_t seed);
Packet* MakeInputDelayPacket(uint32_t delay);
Packet* MakeSelectShipPacket(uint16_t slot);
Packet* MakeBattleInputPacket(uint8_t bits);
Packet* MakeFrameCountPacket(uint32_t frame);
Packet* MakeChecksumPacket(uint32_t frame, uint32_t checksum);
Packet* MakeAbortPacket(uint16_t reason);
Packet* MakeResetPacket(uint16_t reason);
