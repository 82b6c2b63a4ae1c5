// The services a fleet battle installs in the battle engine.
#include <gtest/gtest.h>

#include "game/fleetbattle/battle_start.h"
#include "game/fleetbattle/ship_picker.h"

namespace battle_start_test {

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

StarShip* AdventurePicker(int, StarShip*) { return nullptr; }
void AdventureBattleEnd(void) {}

TEST(FleetBattleScopeTest, PutsBackWhatTheAdventureHadInstalled)
{
    // The kernel installs the pick-ship screen once at start-up: a fleet
    // battle that left the default picker behind would take it from every
    // later adventure battle.
    const NextShipPicker savedPicker = GetNextShipPicker();
    const BattleServices savedServices = g_battleServices;
    SetNextShipPicker(AdventurePicker);
    g_battleServices = BattleServices{};
    g_battleServices.awaitBattleEnd = AdventureBattleEnd;
    g_battleServices.isFleetEndless = NeverEndless;
    {
        const FleetBattleScope scope;
        EXPECT_EQ(GetNextShipPicker(), FleetNextShipPicker);
        EXPECT_NE(g_battleServices.pickFirstBattleShips, nullptr);
        EXPECT_NE(g_battleServices.awaitBattleEnd, AdventureBattleEnd);
        EXPECT_EQ(g_battleServices.isFleetEndless, NeverEndless);
    }
    EXPECT_EQ(GetNextShipPicker(), AdventurePicker);
    EXPECT_EQ(g_battleServices.awaitBattleEnd, AdventureBattleEnd);
    EXPECT_EQ(g_battleServices.pickFirstBattleShips, nullptr);
    SetNextShipPicker(savedPicker);
    g_battleServices = savedServices;
}

}  // namespace

}  // namespace battle_start_test
