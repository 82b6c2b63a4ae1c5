// In a netplay battle only one machine runs a side's computer pilot, while
// both step the battle's random generator alike: the pilot must leave that
// generator as it found it.
#include <gtest/gtest.h>

#include "game/battle/battle_harness.h"
#include "game/fleetbattle/netplay/peer_registry.h"

namespace pilot_netplay_test {

namespace {

int g_framesSeen = 0;
int g_drawsWithoutPeers = 0;
int g_drawsWithPeers = 0;

// After each frame, asks side 0's pilot once more for its input, with and
// without a peer registered, and puts the generator back either way so
// that the battle goes on as it would have.
void AskThePilotAgain(int)
{
    StarShip* ship = g_sideShipQueues[0].head ? StarShipOf(g_sideShipQueues[0].head) : nullptr;
    if (!ship || !ship->element || !ship->descriptor)
        return;
    ++g_framesSeen;
    const uint32_t before = g_randomState;
    computer_intelligence(PlayerInput[0], ship);
    if (g_randomState != before)
        ++g_drawsWithoutPeers;
    g_randomState = before;
    const uint32_t peers = g_netplayPeerCount;
    g_netplayPeerCount = 1;
    computer_intelligence(PlayerInput[0], ship);
    g_netplayPeerCount = peers;
    if (g_randomState != before)
        ++g_drawsWithPeers;
    g_randomState = before;
}

TEST(PilotInNetplay, TheBattleGeneratorIsLeftAloneWhilePeersShareTheBattle)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    battletest::BattleSetup s;
    s.seed = 31;
    s.sides[0].species = SPECIES_TESSARINE;
    s.sides[1].species = SPECIES_QUENDEL;
    s.maxFrames = 1500;
    s.afterFrame = AskThePilotAgain;
    battletest::RunHeadlessBattle(s);
    ASSERT_GT(g_framesSeen, 100);
    // The pilot does draw (so the check below means something) ...
    EXPECT_GT(g_drawsWithoutPeers, 0);
    // ... but not from the battle's generator once a peer shares the battle.
    EXPECT_EQ(g_drawsWithPeers, 0);
}

}  // namespace

namespace {

// The pilot's own generator starts from each battle's seed: a battle played
// after another one in the same connection goes as it did when played first.
TEST(PilotInNetplay, ABattleAfterAnotherPlaysAsItDidFirst)
{
    ASSERT_TRUE(battletest::OpenBattleContent());
    const uint32_t peers = g_netplayPeerCount;
    g_netplayPeerCount = 1;  // the pilots draw from their own generators
    battletest::BattleSetup a;
    a.seed = 31;
    a.sides[0].species = SPECIES_TESSARINE;
    a.sides[1].species = SPECIES_QUENDEL;
    a.maxFrames = 400;
    battletest::BattleSetup b = a;
    b.seed = 977;
    b.maxFrames = 150;
    const battletest::BattleRun first = battletest::RunHeadlessBattle(a);
    battletest::RunHeadlessBattle(b);
    const battletest::BattleRun again = battletest::RunHeadlessBattle(a);
    g_netplayPeerCount = peers;
    ASSERT_GT(first.frames, 100);
    EXPECT_EQ(first.hashes, again.hashes);
}

}  // namespace

}  // namespace pilot_netplay_test
