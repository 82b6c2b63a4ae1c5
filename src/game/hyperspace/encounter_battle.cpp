#include "game/hyperspace/encounter_battle.h"

#include <cstdio>
#include <cstdlib>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "game/battle/battle_loop.h"
#include "game/battle/battle_sounds.h"
#include "game/battle/element.h"
#include "game/battle/space_bodies.h"
#include "game/battle/starship.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/battle/player_input.h"
#include "game/ui/sis_title_box.h"
#include "game/world/battle_groups.h"
#include "game/world/ip_geometry.h"
#include "game/world/system_visit.h"
#include "game/world/hyperspace_groups.h"
#include "graphics/frames/drawable.h"
#include "media/sound/sound_effects.h"
#include "media/sound/sound_resources.h"

uint16_t EncounterRace = 0xFFFF;

namespace {

constexpr uint32_t SPECIES_FLAGSHIP_ID = 26;
constexpr uint32_t SPECIES_PROBE_ID = 27;

LinkQueue* FleetQueue(int side) { return side == 0 ? &GlobData.escortQueue : &GlobData.npcShipQueue; }

ShipFragment* FirstFragment(int side)
{
    LinkQueue* q = FleetQueue(side);
    return q->pool ? LinkAs<ShipFragment>(q->head) : nullptr;
}

void LoadSidePlanet(void)
{
    const uint8_t activity = CurrentActivity();
    if (activity == ACTIVITY_FINAL_BATTLE) {
        LoadBattlePlanetFrames(254);
        return;
    }
    if (activity == ACTIVITY_HYPERSPACE) {
        if (getGameState("BATTLE_PLANET") >= 60)
            PickBattlePlanet();
        LoadBattlePlanetFrames(uint8_t(getGameState("BATTLE_PLANET")));
        return;
    }
    setGameState("ESCAPE_COUNTER", 110);
    // Under the extended rules a battle in orbit of a moon is fought over
    // that moon; the platform's moon shows its own name.
    if (GlobData.sis.extended && g_systemVisit && IsMoonWorld()) {
        const uint8_t type = g_systemVisit->moons[MoonNumber()].type;
        if (type == 254) {
            const char* name = GameString(437);
            std::snprintf(GlobData.sis.planetName, sizeof GlobData.sis.planetName, "%s", name ? name : "");
            DrawSisMessage(GlobData.sis.planetName);
        }
        LoadBattlePlanetFrames(type);
        return;
    }
    LoadBattlePlanetFrames(uint8_t(getGameState("BATTLE_PLANET")));
}

}  // namespace

void BuildBattleSide(int side)
{
    EncounterRace = 0xFFFF;
    // Until a battle ends no race is sent after the flagship.
    g_lastEncounterRace = -1;
    if (!GlobData.npcShipQueue.pool || !GlobData.npcShipQueue.head) {
        setGameState("BATTLE_SEGUE", 0);
        return;
    }
    InitSideShipQueues();
    if (side == 1)
        LoadSidePlanet();
    ReinitQueue(&g_sideShipQueues[side]);
    unsigned position = 0;
    for (QueueLink* l = FleetQueue(side)->head; l; l = l->succ, ++position) {
        ShipFragment* f = LinkAs<ShipFragment>(l);
        const uint32_t species = f->raceIndex == 26 ? SPECIES_PROBE_ID : f->speciesId;
        StarShip* s = AddBattleShip(side, species, 0);
        if (!s)
            continue;
        s->captainIndex = f->captainIndex;
        s->crew = f->crew == 0xFFFF ? f->maxCrew : f->crew;
        s->maxCrew = f->maxCrew;
        s->raceStrings = f->raceStrings;
        s->icons = GetFirstFrame(f->icons);
        // The escorts keep their bay (the pick-ship window places them by
        // it); the alien ships, all in bay 0, their place in the group. Either
        // way the entry is found again when the ship leaves the battle,
        // whatever ships were skipped here.
        s->fleetIndex = uint16_t(side == 0 ? f->slot : position);
        s->descriptor = nullptr;
        s->cost = 0;
    }
    if (side == 0) {
        StarShip* s = AddBattleShip(0, SPECIES_FLAGSHIP_ID, 0);
        if (s) {
            s->captainIndex = 0;
            s->fleetIndex = 0xFFFF;
            s->raceStrings = nullptr;
            s->icons = nullptr;
            s->energyCounter = 42;
        }
    }
}

bool IsFleetEndless(int side)
{
    const ShipFragment* f = FirstFragment(side & 1);
    return f && f->crew == 0xFFFF;
}

void StoreBattleShipCrew(StarShip* ship)
{
    if (!ship || ship->fleetIndex == 0xFFFF)
        return;
    const uint8_t activity = CurrentActivity();
    if (activity != ACTIVITY_ENCOUNTER && activity != ACTIVITY_FINAL_BATTLE)
        return;  // only the adventure's battles have fleets behind their ships
    LinkQueue* q = FleetQueue(ship->side & 1);
    if (!q->pool)
        return;
    ShipFragment* entry = nullptr;
    if ((ship->side & 1) == 0)
        entry = FindEscortBySlot(uint8_t(ship->fleetIndex));
    else
        entry = LinkAs<ShipFragment>(GetLinkByIndex(q, ship->fleetIndex));
    if (entry)
        entry->crew = ship->crew;
}

void RunEncounterBattle(void)
{
    setGameState("BATTLE_SEGUE", 1);
    const uint16_t saved = GameActivity.load();
    ReplaceActivityWord((saved & 0xFF) == ACTIVITY_FINAL_BATTLE ? ACTIVITY_FINAL_BATTLE : ACTIVITY_ENCOUNTER);
    WaitSoundChannelIdle(-1);
    const bool cyborg = (GlobData.SoundFlags & 0x20) != 0;
    PlayerInputContext* aside = nullptr;
    if (cyborg) {
        const int pace = GlobData.SoundFlags >> 6;
        g_battleSpeed = pace == 1 ? 0x0001 : pace == 2 ? 0x0301 : 0xFF01;
        g_playerControl[0] = 0x42;
        aside = PlayerInput[0];
        PlayerInput[0] = nullptr;
        if (!SetPlayerInput(0)) {
            LogMessage(log_Fatal, "Could not set cyborg player input.");
            std::exit(1);
        }
    }
    if (GlobData.sis.difficulty == 1)
        g_playerControl[1] = 0x12;
    // The shared sounds of hits, explosions and crew pods, for this battle.
    SoundBank* savedBattleSounds = BattleSounds;
    BattleSounds = AcquireSoundBank("sounds.battle");
    RunBattle(nullptr);
    if (BattleSounds)
        ReleaseSoundBank(BattleSounds);
    BattleSounds = savedBattleSounds;
    if (ActivityFlagsSet(CHECK_ABORT))
        GlobData.sis.crewEnlisted = CREW_GAME_LOST;
    if (cyborg) {
        g_battleSpeed = 0;
        g_playerControl[0] = 0x11;
        ClearPlayerInput(0);
        PlayerInput[0] = aside;
    }
    ReplaceActivityWord(saved);
}

void ApplySlaughterLoss(uint16_t race, unsigned destroyed)
{
    static const uint16_t kSpared[] = {4, 5, 8, 11, 12, 14, 16};
    for (uint16_t r : kSpared)
        if (r == race)
            return;
    RaceFleet* f = GetRaceFleet(race);
    // An endless fleet has no strength to lose: 0xFFFF minus the losses
    // would make it a fleet of enormous size and wrap its sphere's radius.
    if (!f || destroyed == 0 || f->strength == 0 || f->strength == INFINITE_FLEET)
        return;
    if (f->strength <= destroyed) {
        f->strength = 0;
        f->allianceState = 0;
    } else {
        f->strength = uint16_t(f->strength - destroyed);
    }
}
