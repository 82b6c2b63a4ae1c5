// The services the kernel installs for the lower layers.
#include "game/kernel/game_hooks_install.h"

#include <gtest/gtest.h>

#include "game/comm/conversation_start.h"
#include "game/kernel/game_start.h"
#include "game/saves/save_services.h"

namespace {

// Loading a game rebuilds the race fleets through the kernel: without it a
// load on another master ship list would keep fleets whose icons were freed.
TEST(GameHooksInstall, LoadingAGameGetsEveryKernelServiceItNeeds)
{
    const SaveLoadServices kept = g_saveLoadServices;
    g_saveLoadServices = SaveLoadServices{};
    InstallGameHooks();
    const SaveLoadServices installed = g_saveLoadServices;
    g_saveLoadServices = kept;
    EXPECT_EQ(installed.rebuildRaceQueue, &RebuildRaceQueue);
    EXPECT_NE(installed.recreateScripts, nullptr);
    EXPECT_NE(installed.reloadMasterShipList, nullptr);
    EXPECT_NE(installed.applyDeviceAndUpgradeOptions, nullptr);
    EXPECT_NE(installed.generateStarmap, nullptr);
}

// A conversation's encounter (the alert, the battle sides, the battle, the
// ships' return) is hyperspace's: the kernel fills it along with the talk.
TEST(GameHooksInstall, FillsEveryEncounterServiceOfAConversation)
{
    const CommEncounterOps kept = g_commEncounter;
    g_commEncounter = CommEncounterOps{};
    InstallGameHooks();
    const CommEncounterOps installed = g_commEncounter;
    g_commEncounter = kept;
    EXPECT_NE(installed.buildBattleSide, nullptr);
    EXPECT_NE(installed.runEncounterAlert, nullptr);
    EXPECT_NE(installed.runEncounterBattle, nullptr);
    EXPECT_NE(installed.endEncounter, nullptr);
    EXPECT_NE(installed.loadEncounterShips, nullptr);
    EXPECT_NE(installed.storeEncounterSurvivors, nullptr);
    EXPECT_NE(installed.runSession, nullptr);
}

}  // namespace
