/*
 * Builds, counts and removes the player's ships, and keeps the alliance, tracking and date state
 * of the races. New ships are made by AddShipToQueue, which copies a template from the race queue
 * into either the escort queue or the ship store; AddEscortShips then gives each escort a slot. A
 * race index is a position in the race queue, so the order of that queue must not change.
 * Functions that look up a race treat an absent one as a plain failure, returning null, false, 0
 * or -1.
 */
#include "game/state/escort_fleet.h"

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/random.h"
#include "game/state/game_hooks.h"
#include "game/state/game_state.h"

namespace {

struct RaceName {
    const char* name;
    int index;
};

// Sorted by strcmp for the bisection.
constexpr RaceName kRaceNames[] = {
    {"bortaxi", 23},   {"brogmash", 8}, {"corvath", 11}, {"corvathrebel", 25}, {"dravvi", 4},
    {"fenlimbop", 19}, {"ganz", 10},    {"gostrane", 14}, {"harnask", 13},     {"hollek", 9},
    {"human", 2},      {"kessik", 6},   {"kliptak", 24}, {"lyssane", 20},      {"nuvari", 7},
    {"omberlux", 16},  {"plim", 3},     {"quendel", 0},  {"rindak", 5},        {"sorvane", 12},
    {"temurak", 21},   {"tessarine", 22}, {"valdecor", 26}, {"vyllix", 1},     {"wezzet", 15},
    {"xandrel", 18},   {"xandreldrone", 26}, {"zibbit", 17},
};

struct ShipDateProps {
    int race;
    const char* year;
    const char* month;
    const char* day;
};

// Races 11 and 25 name the same three properties, so storing a date for one also sets it for the
// other.
constexpr ShipDateProps kShipDates[] = {
    {4, "DRAVVI_SHIP_YEAR", "DRAVVI_SHIP_MONTH", "DRAVVI_SHIP_DAY"},
    {7, "NUVARI_SHIP_YEAR", "NUVARI_SHIP_MONTH", "NUVARI_SHIP_DAY"},
    {9, "HOLLEK_SHIP_YEAR", "HOLLEK_SHIP_MONTH", "HOLLEK_SHIP_DAY"},
    {11, "CORVATH_SHIP_YEAR", "CORVATH_SHIP_MONTH", "CORVATH_SHIP_DAY"},
    {25, "CORVATH_SHIP_YEAR", "CORVATH_SHIP_MONTH", "CORVATH_SHIP_DAY"},
};

const ShipDateProps* ShipDateFor(uint16_t race)
{
    for (const ShipDateProps& p : kShipDates)
        if (p.race == race)
            return &p;
    return nullptr;
}

// Decides whether ships may overflow into the ship store; EscortRoomLeft and AddEscortShips both
// ask here so that their limits agree.
bool StoreOptionsOn(void)
{
    return GlobData.sis.difficulty == 2 || g_optShipStore || g_optFleetPointSys;
}

bool CaptainInUse(LinkQueue* queue, uint32_t species, uint8_t index)
{
    for (QueueLink* l = queue->head; l; l = l->succ) {
        // Reads only the head that the ship records share, so the leading members of ShipFragment
        // must stay in step with ShipLinkHead.
        auto* s = LinkAs<ShipLinkHead>(l);
        if (s->speciesId == species && s->captainIndex == index)
            return true;
    }
    return false;
}

int CountOfRaceIn(LinkQueue* queue, uint16_t race)
{
    int n = 0;
    for (QueueLink* l = queue->head; l; l = l->succ)
        if (LinkAs<ShipFragment>(l)->raceIndex == race)
            ++n;
    return n;
}

}  // namespace

ShipLinkHead* AppendNewShipLink(LinkQueue* queue, uint32_t speciesId)
{
    QueueLink* l = AllocLink(queue);
    if (!l)
        return nullptr;
    // Clears the whole record, link pointers included, so it has to come before AppendLink. The
    // size is taken from the queue because its records can be larger than ShipLinkHead.
    std::memset(l, 0, queue->linkSize);
    auto* s = LinkAs<ShipLinkHead>(l);
    s->speciesId = speciesId;
    AppendLink(queue, l);
    return s;
}

uint8_t PickCaptainNameIndex(LinkQueue* queue, uint32_t speciesId)
{
    // All 16 names may be taken (the ship store holds up to 200 ships): then
    // a repeated name is accepted instead of drawing forever.
    bool anyFree = false;
    // Looks for one free name first, since the loop below ends only when it draws a free name or
    // when repeats are allowed.
    for (uint8_t i = 5; i <= 20 && !anyFree; ++i)
        anyFree = !CaptainInUse(queue, speciesId, i);
    for (;;) {
        // The low four bits give 0 to 15, shifted to the name range 5 to 20; a random value ending
        // in binary 1111 gives 20.
        auto index = static_cast<uint8_t>((GlobalRandom() & 15) + 5);
        if (!anyFree || !CaptainInUse(queue, speciesId, index))
            return index;
    }
}

RaceFleet* GetRaceFleet(uint16_t raceIndex)
{
    return LinkAs<RaceFleet>(GetLinkByIndex(&GlobData.raceQueue, raceIndex));
}

// Finds the fleet whose species stands in for this race under the ship shuffle. The flag is 1 when
// the options differ from the running game in either the shuffle setting or the seed. The mapped
// species is searched from the head of the queue, so where two races share a species the earlier
// record wins.
RaceFleet* GetRaceFleetShuffled(uint16_t raceIndex)
{
    bool optShuffle = g_optShipSeed != 0;
    bool gameShuffle = GlobData.sis.shipShuffle != 0;
    int flag;
    if (optShuffle != gameShuffle)
        flag = 1;
    else
        flag = static_cast<uint32_t>(g_optCustomSeed) != GlobData.sis.gameSeed ? 1 : 0;
    RaceFleet* r = GetRaceFleet(raceIndex);
    if (!r)
        return nullptr;
    uint32_t species = Hook_mapShipShuffle(r->speciesId, flag);
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ)
        if (LinkAs<RaceFleet>(l)->speciesId == species)
            return LinkAs<RaceFleet>(l);
    return nullptr;
}

ShipFragment* AddShipToQueue(uint16_t raceIndex, LinkQueue* queue, uint16_t crew)
{
    // The plain lookup serves only when both the shuffle setting and the seed match the game's;
    // otherwise the species goes through the shuffle mapping.
    bool sameShuffle = (g_optShipSeed != 0) == (GlobData.sis.shipShuffle != 0) &&
                       static_cast<uint32_t>(g_optCustomSeed) == GlobData.sis.gameSeed;
    RaceFleet* r = sameShuffle ? GetRaceFleet(raceIndex) : GetRaceFleetShuffled(raceIndex);
    if (!r)
        return nullptr;
    uint8_t captain = raceIndex == 26 ? 0 : PickCaptainNameIndex(queue, r->speciesId);
    auto* s = reinterpret_cast<ShipFragment*>(AppendNewShipLink(queue, r->speciesId));
    if (!s)
        return nullptr;
    s->captainIndex = captain;
    s->raceStrings = r->raceStrings;
    s->icons = r->icons;
    s->meleeIcons = r->meleeIcons;
    // A crew of 0 asks for the race's standard crew. Any other value is stored as given, without a
    // check against maxCrew.
    s->crew = crew ? crew : r->crew;
    s->maxCrew = r->maxCrew;
    s->energy = 0;
    s->maxEnergy = r->maxEnergy;
    s->slot = 0;
    // Keeps the race that was asked for, even when the shuffle supplied another race's species and
    // figures. Counting and removal by race rely on this.
    s->raceIndex = static_cast<uint8_t>(raceIndex);
    return s;
}

// Switches between state 1 (allied) and 2 (not allied). State 0 marks a dead race and is left
// alone, yet the call still returns true because the race exists.
bool SetRaceAllied(uint16_t raceIndex, bool allied)
{
    RaceFleet* r = GetRaceFleet(raceIndex);
    if (!r)
        return false;
    if (r->allianceState != 0)
        r->allianceState = allied ? 1 : 2;
    return true;
}

bool StartRaceTracking(uint16_t raceIndex)
{
    RaceFleet* r = GetRaceFleet(raceIndex);
    if (!r)
        return false;
    if (r->strength == 0)
        return r->allianceState != 0;
    // The known position is copied only on the first call, so later calls do not move it. An
    // infinite fleet returns true without being marked as known.
    if (r->known == 0 && r->strength != INFINITE_FLEET) {
        r->known = 1;
        r->knownLocationX = r->locationX;
        r->knownLocationY = r->locationY;
    }
    return true;
}

bool IsRaceTracked(uint16_t raceIndex)
{
    RaceFleet* r = GetRaceFleet(raceIndex);
    return r && r->strength != 0 && r->known != 0;
}

// Zeroing both fields makes IsRaceDead true and IsRaceTracked false, and SetRaceAllied cannot
// bring the race back afterwards.
bool KillRace(uint16_t raceIndex)
{
    RaceFleet* r = GetRaceFleet(raceIndex);
    if (!r)
        return false;
    r->allianceState = 0;
    r->strength = 0;
    return true;
}

uint16_t RaceAllianceState(uint16_t raceIndex)
{
    RaceFleet* r = GetRaceFleet(raceIndex);
    return r ? r->allianceState : 0;
}

// An absent race also counts as dead, since RaceAllianceState gives 0 for it.
bool IsRaceDead(uint16_t raceIndex) { return RaceAllianceState(raceIndex) == 0; }

bool RaceShipDateReached(uint16_t raceIndex)
{
    const ShipDateProps* p = ShipDateFor(raceIndex);
    if (!p)
        return false;
    auto storedYear = static_cast<int16_t>(static_cast<uint8_t>(getGameState(p->year)));
    auto storedMonth = static_cast<int16_t>(getGameState(p->month));
    auto storedDay = static_cast<int16_t>(getGameState(p->day));
    const GameClock& c = GlobData.clock;
    // The stored year is offset by 2154 and this one by 2155, so the date falls due one year after
    // it was stored. A date stored in 2157 is kept as 3, and in 2158 the difference is 2158 - 2155
    // - 3 = 0, leaving month and day to decide.
    auto yearDiff = static_cast<int16_t>(c.year - 2155 - storedYear);
    if (yearDiff > 0)
        return true;
    if (yearDiff < 0)
        return false;
    if (c.month != storedMonth)
        return c.month > storedMonth;
    // The stored day itself does not count yet; the day after it does.
    return storedDay < c.day;
}

void StoreRaceShipDate(uint16_t raceIndex)
{
    const ShipDateProps* p = ShipDateFor(raceIndex);
    if (!p)
        return;
    const GameClock& c = GlobData.clock;
    setGameState(p->year, static_cast<uint8_t>(c.year - 2154));
    setGameState(p->month, c.month);
    setGameState(p->day, c.day > 28 ? 28 : c.day);
}

// Bisects the name table with an exact, case-sensitive match and returns -1 for an unknown name. A
// new name must go in at its strcmp position or the search can miss it.
int RaceNameToIndex(const char* name)
{
    int lo = 0, hi = static_cast<int>(sizeof kRaceNames / sizeof kRaceNames[0]) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = std::strcmp(name, kRaceNames[mid].name);
        if (c == 0)
            return kRaceNames[mid].index;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

uint16_t ShipIdToSpecies(const char* shipId) { return Hook_shipIdToSpecies(shipId); }

int RaceIndexOfSpecies(uint32_t speciesId)
{
    int i = 0;
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ, ++i)
        if (LinkAs<RaceFleet>(l)->speciesId == speciesId)
            return i;
    return -1;
}

ShipFragment* FindEscortBySlot(uint8_t slot)
{
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ)
        if (LinkAs<ShipFragment>(l)->slot == slot)
            return LinkAs<ShipFragment>(l);
    return nullptr;
}

int CountEscortsOfRace(uint16_t raceIndex)
{
    if (!GetRaceFleet(raceIndex))
        return 0;
    return CountOfRaceIn(&GlobData.escortQueue, raceIndex);
}

int CountStoredShipsOfRace(uint16_t raceIndex) { return CountOfRaceIn(&GlobData.shipStoreQueue, raceIndex); }

bool HasEscortOfRace(uint16_t raceIndex) { return CountEscortsOfRace(raceIndex) != 0; }

// Sums the escort queue only; ships in the store add nothing.
uint32_t TotalEscortValue(void)
{
    uint32_t total = 0;
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ)
        total += Hook_speciesShipValue(LinkAs<ShipFragment>(l)->raceIndex);
    return total;
}

int EscortRoomLeft(uint16_t raceIndex)
{
    if (!GetRaceFleet(raceIndex))
        return 0;
    // The 212 is 12 escorts plus 200 stored ships. With 50 stored and 10 escorts the room is 212 -
    // 50 - 10 = 152; without the store it would be 12 - 10 = 2.
    int room = StoreOptionsOn() ? 212 - static_cast<int>(CountLinks(&GlobData.shipStoreQueue)) : 12;
    return room - static_cast<int>(CountLinks(&GlobData.escortQueue));
}

// Returns how many ships were really added, which is below count when a ship cannot be made. With
// the store in use, a ship that exceeds the cost limit or cannot join the escorts goes to the
// store and gets no slot.
int AddEscortShips(uint16_t raceIndex, int16_t count)
{
    RaceFleet* race = GetRaceFleet(raceIndex);
    if (!race || count <= 0)
        return 0;
    int added = 0;
    unsigned c = 0;
    for (int n = 0; n < count; ++n) {
        ShipFragment* ship = nullptr;
        if (StoreOptionsOn()) {
            if (Hook_fitsEscortCostLimit(race))
                ship = AddShipToQueue(raceIndex, &GlobData.escortQueue, 0);
            if (!ship) {
                if (!AddShipToQueue(raceIndex, &GlobData.shipStoreQueue, 0))
                    break;
                ++added;
                continue;
            }
        } else {
            ship = AddShipToQueue(raceIndex, &GlobData.escortQueue, 0);
            if (!ship)
                break;
        }
        // Reinsert the new ship at the first free slot from c on.
        RemoveLink(&GlobData.escortQueue, &ship->link);
        QueueLink* at = GetLinkByIndex(&GlobData.escortQueue, c);
        // Relies on ascending slots, where the link at index c has slot c until the first gap.
        // With slots 0, 1 and 3 taken, c stops at 2 and the ship goes in before slot 3; the next
        // ship gets slot 4. The new ship is unlinked first so that its own slot 0 does not count
        // as taken.
        while (at && LinkAs<ShipFragment>(at)->slot <= c) {
            ++c;
            at = GetLinkByIndex(&GlobData.escortQueue, c);
        }
        ship->slot = static_cast<uint8_t>(c);
        InsertLink(&GlobData.escortQueue, &ship->link, at);
        ++c;
        ++added;
    }
    Hook_updateSisGauges(0x7FFF, 0x7FFF, 0x7FFF);
    return added;
}

// Returns the number still left to remove, not the number removed: asking for 5 with 2 escorts and
// 1 stored ship returns 2.
uint16_t RemoveEscortsOfRace(uint16_t raceIndex, uint16_t count)
{
    if (count == 0)
        return 0;
    // Escorts go first, then the ship store: any count that the escorts do
    // not cover reaches the store.
    for (LinkQueue* q : {&GlobData.escortQueue, &GlobData.shipStoreQueue}) {
        QueueLink* l = q->head;
        while (l && count > 0) {
            // The successor is read before FreeLink gives up the current link.
            QueueLink* next = l->succ;
            if (LinkAs<ShipFragment>(l)->raceIndex == raceIndex) {
                RemoveLink(q, l);
                FreeLink(q, l);
                --count;
            }
            l = next;
        }
        if (count == 0)
            break;
    }
    Hook_updateSisGauges(0x7FFF, 0x7FFF, 0x7FFF);
    return count;
}

// Asks for more ships than the queues hold, so the result is 0xFFFF less the ships removed, not 0.
uint16_t RemoveAllEscortsOfRace(uint16_t raceIndex) { return RemoveEscortsOfRace(raceIndex, 0xFFFF); }

int SetEscortCrewAndCaptain(uint16_t raceIndex, uint16_t crew, uint8_t captainIndex)
{
    RaceFleet* r = GetRaceFleet(raceIndex);
    if (!r)
        return -1;
    int position = 0;
    for (QueueLink* l = GlobData.escortQueue.head; l; l = l->succ, ++position) {
        auto* s = LinkAs<ShipFragment>(l);
        // Picks the first escort of the race still at the race's standard crew, so one already
        // given a different crew is passed over and repeated calls can reach further ships.
        if (s->raceIndex == raceIndex && s->crew == r->crew) {
            s->captainIndex = captainIndex;
            s->crew = crew > s->maxCrew ? s->maxCrew : crew;
            // This is the place in the queue, which differs from the slot when earlier slots are
            // empty.
            return position;
        }
    }
    return -1;
}
