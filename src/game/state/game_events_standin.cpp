#include "game/state/game_events_standin.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "core/runtime/log.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_event_names.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"
#include "game/state/lua_glue.h"

namespace {

int NoHandler(lua_State*) { return 0; }

// Until the handlers exist, three of them keep the adventure moving: the
// daily roll for alien groups around the flagship, and the natural portal
// that opens on the 17th of each month for three days.
int HyperspaceEncounterEvent(lua_State*)
{
    if (IsInHyperspace())
        Hook_spawnHyperspaceEncounters();
    AddGameEvent(RELATIVE_EVENT, 0, 1, 0, 2);
    return 0;
}

int QuendelEntranceEvent(lua_State*)
{
    setGameState("QUENDEL_SPACE", 1);
    AddGameEvent(RELATIVE_EVENT, 0, 3, 0, 1);
    return 0;
}

int QuendelExitEvent(lua_State*)
{
    setGameState("QUENDEL_SPACE", 0);
    int16_t month = 1, day = 0, year = 0;
    ResolveEventDate(RELATIVE_EVENT, &month, &day, &year);
    AddGameEvent(ABSOLUTE_EVENT, month, 17, year, 0);
    return 0;
}

const luaL_Reg kHandlers[] = {
    {"quendel_entrance_event", QuendelEntranceEvent}, {"quendel_exit_event", QuendelExitEvent},
    {"hyperspace_encounter_event", HyperspaceEncounterEvent}, {"temu_rak_victorious_event", NoHandler},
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

void AddGameStartEvents(void)
{
    AddGameEvent(RELATIVE_EVENT, 0, 1, 0, 2);
    AddGameEvent(ABSOLUTE_EVENT, 3, 17, GAME_START_YEAR, 0);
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
