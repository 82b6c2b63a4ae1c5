/*
 * Builds each outgoing packet in its final wire form, ready to be sent byte for byte.
 * Packet_create allocates and zeroes the packet and writes the header; the Make functions then
 * fill in their fields at fixed offsets, so bytes they leave alone go out as zero. The caller owns
 * the result until it hands it to a send queue or calls Packet_delete.
 */
#include "game/fleetbattle/netplay/packets.h"

#include <cstring>

#include "core/runtime/memory.h"

// The struct and its wire bytes share one allocation, with wire pointing just behind the struct,
// so a single HFree releases both. The length includes the header: it must be at least 4, and at
// most 65535 to fit its 16-bit field.
Packet* Packet_create(uint16_t type, uint32_t length)
{
    Packet* p = static_cast<Packet*>(HMalloc(sizeof(Packet) + length));
    p->length = length;
    p->wire = reinterpret_cast<uint8_t*>(p + 1);
    std::memset(p->wire, 0, length);
    WriteU16(p->wire, static_cast<uint16_t>(length));
    WriteU16(p->wire + 2, type);
    return p;
}

void Packet_delete(Packet* packet) { HFree(packet); }
uint16_t Packet_type(const Packet* packet) { return ReadU16(packet->wire + 2); }

// Entries take 2 bytes each, rounded up to a multiple of 4: one or two entries give 12 bytes,
// three give 16.
uint32_t FleetPacketLength(uint32_t n) { return 8 + ((2 * n + 3) & ~3u); }
// Leaves one to four zero bytes after the name, so it is always terminated: 3 characters give 10
// bytes with one zero, 4 give 14 with four.
uint32_t TeamNamePacketLength(uint32_t chars) { return 6 + ((chars + 4) & ~3u); }

Packet* MakeInitPacket(uint8_t resolutionFactor, uint32_t contentIdentity)
{
    Packet* p = Packet_create(PACKET_INIT, INIT_PACKET_LENGTH);
    p->wire[4] = NETPLAY_PROTOCOL_MAJOR;
    p->wire[5] = NETPLAY_PROTOCOL_MINOR;
    p->wire[8] = NETPLAY_PROGRAM_MAJOR;
    p->wire[9] = NETPLAY_PROGRAM_MINOR;
    p->wire[10] = NETPLAY_PROGRAM_PATCH;
    p->wire[12] = resolutionFactor;
    WriteU32(p->wire + 16, contentIdentity);
    return p;
}

static Packet* U32Packet(uint16_t type, uint32_t value)
{
    Packet* p = Packet_create(type, 8);
    WriteU32(p->wire + 4, value);
    return p;
}

// The value fills bytes 4 and 5, and 6 and 7 stay zero. It has to be read back with ReadU16;
// ReadU32 would give it shifted up by 16 bits.
static Packet* U16Packet(uint16_t type, uint16_t value)
{
    Packet* p = Packet_create(type, 8);
    WriteU16(p->wire + 4, value);
    return p;
}

Packet* MakePingPacket(uint32_t id) { return U32Packet(PACKET_PING, id); }
Packet* MakeAckPacket(uint32_t id) { return U32Packet(PACKET_ACK, id); }
Packet* MakeReadyPacket(void) { return Packet_create(PACKET_READY, 4); }

Packet* MakeFleetPacket(uint8_t teamByte, const uint8_t* ships, uint32_t count)
{
    Packet* p = Packet_create(PACKET_FLEET, FleetPacketLength(count));
    p->wire[4] = teamByte;
    WriteU16(p->wire + 6, static_cast<uint16_t>(count));
    for (uint32_t i = 0; i < count; i++) {
        // Each entry names its slot before its ship, so with three ships the pairs lie at 8, 10
        // and 12 and bytes 14 and 15 are padding.
        p->wire[8 + 2 * i] = static_cast<uint8_t>(i);
        p->wire[9 + 2 * i] = ships[i];
    }
    return p;
}

// Has the same type and layout as a full fleet, with a count of 1, so both reach the same handler.
Packet* MakeFleetEntryPacket(uint8_t teamByte, uint8_t slot, uint8_t ship)
{
    Packet* p = Packet_create(PACKET_FLEET, FleetPacketLength(1));
    p->wire[4] = teamByte;
    WriteU16(p->wire + 6, 1);
    p->wire[8] = slot;
    p->wire[9] = ship;
    return p;
}

Packet* MakeTeamNamePacket(uint8_t teamByte, const char* name, uint32_t length)
{
    Packet* p = Packet_create(PACKET_TEAM_NAME, TeamNamePacketLength(length));
    p->wire[4] = teamByte;
    std::memcpy(p->wire + 6, name, length);
    return p;
}

Packet* MakeHandshake0Packet(void) { return Packet_create(PACKET_HANDSHAKE0, 4); }
Packet* MakeHandshake1Packet(void) { return Packet_create(PACKET_HANDSHAKE1, 4); }
Packet* MakeHandshakeCancelPacket(void) { return Packet_create(PACKET_HANDSHAKE_CANCEL, 4); }
Packet* MakeHandshakeCancelAckPacket(void) { return Packet_create(PACKET_HANDSHAKE_CANCEL_ACK, 4); }
Packet* MakeSeedRandomPacket(uint32_t seed) { return U32Packet(PACKET_SEED_RANDOM, seed); }
Packet* MakeInputDelayPacket(uint32_t delay) { return U32Packet(PACKET_INPUT_DELAY, delay); }
Packet* MakeSelectShipPacket(uint16_t slot) { return U16Packet(PACKET_SELECT_SHIP, slot); }

Packet* MakeBattleInputPacket(uint8_t bits)
{
    Packet* p = Packet_create(PACKET_BATTLE_INPUT, 8);
    p->wire[4] = bits;
    return p;
}

Packet* MakeFrameCountPacket(uint32_t frame) { return U32Packet(PACKET_FRAME_COUNT, frame); }

// Two 32-bit fields after the header, 4 + 4 + 4 = 12 bytes, the frame before the checksum.
Packet* MakeChecksumPacket(uint32_t frame, uint32_t checksum)
{
    Packet* p = Packet_create(PACKET_CHECKSUM, 12);
    WriteU32(p->wire + 4, frame);
    WriteU32(p->wire + 8, checksum);
    return p;
}

Packet* MakeAbortPacket(uint16_t reason) { return U16Packet(PACKET_ABORT, reason); }
Packet* MakeResetPacket(uint16_t reason) { return U16Packet(PACKET_RESET, reason); }
