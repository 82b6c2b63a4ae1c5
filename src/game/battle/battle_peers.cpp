/*
 * Forwards battle calls to the slots of one global table, testing each slot first so that callers
 * need no null checks. With an empty slot the count is 0, the listening query is false, and calls
 * without a result do nothing.
 */
#include "game/battle/battle_peers.h"

BattlePeers g_battlePeers = {};

uint32_t BattlePeerCount(void) { return g_battlePeers.count ? g_battlePeers.count() : 0; }

bool BattlePeerListensOnSide(int side) { return g_battlePeers.listensOnSide && g_battlePeers.listensOnSide(side); }

void BattlePeers_tellInput(uint8_t bits)
{
    if (g_battlePeers.tellInput)
        g_battlePeers.tellInput(bits);
}

void BattlePeers_tellChecksum(uint32_t frame, uint32_t checksum)
{
    if (g_battlePeers.tellChecksum)
        g_battlePeers.tellChecksum(frame, checksum);
}

void BattlePeers_flush(void)
{
    if (g_battlePeers.flush)
        g_battlePeers.flush();
}

void BattlePeers_poll(void)
{
    if (g_battlePeers.poll)
        g_battlePeers.poll();
}

void BattlePeers_attach(void* battle)
{
    if (g_battlePeers.attach)
        g_battlePeers.attach(battle);
}

void BattlePeers_clearBattleEndFrames(void)
{
    if (g_battlePeers.clearBattleEndFrames)
        g_battlePeers.clearBattleEndFrames();
}

// An empty slot counts as success, which lets StartBattle go on without peers; a false result
// makes it return -1, and BeginBattle then cleans up.
bool BattlePeers_syncInBattle(void) { return !g_battlePeers.syncInBattle || g_battlePeers.syncInBattle(); }

bool BattlePeers_syncBetweenShips(void) { return !g_battlePeers.syncBetweenShips || g_battlePeers.syncBetweenShips(); }

void BattlePeers_resetToSetup(void)
{
    if (g_battlePeers.resetToSetup)
        g_battlePeers.resetToSetup();
}

void BattlePeers_beginChecksumReset(void)
{
    if (g_battlePeers.beginChecksumReset)
        g_battlePeers.beginChecksumReset();
}
