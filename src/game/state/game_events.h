// The timed game events: the event script set up for a game, the events a
// new game starts with, the dispatch of a due event to the script, and the
// 18 handlers the script reaches through its global table "custom".
#pragma once

#include <cstdint>

// Event ids (the clock queues events by these).
enum GameEventId : uint8_t {
    QUENDEL_ENTRANCE_EVENT = 0,
    QUENDEL_EXIT_EVENT,
    HYPERSPACE_ENCOUNTER_EVENT,
    TEMU_RAK_VICTORIOUS_EVENT,
    ADVANCE_DRAVVI_MISSION,
    ADVANCE_BROGM_MISSION,
    FENLIM_DISTRESS_EVENT,
    FENLIM_DEATH_EVENT,
    RINDAK_RETURN_EVENT,
    ADVANCE_HOLLEK_NUVARI_MISSION,
    TEMU_RAK_GENOCIDE_EVENT,
    KESSIK_SHIELD_EVENT,
    ADVANCE_GOSTRANE_MISSION,
    ADVANCE_WEZZET_MISSION,
    QUENDEL_ZIBBIT_CHECK,
    CORVATH_REBEL_EVENT,
    OMBERLUX_RAMP_UP,
    OMBERLUX_RAMP_DOWN,
};

constexpr uint8_t NO_ARRIVAL_EVENT = 255;

// Sets up the event script "event.script" with the handlers as "custom"; 1
// on success.
int InitGameEvents(void);
void UninitGameEvents(void);
// Queues the events every new game starts with.
void AddGameStartEvents(void);
// Runs the script's handler of a due event.
void EventHandler(uint8_t id);

// Sends a fleet of the race queue towards (x, y), arriving in `days` days and
// then running `event` (NO_ARRIVAL_EVENT for none). Dialogue scripts call it
// with race numbers of their own: a race outside the queue is refused
// (false) and nothing changes.
bool SetRaceDestination(unsigned race, int16_t x, int16_t y, uint8_t days, uint8_t event);

// The handlers, in event-id order. Each returns 0.
int quendel_entrance_event(void);
int quendel_exit_event(void);
int hyperspace_encounter_event(void);
int temu_rak_victorious_event(void);
int advance_dravvi_mission(void);
int advance_brogm_mission(void);
int fenlim_distress_event(void);
int fenlim_death_event(void);
int rindak_return_event(void);
int advance_hollek_nuvari_mission(void);
int temu_rak_genocide_event(void);
int kessik_shield_event(void);
int advance_gostrane_mission(void);
int advance_wezzet_mission(void);
int quendel_zibbit_check(void);
int corvath_rebel_event(void);
int omberlux_ramp_up(void);
int omberlux_ramp_down(void);
