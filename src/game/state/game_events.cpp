/*
 * Turns an event id into a call of the script: EventHandler looks up the name and hands it to the
 * event state, whose table of custom functions lets the script call the C++ handlers.
 * InitGameEvents must have set up that state before an event fires, and InitGameClock must have
 * run before AddGameStartEvents, since relative dates count from the clock and new events need its
 * pool.
 */
#include "game/state/game_events.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_clock.h"
#include "game/state/game_event_names.h"
#include "game/state/game_globals.h"
#include "game/state/lua_glue.h"

namespace {

// Gives each handler the function type of the table, which passes an int that is not used here.
template <int (*Handler)(void)>
int CallFromScript(int)
{
    return Handler();
}

// The handlers as the functions of the script's table "custom".
const luaVrn_CustomFunction kEventHandlers[] = {
    {"quendel_entrance_event", CallFromScript<quendel_entrance_event>},
    {"quendel_exit_event", CallFromScript<quendel_exit_event>},
    {"hyperspace_encounter_event", CallFromScript<hyperspace_encounter_event>},
    {"temu_rak_victorious_event", CallFromScript<temu_rak_victorious_event>},
    {"advance_dravvi_mission", CallFromScript<advance_dravvi_mission>},
    {"advance_brogm_mission", CallFromScript<advance_brogm_mission>},
    {"fenlim_distress_event", CallFromScript<fenlim_distress_event>},
    {"fenlim_death_event", CallFromScript<fenlim_death_event>},
    {"rindak_return_event", CallFromScript<rindak_return_event>},
    {"advance_hollek_nuvari_mission", CallFromScript<advance_hollek_nuvari_mission>},
    {"temu_rak_genocide_event", CallFromScript<temu_rak_genocide_event>},
    {"kessik_shield_event", CallFromScript<kessik_shield_event>},
    {"advance_gostrane_mission", CallFromScript<advance_gostrane_mission>},
    {"advance_wezzet_mission", CallFromScript<advance_wezzet_mission>},
    {"quendel_zibbit_check", CallFromScript<quendel_zibbit_check>},
    {"corvath_rebel_event", CallFromScript<corvath_rebel_event>},
    {"omberlux_ramp_up", CallFromScript<omberlux_ramp_up>},
    {"omberlux_ramp_down", CallFromScript<omberlux_ramp_down>},
    {nullptr, nullptr},
};

}  // namespace

// The table goes in without a length, so its null row must stay last.
int InitGameEvents(void) { return luaVrn_initEventState(kEventHandlers, "event.script"); }

void UninitGameEvents(void) { luaVrn_uninitEventState(); }

void AddGameStartEvents(void)
{
    AddGameEvent(RELATIVE_EVENT, 0, 1, 0, HYPERSPACE_ENCOUNTER_EVENT);
    AddGameEvent(ABSOLUTE_EVENT, 3, 17, GAME_START_YEAR, QUENDEL_ENTRANCE_EVENT);
    // Four years as a rule, 6 at difficulty 1 and 3 at difficulty 2; with the option on, 100, 102
    // and 99.
    int years = g_optDeCleansing ? 100 : 4;
    if (GlobData.sis.difficulty == 1)
        years += 2;
    else if (GlobData.sis.difficulty == 2)
        years -= 1;
    AddGameEvent(RELATIVE_EVENT, 0, 0, static_cast<int16_t>(years), TEMU_RAK_VICTORIOUS_EVENT);
    // The all-zero offset makes this one run at once instead of waiting in the queue.
    AddGameEvent(RELATIVE_EVENT, 0, 0, 0, OMBERLUX_RAMP_UP);
}

void EventHandler(uint8_t id)
{
    const char* name = EventName(id);
    if (!name) {
        LogMessage(log_Warning, "Warning: EventHandler(): Event %d is unknown.", id);
        return;
    }
    luaVrn_event_callEvent(name);
}

bool SetRaceDestination(unsigned race, int16_t x, int16_t y, uint8_t days, uint8_t event)
{
    // The range is tested before narrowing, or race 65536 would turn into race 0.
    RaceFleet* fleet = race <= 0xFFFF ? GetRaceFleet(static_cast<uint16_t>(race)) : nullptr;
    if (!fleet) {
        LogMessage(log_Warning, "Warning: SetRaceDestination(): no race %u in the race queue.", race);
        return false;
    }
    fleet->destinationX = x;
    fleet->destinationY = y;
    fleet->daysLeft = days;
    fleet->arrivalEvent = event;
    return true;
}
