/*
 * Sets up the event script with 18 named C functions for it to call, and runs a due event by
 * turning its id into a name and passing that name to the script state. InitGameEvents must come
 * before EventHandler, which relies on the state it sets up.
 */
#include "game/state/game_events_standin.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/runtime/log.h"
#include "game/state/game_clock.h"
#include "game/state/game_event_names.h"
#include "game/state/lua_glue.h"

namespace {

// The 0 is the number of results handed to Lua, so a script that calls this gets no value back.
int NoHandler(lua_State*) { return 0; }

const luaL_Reg kHandlers[] = {
    {"quendel_entrance_event", NoHandler},     {"quendel_exit_event", NoHandler},
    {"hyperspace_encounter_event", NoHandler}, {"temu_rak_victorious_event", NoHandler},
    {"advance_dravvi_mission", NoHandler},     {"advance_brogm_mission", NoHandler},
    {"fenlim_distress_event", NoHandler},      {"fenlim_death_event", NoHandler},
    {"rindak_return_event", NoHandler},        {"advance_hollek_nuvari_mission", NoHandler},
    {"temu_rak_genocide_event", NoHandler},    {"kessik_shield_event", NoHandler},
    {"advance_gostrane_mission", NoHandler},   {"advance_wezzet_mission", NoHandler},
    {"quendel_zibbit_check", NoHandler},       {"corvath_rebel_event", NoHandler},
    {"omberlux_ramp_up", NoHandler},           {"omberlux_ramp_down", NoHandler},
    {nullptr, nullptr},
};

}  // namespace

int InitGameEvents(void) { return luaVrn_initEventState(kHandlers, "event.script"); }

void UninitGameEvents(void) { luaVrn_uninitEventState(); }

void AddGameStartEvents(void) {}

void EventHandler(uint8_t id)
{
    // An id without a name gives null; it is logged and dropped here so that no null name reaches
    // the script call.
    const char* name = EventName(id);
    if (!name) {
        LogMessage(log_Warning, "Warning: EventHandler(): Event %d is unknown.", id);
        return;
    }
    luaVrn_event_callEvent(name);
}
