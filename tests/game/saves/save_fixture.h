// A running game with a save directory, and a digest of everything a saved
// game holds, read straight from the game's records.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "game/battle/ship_descriptor.h"
#include "game/game_fixture.h"
#include "game/kernel/game_start.h"
#include "game/saves/game_state_fields.h"
#include "game/saves/save_place.h"
#include "game/saves/save_services.h"
#include "game/saves/save_slots.h"
#include "game/hyperspace/hyperspace_encounters.h"
#include "game/world/starmap_seeding.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

namespace savetest {

// FNV-1a over the fields, one value at a time.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    // Mixes the low byte first, taken by shifts rather than from memory, so the host's byte order
    // doesn't matter. Narrow fields still take eight rounds: add(0x0102) mixes 0x02, 0x01, then
    // six zero bytes.
    void add(uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    // Each byte goes through add as a full 64-bit value, so n bytes cost 8 * n rounds. The length
    // is not mixed in; a caller whose buffer can vary in size must add it first.
    void bytes(const void* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            add(static_cast<const uint8_t*>(p)[i]);
    }
};

inline void ShipsDigest(Digest& d, const LinkQueue& q)
{
    // The count goes in first to mark where one queue ends and the next begins. Without it, moving
    // the last ship of one queue to the head of the next queue digested would leave the result
    // unchanged.
    d.add(CountLinks(&q));
    for (QueueLink* l = q.head; l; l = l->succ) {
        const ShipFragment* s = LinkAs<ShipFragment>(l);
        // Fields are named one by one because hashing the raw struct would take in its link
        // pointers, which can differ after a load even when the ships are equal.
        for (uint64_t v : {uint64_t(s->speciesId), uint64_t(s->captainIndex), uint64_t(s->raceIndex),
                           uint64_t(s->slot), uint64_t(s->crew), uint64_t(s->maxCrew), uint64_t(s->energy),
                           uint64_t(s->maxEnergy)})
            d.add(v);
    }
}

// Everything saved except the activity word (the loader hands that to the
// game loop) and the resume orbit (a save clears it once written).
inline uint64_t GameDigest(void)
{
    Digest d;
    DurUruru sis = GlobData.sis;
    // Cleared in the local copy only: the running game keeps its value, and two games that differ
    // just here digest alike.
    sis.reserved = 0;
    uint8_t rec[DURURU_RECORD_SIZE];
    DurUruru_write(sis, rec);
    d.bytes(rec, sizeof rec);
    const GameGlobals& g = GlobData;
    d.add(g.SoundFlags);
    d.add(g.crewCost);
    d.add(g.fuelCost);
    d.bytes(g.moduleCost, 20);
    d.bytes(g.elementWorth, 8);
    // Signed fields are widened before the cast, so a negative coordinate is sign-extended: -1
    // enters as eight 0xFF bytes.
    for (int64_t v : {int64_t(g.clock.day), int64_t(g.clock.month), int64_t(g.clock.year),
                      int64_t(g.clock.tickCount), int64_t(g.clock.dayInTicks), int64_t(g.autopilotTargetX),
                      int64_t(g.autopilotTargetY), int64_t(g.ipLocationX), int64_t(g.ipLocationY),
                      int64_t(g.ipShipPointX), int64_t(g.ipShipPointY), int64_t(g.shipFacing),
                      int64_t(g.ipPlanet)})
        d.add(static_cast<uint64_t>(v));
    const Velocity& v = g.ipVelocity;
    for (int64_t w : {int64_t(v.travelAngle), int64_t(v.vectorX), int64_t(v.vectorY), int64_t(v.fractX),
                      int64_t(v.fractY), int64_t(v.errorX), int64_t(v.errorY), int64_t(v.incrDirX),
                      int64_t(v.incrFractX), int64_t(v.incrDirY), int64_t(v.incrFractY)})
        d.add(static_cast<uint64_t>(w));
    // The table ends at the entry with neither name nor bits. An entry with bits but no name is
    // passed over, not taken for the end.
    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f)
        if (f->name)
            d.add(getGameState(f->name));
    for (QueueLink* l = g.raceQueue.head; l; l = l->succ) {
        const RaceFleet* r = LinkAs<RaceFleet>(l);
        for (int64_t x : {int64_t(r->allianceState), int64_t(r->daysLeft), int64_t(r->growthRate),
                          int64_t(r->crew), int64_t(r->maxCrew), int64_t(r->growth), int64_t(r->maxEnergy),
                          int64_t(r->locationX), int64_t(r->locationY), int64_t(r->strength), int64_t(r->known),
                          int64_t(r->knownLocationX), int64_t(r->knownLocationY), int64_t(r->growthError),
                          int64_t(r->arrivalEvent), int64_t(r->destinationX), int64_t(r->destinationY)})
            d.add(static_cast<uint64_t>(x));
    }
    ShipsDigest(d, g.npcShipQueue);
    ShipsDigest(d, g.escortQueue);
    ShipsDigest(d, g.shipStoreQueue);
    d.add(CountLinks(&g.clock.events));
    for (QueueLink* l = g.clock.events.head; l; l = l->succ) {
        const ClockEvent* e = LinkAs<ClockEvent>(l);
        d.add(e->day);
        d.add(e->month);
        d.add(e->year);
        d.add(e->eventId);
    }
    d.add(CountLinks(&g.encounterQueue));
    for (QueueLink* l = g.encounterQueue.head; l; l = l->succ) {
        const Encounter* e = EncounterOf(l);
        for (int64_t x : {int64_t(e->appearCounter), int64_t(e->sphereX), int64_t(e->sphereY),
                          int64_t(e->sphereRadius), int64_t(e->raceIndex), int64_t(e->shipCount),
                          int64_t(e->encounterFlags), int64_t(e->x), int64_t(e->y), int64_t(e->logX),
                          int64_t(e->logY)})
            d.add(static_cast<uint64_t>(x));
        // Walks the whole of ships whatever shipCount says, so a difference in an entry beyond the
        // count changes the digest too.
        for (const EncounterShip& s : e->ships)
            for (int64_t x : {int64_t(s.raceIndex), int64_t(s.crew), int64_t(s.maxCrew), int64_t(s.maxEnergy)})
                d.add(static_cast<uint64_t>(x));
    }
    // A missing file adds nothing, and a file without data adds only its length.
    if (StateFile* f = StateFile_get(STARINFO_FILE)) {
        d.add(f->length);
        if (f->data)
            d.bytes(f->data, f->length);
    }
    // The star enters as its index, since an address would mean nothing in another run; 9999
    // stands for no current star.
    d.add(g_currentStar ? static_cast<uint64_t>(g_currentStar - g_starArray) : 9999);
    // The battle group files, battleGroupRef and ipGroupQueue are not mixed in, so a test that
    // cares about them has to compare them separately.
    return d.h;
}

inline void RecreateScriptsForTest(void)
{
    luaVrn_reinitState();
    // Assigned after the reinit, so that both names refer to the state GameLuaState holds from
    // then on; the resets below then serve both.
    CommLuaState = GameLuaState;
    luaVrn_resetGlobals(GameLuaState);
    luaVrn_openLibraries(GameLuaState, luaVrn_eventLibs);
}

// The kernel's own reload: the master ship list follows the ship-seed
// options a load sets, and the race fleets are made anew from it.
inline void ReloadMasterShipsForTest(void) { ReloadMasterShipListIfSeedChanged(nullptr); }

// Tests may set these two flags to choose the place a save sees; SetUp puts both back to false.
inline bool g_fakeInSystem = false;
inline bool g_fakeInOrbit = false;
inline bool FakeInSystem(void) { return g_fakeInSystem; }
inline bool FakeInOrbit(void) { return g_fakeInOrbit; }
inline void FakeWorldName(char* out, size_t size) { std::snprintf(out, size, "%s", "Quorra IV-b"); }
inline void FakeNothing(void) {}

class SaveTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        gametest::GameTest::SetUp();
        StartGame();
        SetSaveDirectory(g_contentDir);
        // Kept before the next statement overwrites it, so that TearDown can put the same services
        // back.
        savedServices_ = g_saveLoadServices;
        g_saveLoadServices =
            SaveLoadServices{RecreateScriptsForTest, ReloadMasterShipsForTest, RebuildRaceQueue, nullptr, GenerateStarmap};
        g_savePlaceHooks = SavePlaceHooks{FakeInSystem, FakeInOrbit, FakeWorldName, FakeNothing, FakeNothing};
        g_fakeInSystem = g_fakeInOrbit = false;
        GameActivity = ACTIVITY_HYPERSPACE;
        NextActivity = 0;
        // A game under way: the quick keys take no main-menu marker an
        // earlier test left for a game being started.
        LastActivity = 0;
        g_currentStar = nullptr;
        g_saveFileIo = DefaultSaveFileIo();
        // A running game keeps its scan records' index from its start.
        StateFile_delete(STARINFO_FILE);
        // Must follow the delete above, so that each test starts with fresh scan records instead
        // of those an earlier test left.
        InitStarInfo();
    }
    void TearDown() override
    {
        g_saveFileIo = DefaultSaveFileIo();
        g_saveLoadServices = savedServices_;
        g_savePlaceHooks = DefaultSavePlaceHooks();
        SetSaveDirectory(nullptr);
        GameActivity = 0;
        NextActivity = 0;
        g_currentStar = nullptr;
        StateFile_delete(STARINFO_FILE);
        ReinitQueue(&GlobData.encounterQueue);
        // The base class goes down last, mirroring SetUp, where it came up first.
        gametest::GameTest::TearDown();
    }
    SaveLoadServices savedServices_{};
    std::string SlotBytes(uint16_t slot)
    {
        char name[32];
        SaveFileName(slot, name, sizeof name);
        return dir.read(name);
    }
    // Puts the bytes under the slot's file name unchecked, so a test can hand LoadGame a damaged
    // or rearranged save.
    void WriteSlot(uint16_t slot, const std::string& bytes)
    {
        char name[32];
        SaveFileName(slot, name, sizeof name);
        dir.write(name, bytes);
    }
};

}  // namespace savetest
