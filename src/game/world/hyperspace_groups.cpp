/*
 * Answers questions about a race from one fixed table and draws the planet for a battle. The table
 * is indexed by race, and a race outside it gives 0 rather than an error. Only the speed lookup
 * may read another race's row, when the ship-seed option is on.
 */
#include "game/world/hyperspace_groups.h"

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "core/startup/startup_globals.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"

static_assert(sizeof(Encounter) <= ENCOUNTER_LINK_SIZE, "the encounter queue's links hold an Encounter");

namespace {

struct RaceEncounterRow {
    uint8_t chance;
    uint8_t composition;
    uint8_t speedBase;
};

// In the composition 0x51 the low digit is the fewest ships, 1, and the high digit the most, 5.
const RaceEncounterRow kRaces[NUM_ENCOUNTER_RACES] = {
    {20, 0x51, 40}, {0, 0, 27},     {0, 0, 24},     {20, 0x51, 40}, {40, 0x51, 40}, {0, 0, 35},     {20, 0x51, 48},
    {40, 0x51, 40}, {60, 0x51, 50}, {40, 0x51, 30}, {40, 0x51, 21}, {60, 0x51, 30}, {0, 0x11, 40},  {30, 0x51, 20},
    {60, 0x51, 25}, {40, 0x51, 27}, {2, 0x11, 60},  {30, 0x51, 18}, {70, 0x51, 30}, {0, 0x51, 40},  {0, 0, 36},
    {70, 0x51, 30}, {0, 0, 45},     {0, 0, 27},     {0, 0, 50},     {60, 0x51, 30},
};

}  // namespace

uint8_t EncounterSpawnChance(int race) { return race >= 0 && race < NUM_ENCOUNTER_RACES ? kRaces[race].chance : 0; }
uint8_t EncounterComposition(int race)
{
    return race >= 0 && race < NUM_ENCOUNTER_RACES ? kRaces[race].composition : 0;
}

uint16_t EncounterSpeed(int race)
{
    if (race < 0 || race >= NUM_ENCOUNTER_RACES)
        return 0;
    int source = race;
    if (g_optShipSeed) {
        RaceFleet* r = GetRaceFleetShuffled(uint16_t(race));
        if (r && GlobData.raceQueue.head) {
            const unsigned i = GetLinkIndex(&GlobData.raceQueue, &r->link);
            // A position past the table keeps the race's own row.
            if (i < NUM_ENCOUNTER_RACES)
                source = int(i);
        }
    }
    // A base of 40 gives 640 at factor 0 and 2560 at factor 2.
    uint16_t speed = uint16_t((kRaces[source].speedBase * 16) << ResolutionFactor);
    if (race == 0 && speed == 0)
        speed = 1;
    return speed;
}

void PickBattlePlanet(void)
{
    // Draws 0 to 58. In the extended game 32 and 33 are moved to their neighbours 31 and 34, which
    // therefore come up twice as often.
    uint32_t p = (GlobalRandom() & 0xFFFF) % 59;
    if (GlobData.sis.extended) {
        if (p == 32)
            p = 31;
        else if (p == 33)
            p = 34;
    }
    setGameState("BATTLE_PLANET", p);
}
