// Frame checksums of a lockstep battle: a CRC-32 of the battle state every
// frame, kept in rings per peer and locally and compared some frames later.
#pragma once

#include <cstdint>

struct ChecksumRing {
    uint32_t* entries;
    uint32_t entryCount;
    uint32_t interval;
};

void Crc32_begin(uint32_t* state);
void Crc32_addByte(uint32_t* state, uint8_t value);
void Crc32_addU16(uint32_t* state, uint16_t value);
void Crc32_addU32(uint32_t* state, uint32_t value);
void Crc32_addBytes(uint32_t* state, const uint8_t* bytes, uint32_t length);
uint32_t Crc32_end(uint32_t state);

// Feeds the random generator's state and every element of the display list.
void HashBattleState(uint32_t* state);
// The whole frame's checksum (begin, hash, end).
uint32_t BattleStateChecksum(void);

void ChecksumRing_alloc(ChecksumRing* ring, uint32_t delay, uint32_t interval);
void ChecksumRing_free(ChecksumRing* ring);
void ChecksumRing_put(ChecksumRing* ring, uint32_t frame, uint32_t checksum);
uint32_t ChecksumRing_lookup(const ChecksumRing* ring, uint32_t frame);

// Registered netplay peers' rings (none without netplay): the netplay layer
// sets these when it attaches peers to a battle.
constexpr int MAX_CHECKSUM_PEERS = 2;
extern ChecksumRing* g_peerChecksumRings[MAX_CHECKSUM_PEERS];
extern ChecksumRing g_localChecksums;
extern uint32_t g_netplayInputDelay;
uint32_t GetNetplayInputDelay(void);
void SetNetplayInputDelay(uint32_t delay);

void CreateChecksumRings(void);
void FreeChecksumRings(void);
void StoreLocalChecksum(uint32_t frame, uint32_t checksum);
void StorePeerChecksum(int player, uint32_t frame, uint32_t checksum);
bool VerifyFrameChecksums(uint32_t frame);
// Whether a remote checksum of frame f may be stored while this machine is
// at frame `current` (the accept rules of the Checksum packet).
bool AcceptRemoteChecksum(int player, uint32_t frame, uint32_t current, uint32_t delay, uint32_t interval);

// The frame at which a netplay battle ends is the larger of both sides'
// announcements. A peer's announcement further ahead than the lockstep
// allows (its frame count may lead by at most the input delay) is refused,
// so a peer cannot keep a battle from ending: false, `end` unchanged.
bool MergeBattleEndFrame(uint32_t* end, uint32_t proposed, uint32_t current, uint32_t delay);
