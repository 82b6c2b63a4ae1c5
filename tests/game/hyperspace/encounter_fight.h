// A meeting's battle fought headless the way a new game meets it: a new
// game's structures over the generated default content, the alien ship put
// in the NPC ship queue as the meeting puts it, both battle sides built by
// the meeting's own code, and the computer flying both sides (the player's
// as when it fights the flagship's battles), unpaced and with nothing
// drawn. In place of the pick-ship window the player's next ship follows a
// fixed order. Shared by the encounter tests and the fight benchmark.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "../battle/battle_harness.h"
#include "core/runtime/timing.h"
#include "game/battle/battle_sounds.h"
#include "game/battle/pick_ship.h"
#include "game/hyperspace/encounter_battle.h"
#include "game/hyperspace/hyperspace_harness.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_state.h"

namespace fighttest {

// Which ship the player sends first.
enum class PlayerOrder {
    EscortsFirst,   // the escorts in their order, the flagship last
    FlagshipFirst,  // the flagship at once (the escorts then stay out)
};

struct Opponent {
    uint16_t race = 0;          // race index of the alien ship
    uint16_t crew = 0;          // 0: the race's own crew
    int raceIndexByte = -1;     // written into the ship's race-index byte when 0..255
    uint8_t activity = ACTIVITY_SOLAR_SYSTEM;  // where the meeting takes place
    int battlePlanet = -1;      // "BATTLE_PLANET" for the meeting; -1 leaves it
    // Game-state properties the meeting has set when its battle starts.
    std::vector<std::pair<const char*, int>> states;
};

struct Fight {
    Opponent opponent;
    PlayerOrder order = PlayerOrder::EscortsFirst;
    // The player's side's control byte: 0x42 as when the computer fights
    // the flagship's battles; 0x02 a computer pilot that does not dodge
    // unguided shots.
    uint8_t playerControl = 0x42;
    int maxFrames = 24 * 60 * 5;  // five minutes of battle
};

// A ship as it entered the battle.
struct ShipEntry {
    int side;
    uint32_t species;
    uint16_t crew, maxCrew;
    uint8_t energy, maxEnergy;
    bool operator==(const ShipEntry&) const = default;
};

struct FightResult {
    std::vector<ShipEntry> ships;  // in the order they entered
    bool won = false;    // every alien ship destroyed
    bool lost = false;   // the flagship destroyed
    int frames = 0;
    int shipsLost = 0;   // the player's ships destroyed
};

namespace detail {

inline PlayerOrder g_order;
inline bool g_flagshipLost;
inline int g_playerShipsLost;
inline std::atomic<uint32_t> g_clockMs{0};
inline std::vector<ShipEntry>* g_entries;
inline std::vector<const StarShip*> g_seen;
// The new game's crews, put back before every battle.
inline uint16_t g_newGameCrew;
inline std::vector<uint16_t> g_escortCrews;

inline uint32_t ClockMs(void) { return g_clockMs.load(); }
inline void ClockDelay(uint32_t ms) { g_clockMs.fetch_add(ms); }
inline const ClockSource kClock = {ClockMs, ClockDelay, nullptr};

inline StarShip* Flagship(void)
{
    QueueLink* tail = g_sideShipQueues[0].tail;
    return tail ? StarShipOf(tail) : nullptr;
}

inline StarShip* NextUnusedEscort(void)
{
    for (QueueLink* l = g_sideShipQueues[0].head; l && l != g_sideShipQueues[0].tail; l = l->succ) {
        StarShip* s = StarShipOf(l);
        if (s->speciesId != 0 && !s->descriptor && s->crew != 0)
            return s;
    }
    return nullptr;
}

// The pick-ship window's rules for the player's side (the flagship ends
// the battle for the side), with the choice made by the fixed order; the
// alien side chooses as the game does.
inline StarShip* PickNext(int side, StarShip* last)
{
    if ((side & 1) == 1)
        return SelectNextStarShip(last, 1);
    if (last && last->crew == 0)
        ++g_playerShipsLost;
    if (last && BattleShipsLeft[0] == 0) {
        g_flagshipLost = last->crew == 0;
        return nullptr;
    }
    if (!last && BattleShipsLeft[0] == 1)
        return Flagship();
    if (BattleShipsLeft[0] == 0 || (last && BattleShipsLeft[1] == 0))
        return nullptr;
    StarShip* next = g_order == PlayerOrder::EscortsFirst ? NextUnusedEscort() : nullptr;
    if (!next) {
        next = Flagship();
        BattleShipsLeft[0] = 1;
    }
    return next;
}

// Each frame: the ships that entered the battle since the last.
inline void NoteNewShips(void)
{
    for (int side = 1; side >= 0; --side)
        for (QueueLink* l = g_sideShipQueues[side].head; l; l = l->succ) {
            const StarShip* s = StarShipOf(l);
            const ShipDescriptor* d = s->descriptor;
            if (!d || std::find(g_seen.begin(), g_seen.end(), s) != g_seen.end())
                continue;
            g_seen.push_back(s);
            g_entries->push_back(ShipEntry{side, s->speciesId, d->crew, d->maxCrew, d->energy, d->maxEnergy});
        }
}

}  // namespace detail

// Starts the new game the fights are fought in (the content, the Lua state,
// the game's structures); false when something is missing. EndFights ends
// it.
inline bool StartFights(void)
{
    if (!hypertest::StartGame(0))
        return false;
    // The flagship's battles are fought by the computer, unpaced.
    GlobData.SoundFlags = uint8_t((GlobData.SoundFlags & 0x3F) | 0x20);
    detail::g_newGameCrew = GlobData.sis.crewEnlisted;
    detail::g_escortCrews.clear();
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ)
        detail::g_escortCrews.push_back(LinkAs<ShipFragment>(l)->crew);
    return true;
}

inline void EndFights(void) { hypertest::EndGame(); }

// One battle from the new game's state: the flagship's crew and the
// escorts' crews are put back first, so that every battle starts alike.
inline FightResult RunFight(const Fight& fight, uint32_t seed)
{
    GlobData.sis.crewEnlisted = detail::g_newGameCrew;
    size_t i = 0;
    for (QueueLink* l = GlobData.escortQueue.head; l && i < detail::g_escortCrews.size(); l = l->succ)
        LinkAs<ShipFragment>(l)->crew = detail::g_escortCrews[i++];

    FightResult result;
    Clock_setSource(&detail::kClock);
    // The battle seeds its generator from the clock: the seed sets the clock,
    // and the generator too for what comes before (a hyperspace meeting
    // draws its planet).
    detail::g_clockMs = 1000 + seed * 37;
    SeedGlobalRandom(seed);
    ReinitQueue(&GlobData.npcShipQueue);
    ShipFragment* alien = AddShipToQueue(fight.opponent.race, &GlobData.npcShipQueue, fight.opponent.crew);
    if (alien && fight.opponent.raceIndexByte >= 0)
        alien->raceIndex = uint8_t(fight.opponent.raceIndexByte);
    if (fight.opponent.battlePlanet >= 0)
        setGameState("BATTLE_PLANET", fight.opponent.battlePlanet);
    for (const auto& [name, value] : fight.opponent.states)
        setGameState(name, value);
    ReplaceActivityWord(fight.opponent.activity);
    BuildBattleSide(1);
    setGameState("GLOBAL_FLAGS_AND_DATA", 0);
    BuildBattleSide(0);

    // As the meeting's battle sets itself up when the computer fights it.
    setGameState("BATTLE_SEGUE", 1);
    const uint16_t activity = GameActivity.load();
    ReplaceActivityWord(ACTIVITY_ENCOUNTER);
    const uint8_t control[2] = {g_playerControl[0], g_playerControl[1]};
    g_playerControl[0] = fight.playerControl;
    g_playerControl[1] = GlobData.sis.difficulty == 1 ? 0x12 : 0x46;
    ClearPlayerInputAll();
    PlayerInput[0] = NewComputerInputContext(0);
    PlayerInput[1] = NewComputerInputContext(1);
    g_battleSpeed = 0xFF00;
    const NextShipPicker picker = GetNextShipPicker();
    SetNextShipPicker(detail::PickNext);
    detail::g_order = fight.order;
    detail::g_flagshipLost = false;
    detail::g_playerShipsLost = 0;
    detail::g_entries = &result.ships;
    detail::g_seen.clear();
    SoundBank* savedBattleSounds = BattleSounds;
    BattleSounds = AcquireSoundBank("sounds.battle");

    MenuLoopState* record = BeginBattle(detail::NoteNewShips);
    if (record) {
        while (result.frames < fight.maxFrames) {
            ++result.frames;
            if (!BattleFrameUnpaced(record))
                break;
        }
    }
    const uint8_t aliensLeft = BattleShipsLeft[1];
    FinishBattle(record != nullptr);

    if (BattleSounds)
        ReleaseSoundBank(BattleSounds);
    BattleSounds = savedBattleSounds;
    SetNextShipPicker(picker);
    ClearPlayerInputAll();
    g_playerControl[0] = control[0];
    g_playerControl[1] = control[1];
    FreeBattlePlanetFrames();
    ReinitQueue(&g_sideShipQueues[0]);
    ReinitQueue(&g_sideShipQueues[1]);
    ReinitQueue(&GlobData.npcShipQueue);
    ReplaceActivityWord(activity);
    ClearActivityFlags(CHECK_ABORT);
    Clock_setSource(nullptr);
    detail::g_entries = nullptr;

    result.lost = detail::g_flagshipLost;
    result.won = !result.lost && aliensLeft == 0;
    result.shipsLost = detail::g_playerShipsLost;
    return result;
}

}  // namespace fighttest
