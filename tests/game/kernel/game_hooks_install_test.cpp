// The services the kernel installs for the lower layers.
#include "game/kernel/game_hooks_install.h"

#include <gtest/gtest.h>

#include "game/comm/conversation_start.h"
#include "game/kernel/game_start.h"
#include "game/saves/save_services.h"
#include "game/state/game_hooks.h"

namespace game_hooks_install_test {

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

// A screen that opens another screen, or the lander and the orbit drawing
// each other's pieces, reaches it through the table: an entry left empty
// would quietly skip the screen (no orbit, no options menu, no excursion).
TEST(GameHooksInstall, FillsEveryScreenThatAnotherScreenOpens)
{
    const GameHooks kept = g_gameHooks;
    g_gameHooks = GameHooks{};
    InstallGameHooks();
    const GameHooks installed = g_gameHooks;
    g_gameHooks = kept;
    const struct {
        const char* name;
        bool filled;
    } entries[] = {
        {"runGameOptionsMenu", installed.runGameOptionsMenu != nullptr},
        {"runSettingsMenu", installed.runSettingsMenu != nullptr},
        {"runCargoScreen", installed.runCargoScreen != nullptr},
        {"runDevicesScreen", installed.runDevicesScreen != nullptr},
        {"runRosterScreen", installed.runRosterScreen != nullptr},
        {"runOrbit", installed.runOrbit != nullptr},
        {"runSaveLoadScreen", installed.runSaveLoadScreen != nullptr},
        {"playShipSpinSlides", installed.playShipSpinSlides != nullptr},
        {"freeHyperspaceGraphics", installed.freeHyperspaceGraphics != nullptr},
        {"drawCargoFreeSpace", installed.drawCargoFreeSpace != nullptr},
        {"runLanderExcursion", installed.runLanderExcursion != nullptr},
        {"showDiscoveryReport", installed.showDiscoveryReport != nullptr},
        {"loadLanderGraphics", installed.loadLanderGraphics != nullptr},
        {"drawLanderBox", installed.drawLanderBox != nullptr},
        {"freeLanderBoxContext", installed.freeLanderBoxContext != nullptr},
        {"landerBoxRect", installed.landerBoxRect != nullptr},
        {"drawOrbitScreen", installed.drawOrbitScreen != nullptr},
        {"placeMineralNode", installed.placeMineralNode != nullptr},
        {"saveScanCursorBackground", installed.saveScanCursorBackground != nullptr},
        {"showLandingSite", installed.showLandingSite != nullptr},
        {"damageLanderRepeatedly", installed.damageLanderRepeatedly != nullptr},
        {"loadOrbitMusicSet", installed.loadOrbitMusicSet != nullptr},
        {"freeOrbitMusicSet", installed.freeOrbitMusicSet != nullptr},
        {"fadeToBlack", installed.fadeToBlack != nullptr},
    };
    for (const auto& e : entries)
        EXPECT_TRUE(e.filled) << e.name;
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

}  // namespace game_hooks_install_test
