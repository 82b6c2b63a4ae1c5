// The services a fleet battle installs in the battle engine.
#include <gtest/gtest.h>

#include "game/fleetbattle/battle_start.h"

namespace {

bool NeverEndless(int) { return false; }

TEST(FleetBattleServicesTest, BothFirstShipsArePickedTogether)
{
    // Without the joint pick the engine picks side 1's ship and then side
    // 0's, one picker each: on the two machines of a netplay battle the
    // local side is not the same side, so they spawn the ships in a
    // different order and the battles differ from the first frame.
    BattleServices base{};
    base.isFleetEndless = NeverEndless;
    const BattleServices s = FleetBattleServices(base);
    EXPECT_NE(s.pickFirstBattleShips, nullptr);
    EXPECT_NE(s.markShipLostInPicker, nullptr);
    EXPECT_NE(s.awaitBattleEnd, nullptr);
    EXPECT_EQ(s.isFleetEndless, NeverEndless);
}

}  // namespace
