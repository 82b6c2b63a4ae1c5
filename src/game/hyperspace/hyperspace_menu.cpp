/*
 * Runs the menu that interrupts a hyperspace flight. RunHyperspaceMenu closes the draw batch,
 * selects the space context and starts an input loop whose callback is HyperspaceMenuInput, which
 * returns 1 to stay and 0 to leave. A selected item opens its screen through a game hook, after
 * which Redraw or RosterResult brings the menu back. On the way out the graphics state and the
 * batch are restored for the flight.
 */
#include "game/hyperspace/hyperspace_menu.h"

#include "game/hyperspace/hyperspace_flight.h"

#include "core/options/option_globals.h"
#include "game/ui/flagship_panel.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/input_loop.h"
#include "game/ui/input_waits.h"
#include "game/state/kernel_globals.h"
#include "game/state/game_hooks.h"
#include "game/ui/panel_menus.h"
#include "game/ui/sis_flashes.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "graphics/drawing/draw_batch.h"
#include "graphics/frames/context.h"

namespace {

enum : uint8_t { ITEM_STARMAP = 1, ITEM_DEVICES, ITEM_CARGO, ITEM_ROSTER, ITEM_GAME_MENU, ITEM_NAVIGATE };

// HyperspaceMenuInput casts the loop's MenuLoopState pointer back to this struct, so base has to
// stay the first member.
struct HyperspaceMenu {
    MenuLoopState base;
    uint8_t item;
};

bool Leaving(void) { return ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD) || GlobData.sis.crewEnlisted == CREW_GAME_LOST; }

int Redraw(HyperspaceMenu* m)
{
    if (ActivityFlagsSet(CHECK_ABORT))
        return 1;
    // Unless the text menu option is 2, the selection moves to ITEM_NAVIGATE after a screen, so a
    // second press of select goes back to flight.
    if (g_optTextMenu != 2)
        m->item = ITEM_NAVIGATE;
    DrawMenuItems(1, m->item);
    SetSisFlashMenuBox(-1, 0);
    return 1;
}

// A nonzero result redraws the whole menu; zero only restarts the flash and keeps the selected
// item. Both stay in the menu.
int RosterResult(HyperspaceMenu* m, int result)
{
    if (ActivityFlagsSet(CHECK_ABORT))
        return 1;
    if (result)
        return Redraw(m);
    SetSisFlashMenuBox(-1, 0);
    return 1;
}

}  // namespace

int HyperspaceMenuInput(MenuLoopState* state)
{
    auto* m = reinterpret_cast<HyperspaceMenu*>(state);
    if (Leaving())
        return 0;
    // Between keys the flight stands still and the menu's flash runs on an
    // alarm.
    if (StepMenuSelection(&m->item, 1)) {
        InputLoop_restUntilInput();
        return 1;
    }
    if (!RepeatedInputState.cells[MenuCell(KEY_MENU_SELECT)]) {
        InputLoop_restUntilInput();
        return 1;
    }
    SetSisFlashMenuBox(-3, 0);
    switch (m->item) {
    case ITEM_STARMAP:
        Hook_runStarMapScreen();
        return 0;
    case ITEM_DEVICES: {
        const int r = Hook_runDevicesScreen();
        // An opening portal or a started encounter is played out by the flight, so the menu closes
        // at once instead of being redrawn.
        if (getGameState("PORTAL_COUNTER") != 0 || ActivityFlagsSet(START_ENCOUNTER))
            return 0;
        return RosterResult(m, r);
    }
    case ITEM_CARGO:
        Hook_runCargoScreen();
        return Redraw(m);
    case ITEM_ROSTER:
        return RosterResult(m, Hook_runRosterScreen());
    case ITEM_GAME_MENU:
        if (Hook_runGameOptionsMenu() == 0)
            return 0;
        return Redraw(m);
    // ITEM_NAVIGATE ends up here: leaving the menu is all it does.
    default:
        return 0;
    }
}

void RunHyperspaceMenu(void)
{
    EndDrawBatch();
    GraphicsContext* old = SpaceContext ? SetGraphicsContext(SpaceContext) : nullptr;
    const Color oldBackground = SetBackgroundColor(Color{0, 0, 0, 255});
    HyperspaceMenu menu{};
    menu.base.inputFunc = HyperspaceMenuInput;
    menu.item = ITEM_STARMAP;
    DrawMenuItems(1, menu.item);
    SetSisFlashMenuBox(-1, 0);
    SetMenuSounds(15, 16);
    RunInputLoop(&menu.base, false);
    SetSisFlashMenuBox(-3, 0);
    if (!ActivityFlagsSet(CHECK_ABORT | CHECK_LOAD)) {
        RefreshSisDisplay(4);
        AwaitInputRelease(420, false);
    }
    // The old background was read with SpaceContext selected, so that context is selected again
    // before the colour is put back; the caller's context comes last.
    if (SpaceContext) {
        SetGraphicsContext(SpaceContext);
        SetBackgroundColor(oldBackground);
        SetGraphicsContext(old);
    }
    if (!ActivityFlagsSet(IN_BATTLE))
        DetachEncounterElements();
    // The menu's screens may have drawn over the radar.
    ForgetRadarPicture();
    BeginDrawBatch();
}
