/*
 * Gives the battle engine its hyperspace side by assigning global hooks and services, so that
 * flight motion, the flagship's arrival, the menu and the frame graphics are reached through
 * pointers. The battle services are set field by field, which leaves their other entries as they
 * were.
 */
#include "game/hyperspace/starmap_services.h"

#include "game/battle/battle_loop.h"
#include "game/battle/element.h"
#include "game/battle/space_setup.h"
#include "game/battle/starship.h"
#include "game/ships/flagship.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/hyperspace/hyperspace_flight.h"
#include "game/hyperspace/hyperspace_graphics.h"
#include "game/hyperspace/hyperspace_menu.h"
#include "game/hyperspace/hyperspace_transition.h"

void InstallStarmapServices(void)
{
    g_hyperspaceMotion = ApplyHyperspaceMotion;
    g_preprocessHyperspaceShip = PreprocessHyperspaceShipHook;
    g_runHyperspaceMenu = RunHyperspaceMenu;
    g_autopilotArrived = EnterAutopilotStar;
    g_hyperspaceSpaceHooks = HyperspaceSpaceHooks{LoadHyperspaceGraphics, RestoreSpaceAmbientFrames, RunHyperspaceFrame};
    g_battleServices.isFleetEndless = IsFleetEndless;
    g_battleServices.storeBattleShipCrew = StoreBattleShipCrew;
}
