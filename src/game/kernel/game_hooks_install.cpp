/*
 * Connects the parts of the game by filling tables of function pointers, so that a caller of a
 * hook does not depend on the code behind it. InstallGameHooks does the filling, and the
 * initialiser of g_installedAtStart calls it during static initialisation. The small functions in
 * the unnamed namespace adapt a target whose parameters or result differ from what its hook
 * expects.
 */
#include "game/kernel/game_hooks_install.h"

#include "game/kernel/game_thread.h"

#include "game/battle/battle_loop.h"
#include "game/battle/ship_descriptor.h"
#include "game/comm/comm_session.h"
#include "game/comm/comm_layout.h"
#include "game/comm/conversation_start.h"
#include "game/comm/oscilloscope.h"
#include "game/kernel/kernel_content.h"
#include "game/menus/credits.h"
#include "game/kernel/main_menu.h"
#include "game/saves/quick_save.h"
#include "game/saves/save_load_screen.h"
#include "game/saves/save_services.h"
#include "game/kernel/game_start.h"
#include "game/world/starmap_seeding.h"
#include "game/state/game_events.h"
#include "game/state/lua_glue.h"
#include "game/menus/setup_menu.h"
#include "game/menus/setup_settings.h"
#include "game/starbase/shipyard_trade.h"
#include "game/starbase/starbase_menu_state.h"
#include "game/menus/slide_shows.h"
#include "game/world/generators/special_sets.h"
#include "game/orbit/cargo_screen.h"
#include "game/lander/lander_resources.h"
#include "game/lander/lander_status.h"
#include "game/lander/planet_side.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "game/menus/game_options_menu.h"
#include "game/orbit/crew_roster.h"
#include "game/orbit/devices_screen.h"
#include "game/orbit/discovery_report.h"
#include "game/orbit/orbit_music.h"
#include "game/orbit/orbit_screen.h"
#include "game/orbit/scan_screen.h"
#include "game/world/planet_side_state.h"
#include "game/world/sol_system.h"
#include "game/solarsys/ip_flight.h"
#include "game/world/ip_geometry.h"
#include "game/solarsys/system_view.h"
#include "game/world/system_visit.h"
#include "game/world/battle_groups.h"
#include "game/world/system_generation.h"
#include "game/hyperspace/encounter_alert.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/hyperspace/encounter_ships.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/hyperspace/starmap_services.h"
#include "game/world/fleet_seeding.h"
#include "game/starmap/map_ovals.h"
#include "game/world/star_flags.h"
#include "game/starmap/starmap_screen.h"
#include "game/state/game_hooks.h"
#include "graphics/frames/screen_fade.h"
#include "core/runtime/timing.h"
#include "game/state/star_data.h"
#include "game/ui/flagship_panel.h"
#include "game/ui/sis_status_text.h"

namespace {

// Sleeps until the time StartScreenFade returns, so the caller is held while the fade runs.
void SetupFadeToBlack(uint32_t ticks) { Thread_sleepUntil(StartScreenFade(FadeToBlack, static_cast<int>(ticks))); }

void DrawStatusText(void) { DrawSisStatusText(); }

// A loaded game's scripts start afresh: the game's Lua state is made anew
// with the game events.
void RecreateGameScripts(void)
{
    // The order matters: the events are taken down while the old Lua state still exists and set up
    // again only once the new one is there.
    UninitGameEvents();
    luaVrn_reinitState();
    InitGameEvents();
}

void ReloadMasterShips(void) { ReloadMasterShipListIfSeedChanged(nullptr); }

// Outside a system visit g_systemVisit is null and the count is 0.
unsigned SystemPlanetCount(void) { return g_systemVisit ? g_systemVisit->sun.moonCount : 0; }
// There is room for one callback: a new one replaces any that is still waiting.
void SetPendingCallback(void (*callback)(void)) { PendingGameCallback = callback; }

// The hook passes loose numbers, which are packed here into the rectangle DrawClippedOval takes by
// pointer.
void DrawOval(int32_t x, int32_t y, int32_t w, int32_t h, int spacing, int thick)
{
    const Rect32 r{x, y, w, h};
    DrawClippedOval(&r, spacing, thick);
}

// The oscilloscope and the speech slider are switched together, so the credits need a single call
// for both.
void SetScopeAndSliderOff(bool off)
{
    SetOscilloscopeOff(off);
    SetSpeechSliderOff(off);
}

// The farewells show the portrait window only: the credits roll around it.
Extent DialogueWindowSize(void)
{
    // The size is read from the current layout on each call, so a changed layout is followed; the
    // casts narrow it to the 16-bit fields of Extent.
    const CommGeometry g = GetCommGeometry();
    return Extent{static_cast<int16_t>(g.A), static_cast<int16_t>(g.portraitHeight)};
}

// Supplies the plot map, so users of the hook pass only the fleet and the plot.
uint32_t FleetLocation(const RaceFleet* race, unsigned awayPlot) { return SeedFleetLocation(race, g_plotMap, awayPlot); }

// Filled before anything runs, wherever the kernel is part of the program.
const bool g_installedAtStart = (InstallGameHooks(), true);

}  // namespace

// The initialisers are matched by position, so their order has to follow the members of
// CommEncounterOps.
void InstallCommEncounterOps(void)
{
    g_commEncounter = CommEncounterOps{BuildBattleSide,    RunEncounterAlert,       RunEncounterBattle,    EndEncounter,
                                       LoadEncounterShips, StoreEncounterSurvivors, RunConversationSession};
}

// Runs during static initialisation, when the order between source files is not fixed. The tables
// it fills must therefore not depend on a dynamic initialiser elsewhere, which could run later and
// overwrite these pointers.
void InstallGameHooks(void)
{
    g_gameHooks.updateSisGauges = UpdateSisGauges;
    g_gameHooks.drawSisLanders = DrawSisLanders;
    g_gameHooks.drawSisStatusText = DrawStatusText;
    g_gameHooks.mapShipShuffle = MapShipShuffle;
    g_gameHooks.speciesShipValue = GetSpeciesShipValue;
    g_gameHooks.fitsEscortCostLimit = FitsEscortCostLimit;
    g_gameHooks.isSaveLoadMenuUp = IsSaveLoadMenuUp;
    g_gameHooks.isSetupMenuOpen = IsSetupMenuOpen;
    g_gameHooks.isLanderOnPlanet = IsLanderOnPlanet;
    g_gameHooks.isConversationRunning = IsConversationRunning;
    // The lambda captures nothing and so converts to a plain function pointer; it also drops
    // whatever QuickSave returns.
    g_gameHooks.quickSave = [] { QuickSave(); };
    g_gameHooks.requestQuickLoad = RequestQuickLoad;
    g_gameHooks.currentWorld = CurrentWorldPlace;
    g_gameHooks.spawnHyperspaceEncounters = SpawnHyperspaceEncounters;
    // Fills the battle engine's own hooks, which lie outside g_gameHooks.
    InstallStarmapServices();
    g_gameHooks.shipIdToSpecies = MasterShipSpeciesByClass;
    g_gameHooks.fleetLocation = FleetLocation;
    g_gameHooks.setPendingGameCallback = SetPendingCallback;
    g_gameHooks.runStarMapScreen = RunStarMapScreen;
    g_gameHooks.testStarFlag = TestStarFlag;
    g_gameHooks.toggleStarFlag = ToggleStarFlag;
    g_gameHooks.drawClippedOval = DrawOval;
    g_gameHooks.drawCargoPanel = DrawCargoPanel;
    g_gameHooks.drawRainbowSalePanel = DrawRainbowSalePanel;
    g_gameHooks.drawLanderStatus = DrawLanderStatus;
    g_gameHooks.runGameOptionsMenu = RunGameOptionsMenu;
    g_gameHooks.runSettingsMenu = RunSettingsMenu;
    g_gameHooks.runCargoScreen = RunCargoScreen;
    g_gameHooks.runDevicesScreen = RunDevicesScreen;
    g_gameHooks.runRosterScreen = RunRosterScreen;
    g_gameHooks.runOrbit = RunOrbitVisit;
    g_gameHooks.runSaveLoadScreen = RunSaveLoadScreen;
    g_gameHooks.playShipSpinSlides = PlayShipSpinSlides;
    g_gameHooks.freeHyperspaceGraphics = FreeHyperspaceGraphics;
    g_gameHooks.drawCargoFreeSpace = DrawCargoFreeSpace;
    g_gameHooks.runLanderExcursion = RunLanderExcursion;
    g_gameHooks.showDiscoveryReport = ShowDiscoveryReport;
    g_gameHooks.loadLanderGraphics = LoadLanderGraphics;
    g_gameHooks.drawLanderBox = DrawLanderBox;
    g_gameHooks.freeLanderBoxContext = FreeLanderBoxContext;
    g_gameHooks.landerBoxRect = LanderBoxRect;
    g_gameHooks.drawOrbitScreen = DrawOrbitScreen;
    g_gameHooks.placeMineralNode = PlaceMineralNode;
    g_gameHooks.saveScanCursorBackground = SaveCursorBackground;
    g_gameHooks.showLandingSite = ShowLandingSite;
    g_gameHooks.damageLanderRepeatedly = DamageLanderRepeatedly;
    g_gameHooks.loadOrbitMusicSet = LoadOrbitMusicSet;
    g_gameHooks.freeOrbitMusicSet = FreeOrbitMusicSet;
    g_gameHooks.fadeToBlack = SetupFadeToBlack;
    // Set as a single field, because InstallStarmapServices has already put entries into
    // g_battleServices that assigning the whole struct would wipe.
    g_battleServices.stepLoadingBar = StepLoadingBar;
    // Again matched by position. The first two entries are the adapters above, the rest go in
    // directly.
    g_saveLoadServices = SaveLoadServices{RecreateGameScripts, ReloadMasterShips, RebuildRaceQueue,
                                          ApplyDeviceAndUpgradeOptions, GenerateStarmap};
    // Works on a copy of the current platform and installs it again, so entries other than these
    // three keep their values.
    SetupPlatform setup = SetupPlatform_current();
    setup.startMainMenuMusic = StartMainMenuMusic;
    setup.stopMainMenuMusic = StopMainMenuMusic;
    setup.fadeToBlack = SetupFadeToBlack;
    SetupPlatform_install(&setup);
    SetContentReloader(ReloadContent);
    // These two let the group code ask about planets of the visited system; the count goes through
    // the adapter that copes with no visit.
    g_groupSystemServices.planetCount = SystemPlanetCount;
    g_groupSystemServices.planetIpLocation = PlanetIpLocation;
    g_starbaseServices = StarbaseServices{StartConversation, SetCommIntroMode};
    // The credits get the same conversation entry points as the starbase, plus the two adapters
    // that fit the farewells into the credits screen.
    g_creditsServices = CreditsServices{StartConversation, SetCommIntroMode, SetScopeAndSliderOff, DialogueWindowSize};
    // The wrapper gives the hook a function taking just the id, whatever else StartConversation
    // accepts or returns.
    g_gameHooks.startConversation = [](int id) { StartConversation(id); };
    InstallCommEncounterOps();
    RegisterSpecialGeneratorSets();  // the home system and the other special systems
}
