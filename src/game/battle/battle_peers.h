// What a battle asks of the netplay peers that share it: their count, the
// side whose peer listened, the frame's input and checksum sent to them, the
// synchronisations at the start of a battle and between ships, the resets,
// and the network side's input. Netplay fills the table before the program
// starts; with an empty slot a battle behaves as one without peers (nothing
// is sent, every synchronisation succeeds at once).
#pragma once

#include <cstdint>

struct BattlePeers {
    uint32_t (*count)(void);
    // Whether the peer that plays this side is the end that listened.
    bool (*listensOnSide)(int side);
    void (*tellInput)(uint8_t bits);
    void (*tellChecksum)(uint32_t frame, uint32_t checksum);
    void (*flush)(void);
    void (*poll)(void);
    // The battle the peers' packets go to (null when it ends).
    void (*attach)(void* battle);
    void (*clearBattleEndFrames)(void);
    // All peers in the battle, or between two ships of it; false when a peer
    // was lost on the way.
    bool (*syncInBattle)(void);
    bool (*syncBetweenShips)(void);
    // Back to the fleet battle screen, or a reset after frames that differ.
    void (*resetToSetup)(void);
    void (*beginChecksumReset)(void);
    // The network side: its input of a frame, and whether it agrees the
    // battle is over.
    uint8_t (*waitForInput)(uint32_t player);
    bool (*battleEndReady)(uint32_t player);
};
extern BattlePeers g_battlePeers;

uint32_t BattlePeerCount(void);
bool BattlePeerListensOnSide(int side);
void BattlePeers_tellInput(uint8_t bits);
void BattlePeers_tellChecksum(uint32_t frame, uint32_t checksum);
void BattlePeers_flush(void);
void BattlePeers_poll(void);
void BattlePeers_attach(void* battle);
void BattlePeers_clearBattleEndFrames(void);
bool BattlePeers_syncInBattle(void);
bool BattlePeers_syncBetweenShips(void);
void BattlePeers_resetToSetup(void);
void BattlePeers_beginChecksumReset(void);
