// The services the kernel installs for the lower layers.
#include "game/kernel/game_hooks_install.h"

#include <gtest/gtest.h>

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

}  // namespace
