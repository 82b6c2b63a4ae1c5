/*
 * Translates between event ids and the names under which the script is called.
 */
#include "game/state/game_event_names.h"

#include <cstring>

namespace {
// The position in the table is the id, so the order must match the event constants; swapped rows
// would make EventHandler run the wrong event.
constexpr const char* kEventNames[NUM_GAME_EVENTS] = {
    "QUENDEL_ENTRANCE_EVENT", "QUENDEL_EXIT_EVENT",     "HYPERSPACE_ENCOUNTER_EVENT",
    "TEMU_RAK_VICTORIOUS_EVENT", "ADVANCE_DRAVVI_MISSION", "ADVANCE_BROGM_MISSION",
    "FENLIM_DISTRESS_EVENT",  "FENLIM_DEATH_EVENT",     "RINDAK_RETURN_EVENT",
    "ADVANCE_HOLLEK_NUVARI_MISSION", "TEMU_RAK_GENOCIDE_EVENT", "KESSIK_SHIELD_EVENT",
    "ADVANCE_GOSTRANE_MISSION", "ADVANCE_WEZZET_MISSION", "QUENDEL_ZIBBIT_CHECK",
    "CORVATH_REBEL_EVENT",    "OMBERLUX_RAMP_UP",       "OMBERLUX_RAMP_DOWN",
};
}  // namespace

int EventIdByName(const char* name)
{
    for (int i = 0; i < NUM_GAME_EVENTS; ++i)
        if (std::strcmp(kEventNames[i], name) == 0)
            return i;
    return -1;
}

const char* EventName(int id) { return id >= 0 && id < NUM_GAME_EVENTS ? kEventNames[id] : nullptr; }
