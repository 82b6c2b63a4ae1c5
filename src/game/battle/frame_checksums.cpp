/*
 * Condenses the battle into one CRC-32 per frame and compares it with the peers' values, so that
 * machines in lockstep notice when they drift apart. HashBattleState feeds the random seed and the
 * display list into a running CRC; the results go into rings that StoreLocalChecksum and
 * StorePeerChecksum fill and VerifyFrameChecksums reads. CreateChecksumRings sizes the rings from
 * g_netplayInputDelay, so the delay must be set and the peers' rings registered before it runs.
 */
#include "game/battle/frame_checksums.h"

#include <zlib.h>

#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "core/runtime/random.h"
#include "game/battle/element.h"

ChecksumRing* g_peerChecksumRings[MAX_CHECKSUM_PEERS] = {nullptr, nullptr};
ChecksumRing g_localChecksums{};
uint32_t g_netplayInputDelay = 0;

namespace {
ChecksumRing g_peerRingStorage[MAX_CHECKSUM_PEERS];
}

uint32_t GetNetplayInputDelay(void) { return g_netplayInputDelay; }
void SetNetplayInputDelay(uint32_t delay) { g_netplayInputDelay = delay; }

// The running state is the complement of zlib's finished CRC, so that the
// begin and end steps are the plain 0xFFFFFFFF and complement.
void Crc32_begin(uint32_t* state) { *state = 0xFFFFFFFFu; }

// zlib takes and returns the finished value, hence the complement on both sides: a fresh state of
// 0xFFFFFFFF goes in as 0, zlib's own start value. Splitting the same bytes over several calls
// gives the same result.
void Crc32_addBytes(uint32_t* state, const uint8_t* bytes, uint32_t length)
{
    *state = ~uint32_t(crc32(~*state, bytes, length));
}

void Crc32_addByte(uint32_t* state, uint8_t value) { Crc32_addBytes(state, &value, 1); }

void Crc32_addU16(uint32_t* state, uint16_t value)
{
    // Low byte first by shifting, so 0x1234 is fed as 34 12 whatever the host's byte order.
    const uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    Crc32_addBytes(state, b, 2);
}

void Crc32_addU32(uint32_t* state, uint32_t value)
{
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    Crc32_addBytes(state, b, 4);
}

uint32_t Crc32_end(uint32_t state) { return ~state; }

void HashBattleState(uint32_t* state)
{
    // Setting a seed hands back the old one, so the state is read by swapping in 0 and putting the
    // old value back at once; without the second call, hashing would change the battle's random
    // numbers.
    const uint32_t seed = SeedGlobalRandom(0);
    SeedGlobalRandom(seed);
    Crc32_addU32(state, seed);
    for (Element* e = FirstElement(); e; e = NextElement(e)) {
        if (e->stateFlags & EF_UNHASHED)
            continue;
        // 35 bytes are filled per element. Their order and widths must be the same on both
        // machines; pointers are left out because addresses differ between them.
        uint8_t b[38];
        int n = 0;
        auto u16 = [&](uint16_t v) {
            b[n++] = uint8_t(v);
            b[n++] = uint8_t(v >> 8);
        };
        u16(e->stateFlags);
        u16(e->lifeSpan);
        u16(e->hitPoints);
        b[n++] = e->mass;
        b[n++] = e->turnWait;
        b[n++] = e->thrustWait;
        const Velocity& v = e->velocity;
        u16(v.travelAngle);
        u16(uint16_t(v.vectorX));
        u16(uint16_t(v.vectorY));
        u16(v.fractX);
        u16(v.fractY);
        u16(v.errorX);
        u16(v.errorY);
        // The uint8_t cast keeps a negative direction out of the high byte: direction -1 with
        // fraction 5 packs to 0x05FF.
        u16(uint16_t(uint8_t(v.incrDirX) | uint16_t(v.incrFractX) << 8));
        u16(uint16_t(uint8_t(v.incrDirY) | uint16_t(v.incrFractY) << 8));
        u16(uint16_t(e->currentLocation.x));
        u16(uint16_t(e->currentLocation.y));
        u16(uint16_t(e->nextLocation.x));
        u16(uint16_t(e->nextLocation.y));
        Crc32_addBytes(state, b, uint32_t(n));
    }
}

uint32_t BattleStateChecksum(void)
{
    uint32_t state;
    Crc32_begin(&state);
    HashBattleState(&state);
    return Crc32_end(state);
}

void ChecksumRing_alloc(ChecksumRing* ring, uint32_t delay, uint32_t interval)
{
    if (interval == 0)
        interval = 1;
    ring->interval = interval;
    // The 2 * delay + 2 frames that AcceptRemoteChecksum lets through, divided by the interval and
    // rounded up. Delay 3 gives 8 entries at interval 1 and 11 / 4 = 2 at interval 4.
    ring->entryCount = (interval + 2 * delay + 1) / interval;
    ring->entries = static_cast<uint32_t*>(HCalloc(sizeof(uint32_t) * ring->entryCount));
}

void ChecksumRing_free(ChecksumRing* ring)
{
    HFree(ring->entries);
    *ring = ChecksumRing{};
}

void ChecksumRing_put(ChecksumRing* ring, uint32_t frame, uint32_t checksum)
{
    // Slots carry no frame number: with 8 entries at interval 1, frame 27 overwrites frame 19 in
    // slot 3. The ring must be allocated, since entryCount is the divisor.
    ring->entries[(frame / ring->interval) % ring->entryCount] = checksum;
}

uint32_t ChecksumRing_lookup(const ChecksumRing* ring, uint32_t frame)
{
    return ring->entries[(frame / ring->interval) % ring->entryCount];
}

void CreateChecksumRings(void)
{
    for (int p = 0; p < MAX_CHECKSUM_PEERS; ++p)
        if (g_peerChecksumRings[p]) {
            ChecksumRing_free(g_peerChecksumRings[p]);
            ChecksumRing_alloc(g_peerChecksumRings[p], g_netplayInputDelay, 1);
        }
    ChecksumRing_free(&g_localChecksums);
    ChecksumRing_alloc(&g_localChecksums, g_netplayInputDelay, 1);
    (void)g_peerRingStorage;
}

void FreeChecksumRings(void)
{
    for (int p = 0; p < MAX_CHECKSUM_PEERS; ++p)
        if (g_peerChecksumRings[p])
            ChecksumRing_free(g_peerChecksumRings[p]);
    ChecksumRing_free(&g_localChecksums);
}

void StoreLocalChecksum(uint32_t frame, uint32_t checksum) { ChecksumRing_put(&g_localChecksums, frame, checksum); }

void StorePeerChecksum(int player, uint32_t frame, uint32_t checksum)
{
    if (player >= 0 && player < MAX_CHECKSUM_PEERS && g_peerChecksumRings[player])
        ChecksumRing_put(g_peerChecksumRings[player], frame, checksum);
}

// Compares slots, not frames, so it must run once the peers' checksums for this frame are stored
// and before newer frames reuse the slots. Without peers it returns true.
bool VerifyFrameChecksums(uint32_t frame)
{
    const uint32_t local = ChecksumRing_lookup(&g_localChecksums, frame);
    for (int p = 0; p < MAX_CHECKSUM_PEERS; ++p) {
        if (!g_peerChecksumRings[p])
            continue;
        if (ChecksumRing_lookup(g_peerChecksumRings[p], frame) != local) {
            LogMessage(log_Error, "Network connections have gone out of sync.\n");
            return false;
        }
    }
    return true;
}

bool AcceptRemoteChecksum(int player, uint32_t frame, uint32_t current, uint32_t delay, uint32_t interval)
{
    if (interval == 0 || frame % interval != 0) {
        LogMessage(log_Warning,
                   "NETPLAY: [%d] <== Received checksum for frame %u, while we only expect checksums on frames "
                   "divisable by %u -- discarding.\n",
                   player, frame, interval);
        return false;
    }
    if (frame > current + delay + 1) {
        LogMessage(log_Warning,
                   "NETPLAY: [%d] <== Received checksum for a frame too far in the future (frame %u, current is %u, "
                   "input delay is %u) -- discarding.\n",
                   player, frame, current, delay);
        return false;
    }
    // With current 100 and delay 3, frames 97 to 104 pass. The delay is added on the left because
    // current - delay would wrap in the first frames of a battle.
    if (frame + delay < current) {
        LogMessage(log_Warning,
                   "NETPLAY: [%d] <== Received checksum for a frame too far in the past (frame %u, current is %u, "
                   "input delay is %u) -- discarding.",
                   player, frame, current, delay);
        return false;
    }
    return true;
}

bool MergeBattleEndFrame(uint32_t* end, uint32_t proposed, uint32_t current, uint32_t delay)
{
    if (proposed > current + delay + 1) {
        LogMessage(log_Error, "NETPLAY: peer asked to end the battle at frame %u, beyond frame %u + %u -- refused.",
                   proposed, current, delay + 1);
        return false;
    }
    // An earlier proposal is accepted but changes nothing: with end at 213, a proposal of 190
    // leaves 213 and returns true.
    if (proposed > *end)
        *end = proposed;
    return true;
}
