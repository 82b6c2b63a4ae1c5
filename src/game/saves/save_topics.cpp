// The saved game's topics, one block each: capture from the running game,
// the chunk writer, the checked chunk reader, and applying to the game.
#include <algorithm>
#include <cstring>
#include <utility>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/world/battle_groups.h"
#include "game/world/hyperspace_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

namespace {

// Drops the bits below one unit of factor 0, so a round trip can lose a little: at factor 2, 103
// becomes 25 and comes back from ShiftUp as 100.
int16_t ShiftDown(int32_t v) { return static_cast<int16_t>(v >> ResolutionFactor); }
// Shifts the unsigned pattern and narrows it again, which keeps the sign without shifting a
// negative number: at factor 2, -3 becomes -12.
int16_t ShiftUp(int16_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v) << ResolutionFactor); }

// The eight words of a velocity after its angle, in record order; the first
// two (the vector) are lengths.
constexpr int kVelocityLengthWords = 2;
// The last two words each pack a step direction in the low byte and a step fraction in the high
// byte. The direction goes through uint8_t first, or a negative one would spread its sign over the
// fraction: direction -1 with fraction 2 gives 0x02FF.
void VelocityWords(const Velocity& v, int16_t out[8])
{
    out[0] = v.vectorX;
    out[1] = v.vectorY;
    out[2] = static_cast<int16_t>(v.fractX);
    out[3] = static_cast<int16_t>(v.fractY);
    out[4] = static_cast<int16_t>(v.errorX);
    out[5] = static_cast<int16_t>(v.errorY);
    out[6] = static_cast<int16_t>(static_cast<uint8_t>(v.incrDirX) | (v.incrFractX << 8));
    out[7] = static_cast<int16_t>(static_cast<uint8_t>(v.incrDirY) | (v.incrFractY << 8));
}

// Undoes VelocityWords: 0x02FF comes apart into direction -1 and fraction 2. The travel angle is
// not among the eight words, so the caller sets it.
void SetVelocityWords(Velocity* v, const int16_t in[8])
{
    v->vectorX = in[0];
    v->vectorY = in[1];
    v->fractX = static_cast<uint16_t>(in[2]);
    v->fractY = static_cast<uint16_t>(in[3]);
    v->errorX = static_cast<uint16_t>(in[4]);
    v->errorY = static_cast<uint16_t>(in[5]);
    v->incrDirX = static_cast<int8_t>(in[6] & 0xFF);
    v->incrFractX = static_cast<uint8_t>((in[6] >> 8) & 0xFF);
    v->incrDirY = static_cast<int8_t>(in[7] & 0xFF);
    v->incrFractY = static_cast<uint8_t>((in[7] >> 8) & 0xFF);
}

// Logs the reason and gives false, so a reader can refuse in one return statement. What the reader
// stored before that point stays in the image.
bool Refuse(const char* what)
{
    LogMessage(log_Error, "Warning: Savegame is corrupt: %s", what);
    return false;
}

// The count of whole entries of a chunk; the payload must be whole entries.
bool EntryCount(const SaveReader* in, size_t entrySize, unsigned pool, const char* what, unsigned* count)
{
    // With 30-byte entries, 60 bytes make 2 and 61 are refused; an empty payload passes as 0
    // entries. The limit is tested on the full size before the count is narrowed, and before the
    // readers store any entry.
    if (in->size % entrySize != 0 || in->size / entrySize > pool) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: %s: %zu bytes do not make at most %u entries", what,
                   in->size, pool);
        return false;
    }
    *count = static_cast<unsigned>(in->size / entrySize);
    return true;
}

}  // namespace

// ---- Globals ("GlSt") ----

void CaptureGlobals(SavedGlobals* g)
{
    const GameGlobals& d = GlobData;
    g->soundFlags = d.SoundFlags;
    g->crewCost = d.crewCost;
    g->fuelCost = d.fuelCost;
    std::memcpy(g->moduleCost, d.moduleCost, 20);
    std::memcpy(g->elementWorth, d.elementWorth, 8);
    // The saved word also decides, here and in ApplyGlobals, which units the velocity's vector is
    // in, so both must go by this same value.
    g->activity = GameActivity.load();
    g->day = d.clock.day;
    g->month = d.clock.month;
    g->year = d.clock.year;
    g->ticksLeft = static_cast<uint16_t>(d.clock.tickCount);
    g->ticksPerDay = static_cast<uint16_t>(d.clock.dayInTicks);
    g->autopilotX = d.autopilotTargetX;
    g->autopilotY = d.autopilotTargetY;
    // X lies in the low half and Y in the high half: X = -2 and Y = 3 give 0x0003FFFE. Without the
    // cast to uint16_t a negative X would fill Y's half with ones.
    g->ipLocation = static_cast<uint16_t>(d.ipLocationX) | static_cast<uint32_t>(static_cast<uint16_t>(d.ipLocationY)) << 16;
    g->ipX = ShiftDown(d.ipShipPointX);
    g->ipY = ShiftDown(d.ipShipPointY);
    g->facing = d.shipFacing;
    g->resumePlanet = d.ipPlanet;
    g->resumeOrbit = d.inOrbit;
    g->travelAngle = d.ipVelocity.travelAngle;
    VelocityWords(d.ipVelocity, g->velocity);
    // Outside a solar system the velocity's vector is kept in the units of
    // resolution factor 0. Its fraction, error and step words are no
    // lengths: they are kept as they are, or a coasting flagship would
    // leave its course after a load.
    if ((g->activity & 0xFF) != ACTIVITY_SOLAR_SYSTEM)
        for (int i = 0; i < kVelocityLengthWords; ++i)
            g->velocity[i] = ShiftDown(g->velocity[i]);
}

void WriteGlobalsChunk(const SavedGlobals& g, SaveWriter* out)
{
    // The order and widths here are those ReadGlobalsChunk reads. They add up to the 75 bytes it
    // demands: 31 for the costs and sound flags, 28 up to the travel angle, 16 for the velocity. A
    // field added here must change that number as well.
    const size_t at = out->beginChunk("GlSt");
    out->u8(g.soundFlags);
    out->u8(g.crewCost);
    out->u8(g.fuelCost);
    out->raw(g.moduleCost, 20);
    out->raw(g.elementWorth, 8);
    out->u16(g.activity);
    out->u8(g.day);
    out->u8(g.month);
    out->u16(g.year);
    out->u16(g.ticksLeft);
    out->u16(g.ticksPerDay);
    out->u16(static_cast<uint16_t>(g.autopilotX));
    out->u16(static_cast<uint16_t>(g.autopilotY));
    out->u32(g.ipLocation);
    out->u16(static_cast<uint16_t>(g.ipX));
    out->u16(static_cast<uint16_t>(g.ipY));
    out->u16(g.facing);
    out->u8(g.resumePlanet);
    out->u8(g.resumeOrbit);
    out->u16(g.travelAngle);
    for (int16_t w : g.velocity)
        out->u16(static_cast<uint16_t>(w));
    out->endChunk(at);
}

bool ReadGlobalsChunk(SaveReader* in, SavedGlobals* g)
{
    // The record has no fields that may be absent, so a longer payload is refused just like a
    // shorter one.
    if (in->size != 75)
        return Refuse("the global record is not 75 bytes");
    g->soundFlags = in->u8();
    g->crewCost = in->u8();
    g->fuelCost = in->u8();
    in->raw(g->moduleCost, 20);
    in->raw(g->elementWorth, 8);
    g->activity = in->u16();
    g->day = in->u8();
    g->month = in->u8();
    g->year = in->u16();
    g->ticksLeft = in->u16();
    g->ticksPerDay = in->u16();
    g->autopilotX = in->s16();
    g->autopilotY = in->s16();
    g->ipLocation = in->u32();
    g->ipX = in->s16();
    g->ipY = in->s16();
    g->facing = in->u16();
    g->resumePlanet = in->u8();
    g->resumeOrbit = in->u8();
    g->travelAngle = in->u16();
    for (int16_t& w : g->velocity)
        w = in->s16();
    // The checks come after the whole record is read, so on a refusal g already holds the refused
    // values and must not be applied.
    if (!IsSavedDate(g->day, g->month, g->year))
        return Refuse("the date is not a date of the game");
    if (!IsSavedActivity(g->activity))
        return Refuse("the activity is none a game is saved in");
    if (g->resumePlanet > 16 || g->resumeOrbit > 18)
        return Refuse("the resume planet or orbit lies outside any system");
    return in->ok;
}

void ApplyGlobals(const SavedGlobals& g)
{
    GameGlobals& d = GlobData;
    d.SoundFlags = g.soundFlags;
    d.crewCost = g.crewCost;
    d.fuelCost = g.fuelCost;
    std::memcpy(d.moduleCost, g.moduleCost, 20);
    std::memcpy(d.elementWorth, g.elementWorth, 8);
    d.clock.day = g.day;
    d.clock.month = g.month;
    d.clock.year = g.year;
    // The tick counts are signed in the clock and unsigned in the file; the casts bring the same
    // bits back, so 0xFFFF becomes -1 again.
    d.clock.tickCount = static_cast<int16_t>(g.ticksLeft);
    d.clock.dayInTicks = static_cast<int16_t>(g.ticksPerDay);
    d.autopilotTargetX = g.autopilotX;
    d.autopilotTargetY = g.autopilotY;
    d.ipLocationX = static_cast<int16_t>(g.ipLocation & 0xFFFF);
    d.ipLocationY = static_cast<int16_t>(g.ipLocation >> 16);
    d.ipShipPointX = ShiftUp(g.ipX);
    d.ipShipPointY = ShiftUp(g.ipY);
    d.shipFacing = g.facing;
    d.ipPlanet = g.resumePlanet;
    d.inOrbit = g.resumeOrbit;
    // The saved record is const, and its vector may still need scaling to the running resolution,
    // so the words are scaled in a copy.
    int16_t words[8];
    std::memcpy(words, g.velocity, sizeof words);
    // Goes by the saved activity, not the running one: it mirrors the test in CaptureGlobals, and
    // a different answer would leave the vector in the wrong units.
    if ((g.activity & 0xFF) != ACTIVITY_SOLAR_SYSTEM)
        for (int i = 0; i < kVelocityLengthWords; ++i)
            words[i] = ShiftUp(words[i]);
    d.ipVelocity.travelAngle = g.travelAngle;
    SetVelocityWords(&d.ipVelocity, words);
    // The activity word waits for the game loop to take it over.
    NextActivity = g.activity;
}

// ---- Game state ("GmSt") ----

void CaptureGameState(SaveImage* image)
{
    image->state.clear();
    // The table ends at an entry with neither name nor bits. An entry with bits but no name is
    // passed over, so the image holds one value for each named field, in table order.
    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f)
        if (f->name)
            image->state.push_back(GameStateValue{f->name, getGameState(f->name)});
    image->stateRevision = GAME_STATE_REVISION;
}

void WriteGameStateChunk(const SaveImage& image, SaveWriter* out)
{
    // PackGameState gets the values without their names, so they must stand in the order
    // CaptureGameState gave them.
    std::vector<uint32_t> values;
    values.reserve(image.state.size());
    for (const GameStateValue& v : image.state)
        values.push_back(v.value);
    std::vector<uint8_t> bytes;
    PackGameState(GameStateFields, values, &bytes);
    const size_t at = out->beginChunk("GmSt");
    out->raw(bytes.data(), bytes.size());
    out->endChunk(at);
}

bool ReadGameStateChunk(SaveReader* in, SaveImage* image)
{
    const uint32_t size = static_cast<uint32_t>(in->size);
    int revision;
    uint32_t needed;
    // A predecessor's state is taken as revision 0. For the other files the revision is found from
    // the size of the block, and a negative answer means that no revision fits.
    if (image->predecessor) {
        revision = 0;
        // Rounds the bits up to whole bytes: 2041 bits need (2041 + 7) / 8 = 256 bytes.
        needed = (CountGameStateBits(GameStateFields, 0) + 7) / 8;
    } else {
        revision = FindGameStateRevision(GameStateFields, size);
        if (revision < 0) {
            LogMessage(log_Error, "Warning: Savegame is corrupt: saved game state is too small.");
            return false;
        }
        needed = (CountGameStateBits(GameStateFields, revision) + 7) / 8;
    }
    // The block may be longer than needed, but not shorter. UnpackGameState is given the needed
    // length, not the chunk's, so surplus bytes at the end are left alone.
    if (size < needed) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: saved game state is too small.");
        return false;
    }
    LogMessage(log_Debug, "Detected save game state rev %d: %s", revision, GameStateRevisionName(revision));
    if (!UnpackGameState(GameStateFields, in->data, needed, revision, &image->state))
        return false;
    image->stateRevision = revision;
    return true;
}

// ---- Race fleets ("RacQ") ----

namespace {

void CaptureRaces(SaveImage* image)
{
    // A fleet is known in the file by its position in the race queue. ApplyQueues looks it up by
    // that number, so the queue must have the same order at save and at load.
    uint16_t index = 0;
    for (QueueLink* l = GlobData.raceQueue.head; l; l = l->succ, ++index) {
        const RaceFleet* f = LinkAs<RaceFleet>(l);
        image->races.push_back(SavedRace{index, f->allianceState, f->daysLeft, f->growthRate, f->crew, f->maxCrew,
                                         f->growth, f->maxEnergy, f->locationX, f->locationY, f->strength, f->known,
                                         f->knownLocationX, f->knownLocationY, f->growthError, f->arrivalEvent,
                                         f->destinationX, f->destinationY});
    }
}

}  // namespace

void WriteRaceChunk(const std::vector<SavedRace>& races, SaveWriter* out)
{
    // An empty list writes no chunk at all, not one of size zero; the other list writers do the
    // same.
    if (races.empty())
        return;
    const size_t at = out->beginChunk("RacQ");
    for (const SavedRace& r : races) {
        out->u16(r.index);
        out->u16(r.allianceState);
        out->u8(r.daysLeft);
        out->u8(r.growthRate);
        out->u16(r.crew);
        out->u16(r.maxCrew);
        out->u8(static_cast<uint8_t>(r.growth));
        out->u8(r.maxEnergy);
        out->u16(static_cast<uint16_t>(r.locationX));
        out->u16(static_cast<uint16_t>(r.locationY));
        out->u16(r.strength);
        out->u16(r.known);
        out->u16(static_cast<uint16_t>(r.knownX));
        out->u16(static_cast<uint16_t>(r.knownY));
        out->u8(r.growthError);
        out->u8(r.arrivalEvent);
        out->u16(static_cast<uint16_t>(r.destinationX));
        out->u16(static_cast<uint16_t>(r.destinationY));
    }
    out->endChunk(at);
}

bool ReadRaceChunk(SaveReader* in, SaveImage* image)
{
    unsigned count;
    // The fields of one fleet, read below in the writer's order, take 30 bytes. Fleets are added
    // to those already in the image, so the ones read before a refusal remain there.
    if (!EntryCount(in, 30, SAVE_LAST_RACE + 1, "race fleets", &count))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        SavedRace r;
        r.index = in->u16();
        r.allianceState = in->u16();
        r.daysLeft = in->u8();
        r.growthRate = in->u8();
        r.crew = in->u16();
        r.maxCrew = in->u16();
        r.growth = static_cast<int8_t>(in->u8());
        r.maxEnergy = in->u8();
        r.locationX = in->s16();
        r.locationY = in->s16();
        r.strength = in->u16();
        r.known = in->u16();
        r.knownX = in->s16();
        r.knownY = in->s16();
        r.growthError = in->u8();
        r.arrivalEvent = in->u8();
        r.destinationX = in->s16();
        r.destinationY = in->s16();
        if (r.index > SAVE_LAST_RACE)
            return Refuse("a race fleet's index lies outside the race queue");
        // Too high an alliance state is lowered to 2 and the fleet is kept, while a bad index or
        // arrival event refuses the file.
        if (r.allianceState > 2)
            r.allianceState = 2;
        // The mark for no event is tested first, so it passes whatever its place among the event
        // numbers.
        if (r.arrivalEvent != NO_ARRIVAL_EVENT && r.arrivalEvent > SAVE_LAST_EVENT_ID)
            return Refuse("a race fleet's arrival event is unknown");
        image->races.push_back(r);
    }
    return in->ok;
}

// ---- Ships ("NpcQ", "ShpQ", "StwQ") ----

namespace {

// The race index is stored twice, as the ship's race and as its race index, and ReadShipQueueChunk
// insists that the two agree. Ships are added to the list as it stands, so the caller clears it
// first.
void CaptureShips(const LinkQueue& queue, std::vector<SavedShip>* out)
{
    for (QueueLink* l = queue.head; l; l = l->succ) {
        const ShipFragment* s = LinkAs<ShipFragment>(l);
        out->push_back(SavedShip{s->raceIndex, s->captainIndex, s->raceIndex, s->slot, s->crew, s->maxCrew,
                                 s->energy, s->maxEnergy});
    }
}

void ApplyShips(LinkQueue* queue, const std::vector<SavedShip>& ships)
{
    // The queue is emptied first, so an empty list leaves an empty queue and none of the running
    // game's ships survive a load.
    ReinitQueue(queue);
    for (const SavedShip& s : ships) {
        ShipFragment* f = AddShipToQueue(s.race, queue, 0);
        if (!f) {
            LogMessage(log_Warning, "A saved ship of race %u could not be made.", s.race);
            // One ship that cannot be made is left out and the rest of the fleet is still
            // restored.
            continue;
        }
        // The new ship's own values are replaced by the saved ones, so crew and energy come back
        // as they were and not as a fresh ship has them.
        f->captainIndex = s.captainIndex;
        f->raceIndex = s.raceIndex;
        f->slot = s.slot;
        f->crew = s.crew;
        f->maxCrew = s.maxCrew;
        f->energy = s.energy;
        f->maxEnergy = s.maxEnergy;
    }
}

}  // namespace

void WriteShipQueueChunk(SaveWriter* out, const std::vector<SavedShip>& ships, const char tag[4])
{
    if (ships.empty())
        return;
    // One layout serves several queues and the tag tells them apart. A ship takes 11 bytes, the
    // entry size ReadShipQueueChunk counts by.
    const size_t at = out->beginChunk(tag);
    for (const SavedShip& s : ships) {
        out->u16(s.race);
        out->u8(s.captainIndex);
        out->u8(s.raceIndex);
        out->u8(s.slot);
        out->u16(s.crew);
        out->u16(s.maxCrew);
        out->u8(s.energy);
        out->u8(s.maxEnergy);
    }
    out->endChunk(at);
}

bool ReadShipQueueChunk(SaveReader* in, std::vector<SavedShip>* ships, unsigned pool, const char* what)
{
    unsigned count;
    // The caller gives the limit and the words for the log, since the queues sharing this layout
    // differ in both.
    if (!EntryCount(in, 11, pool, what, &count))
        return false;
    ships->clear();
    for (unsigned i = 0; i < count; ++i) {
        SavedShip s;
        s.race = in->u16();
        s.captainIndex = in->u8();
        s.raceIndex = in->u8();
        s.slot = in->u8();
        s.crew = in->u16();
        s.maxCrew = in->u16();
        s.energy = in->u8();
        s.maxEnergy = in->u8();
        // The race picks the link to build in ApplyShips, so it is checked here, before anything
        // of the running game is touched.
        if (s.race > SAVE_LAST_RACE || s.raceIndex > SAVE_LAST_RACE)
            return Refuse("a ship's race lies outside the race queue");
        if (s.slot >= SAVE_MAX_STORED_SHIPS)
            return Refuse("a ship's bay lies outside the fleet");
        // The ship is made of its race and then takes its race index; a game
        // saves the one as the other, so a ship saved with two would change
        // its species at the next save.
        if (s.race != s.raceIndex)
            return Refuse("a ship's race and race index disagree");
        ships->push_back(s);
    }
    return in->ok;
}

// ---- Interplanetary groups ("IGpQ") ----
// The groups of the system the flagship flies in. The file keeps them as
// they stand; the system restores its groups from its own records.

void WriteIpGroupChunk(const std::vector<SavedIpGroup>& groups, SaveWriter* out)
{
    if (groups.empty())
        return;
    // The entries are already in file form, 13 bytes with the low byte first, as CaptureQueues
    // lays them out; they need no conversion here.
    const size_t at = out->beginChunk("IGpQ");
    for (const SavedIpGroup& g : groups)
        out->raw(g.bytes, sizeof g.bytes);
    out->endChunk(at);
}

bool ReadIpGroupChunk(SaveReader* in, SaveImage* image)
{
    unsigned count;
    if (!EntryCount(in, 13, SAVE_MAX_IP_GROUPS, "interplanetary groups", &count))
        return false;
    image->ipGroups.resize(count);
    for (SavedIpGroup& g : image->ipGroups) {
        in->raw(g.bytes, sizeof g.bytes);
        // The byte numbers are those of CaptureQueues: 2 is the race, 3 sysLoc, 6 dest, 7 orbitPos
        // and 8 the group number. A change to that layout must be made here and in ApplyQueues
        // too.
        if (g.bytes[2] > SAVE_LAST_RACE)
            return Refuse("an interplanetary group's race lies outside the race queue");
        if (g.bytes[3] > 15 || g.bytes[6] > 15 || g.bytes[7] > 15 || g.bytes[8] > 64)
            return Refuse("an interplanetary group's place or number is out of range");
    }
    // Sets the same mark CaptureQueues sets for a flagship flying in a system, so a read image and
    // a captured one say the same.
    image->npcShipsAreIpGroups = true;
    return in->ok;
}

// ---- Clock events ("Evts") ----

void WriteEventChunk(const std::vector<SavedEvent>& events, SaveWriter* out)
{
    if (events.empty())
        return;
    // An event takes 5 bytes: day, month, a two-byte year and the event number.
    const size_t at = out->beginChunk("Evts");
    for (const SavedEvent& e : events) {
        out->u8(e.day);
        out->u8(e.month);
        out->u16(e.year);
        out->u8(e.id);
    }
    out->endChunk(at);
}

bool ReadEventChunk(SaveReader* in, SaveImage* image)
{
    unsigned count;
    if (!EntryCount(in, 5, SAVE_MAX_EVENTS, "clock events", &count))
        return false;
    image->events.clear();
    for (unsigned i = 0; i < count; ++i) {
        SavedEvent e;
        e.day = in->u8();
        e.month = in->u8();
        e.year = in->u16();
        e.id = in->u8();
        if (e.id > SAVE_LAST_EVENT_ID)
            return Refuse("a clock event is unknown");
        if (!IsSavedDate(e.day, e.month, e.year))
            return Refuse("a clock event is dated on no day of the game");
        // A cleansed event is left out without refusing the file, so the list can be shorter than
        // the count. It has passed the checks above by then, so a bad event is refused whatever
        // the option says.
        if (!IsCleansedEvent(e))
            image->events.push_back(e);
    }
    // ApplyQueues appends the events in the order of this list, so sorting here puts the clock's
    // queue in date order even when the file is not.
    SortEventsByDate(&image->events);
    return in->ok;
}

void SortEventsByDate(std::vector<SavedEvent>* events)
{
    // Year, month and day are packed so that comparing numbers compares dates: day 17 of month 3
    // in 2158 is 0x086E0311. The stable sort keeps events of the same day in their file order.
    auto key = [](const SavedEvent& e) { return uint32_t(e.year) << 16 | uint32_t(e.month) << 8 | e.day; };
    std::stable_sort(events->begin(), events->end(),
                     [&key](const SavedEvent& a, const SavedEvent& b) { return key(a) < key(b); });
}

bool EncounterPlaceInBounds(int64_t logX, int64_t logY)
{
    // Allows one map's width beyond each edge, from -160000 to 320000, since an encounter may
    // stand off the map where the flagship may not.
    return logX >= -SAVE_MAP_LIMIT && logX <= 2 * SAVE_MAP_LIMIT && logY >= -SAVE_MAP_LIMIT &&
           logY <= 2 * SAVE_MAP_LIMIT;
}

bool IsSavedActivity(uint16_t activity)
{
    // The low byte is the activity and the bits above it are flags. Load, restart, abort and the
    // top bit are refused with any activity; the two start flags are refused below with the game's
    // end alone.
    if ((activity & (CHECK_LOAD | CHECK_RESTART | CHECK_ABORT | 0x8000)) != 0 || (activity & 0xFF) > ACTIVITY_GAME_END)
        return false;
    // No game is saved at its end with a talk or a system to enter: the
    // end with a talk would hold the encounter's talk, then end the game
    // and play the ending and the credits.
    return (activity & 0xFF) != ACTIVITY_GAME_END || (activity & (START_ENCOUNTER | START_INTERPLANETARY)) == 0;
}

bool IsCleansedEvent(const SavedEvent& e)
{
    // Holds only while the option is on, and for that event in that one year; the same event dated
    // in another year is kept.
    return g_optDeCleansing && e.id == TEMU_RAK_VICTORIOUS_EVENT && e.year == 2158;
}

// ---- Encounters ("Enct") ----

void WriteEncounterChunk(const std::vector<SavedEncounter>& encounters, SaveWriter* out)
{
    if (encounters.empty())
        return;
    // The ship entries are written whether in use or not, so the record has a fixed size: 15
    // bytes, 7 ships of 6 bytes and 8 bytes of place make the 65 the reader counts by.
    const size_t at = out->beginChunk("Enct");
    for (const SavedEncounter& e : encounters) {
        out->u16(static_cast<uint16_t>(e.appearCounter));
        out->u16(static_cast<uint16_t>(e.originX));
        out->u16(static_cast<uint16_t>(e.originY));
        out->u16(e.radius);
        out->u16(static_cast<uint16_t>(e.x));
        out->u16(static_cast<uint16_t>(e.y));
        out->u8(e.race);
        out->u8(e.shipCount);
        out->u8(e.flags);
        for (const SavedEncounterShip& s : e.ships) {
            out->u8(s.race);
            out->u16(s.crew);
            out->u16(s.maxCrew);
            out->u8(s.maxEnergy);
        }
        out->u32(static_cast<uint32_t>(e.logX));
        out->u32(static_cast<uint32_t>(e.logY));
    }
    out->endChunk(at);
}

bool ReadEncounterChunk(SaveReader* in, SaveImage* image)
{
    unsigned count;
    if (!EntryCount(in, 65, SAVE_MAX_ENCOUNTERS, "encounters", &count))
        return false;
    image->encounters.clear();
    for (unsigned i = 0; i < count; ++i) {
        SavedEncounter e;
        e.appearCounter = in->s16();
        e.originX = in->s16();
        e.originY = in->s16();
        e.radius = in->u16();
        e.x = in->s16();
        e.y = in->s16();
        e.race = in->u8();
        e.shipCount = in->u8();
        e.flags = in->u8();
        for (SavedEncounterShip& s : e.ships) {
            s.race = in->u8();
            s.crew = in->u16();
            s.maxCrew = in->u16();
            s.maxEnergy = in->u8();
        }
        e.logX = in->s32();
        e.logY = in->s32();
        // Tested on the numbers as they stand in the file, before ApplyQueues scales or converts
        // them; the bound keeps that later arithmetic small.
        if (!EncounterPlaceInBounds(e.logX, e.logY))
            return Refuse("an encounter lies far off the map");
        // The ship count must be checked before the loop below, which uses it to index the fixed
        // array of ships.
        if (e.race > SAVE_LAST_RACE || e.shipCount > MAX_ENCOUNTER_SHIPS)
            return Refuse("an encounter's race or ship count is out of range");
        for (int s = 0; s < e.shipCount; ++s)
            if (e.ships[s].race > SAVE_LAST_RACE)
                return Refuse("an encounter ship's race lies outside the race queue");
        image->encounters.push_back(e);
    }
    return in->ok;
}

// ---- The scan records of the stars ("Scan") ----

void CaptureStarInfo(SaveImage* image)
{
    // Stays false unless the whole file is read, so a missing, odd-sized or cut-short state file
    // yields a save with no scan chunk.
    image->hasStarInfo = false;
    image->starInfo.clear();
    StateFile* f = StateFile_open(STARINFO_FILE, "rb");
    if (!f)
        return;
    const uint32_t n = StateFile_length(f);
    if (n % 4 != 0) {
        LogMessage(log_Warning, "Unexpected Star Info length! Expected an integral number of DWORDS.\n");
    } else if (n < StarInfoIndexBytes()) {
        // A load refuses scan records without their whole index: the save
        // leaves them out, and its load starts an empty index.
        LogMessage(log_Warning, "Unexpected Star Info length! The index of the stars is cut short (%u of %u bytes).",
                   n, StarInfoIndexBytes());
    } else {
        image->starInfo.resize(n);
        uint32_t done = 0;
        while (done < n) {
            // StateFile_read is given a 16-bit count, so a long file is read in pieces of at most
            // 0x8000 bytes: 70000 bytes go as 32768, 32768 and 4464.
            const uint16_t piece = static_cast<uint16_t>(n - done > 0x8000 ? 0x8000 : n - done);
            if (StateFile_read(image->starInfo.data() + done, 1, piece, f) != piece)
                break;
            done += piece;
        }
        // After a failed read the buffer is cut to what arrived and the records are marked as
        // missing, so a partial file is not written to the save.
        image->starInfo.resize(done);
        image->hasStarInfo = done == n;
    }
    StateFile_close(f);
}

void WriteStarInfoChunk(const SaveImage& image, SaveWriter* out)
{
    if (!image.hasStarInfo)
        return;
    // The words as they lie in the state file, each written little-endian.
    const size_t at = out->beginChunk("Scan");
    for (size_t i = 0; i + 4 <= image.starInfo.size(); i += 4) {
        uint32_t w;
        std::memcpy(&w, image.starInfo.data() + i, 4);
        out->u32(w);
    }
    out->endChunk(at);
}

bool ReadStarInfoChunk(SaveReader* in, SaveImage* image)
{
    // The size is limited before the buffer is made, so a damaged size cannot ask for more memory
    // than a state file may fill.
    if (in->size % 4 != 0 || in->size > MAX_STATE_FILE_SIZE)
        return Refuse("the scan records are not whole words or too long");
    image->starInfo.resize(in->size);
    for (size_t i = 0; i < in->size; i += 4) {
        // Turns the file's little-endian word into a number and stores it in the machine's own
        // byte order, the reverse of WriteStarInfoChunk.
        const uint32_t w = in->u32();
        std::memcpy(image->starInfo.data() + i, &w, 4);
    }
    image->hasStarInfo = true;
    return in->ok;
}

// Writes in the same pieces as CaptureStarInfo reads. A file that cannot be opened or a short
// write ends the work without a word to the caller, who cannot tell it from success.
void WriteStateFile(unsigned index, const std::vector<uint8_t>& bytes)
{
    StateFile* f = StateFile_open(index, "wb");
    if (!f)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t left = bytes.size() - done;
        const uint16_t piece = static_cast<uint16_t>(left > 0x8000 ? 0x8000 : left);
        if (StateFile_write(bytes.data() + done, 1, piece, f) != piece)
            break;
        done += piece;
    }
    StateFile_close(f);
}

bool StarInfoFitsTheMap(const SaveImage& image)
{
    // An image without scan records passes, because ApplyStarInfo then starts an empty index. One
    // that has them needs the whole index, as MendStarInfoIndex leaves shorter data alone.
    if (!image.hasStarInfo || image.starInfo.size() >= StarInfoIndexBytes())
        return true;
    LogMessage(log_Error, "Warning: Savegame is corrupt: its scan records are shorter than the index of the stars "
               "(%zu of %u bytes).", image.starInfo.size(), StarInfoIndexBytes());
    return false;
}

namespace {

uint32_t IndexEntry(const std::vector<uint8_t>& b, uint32_t star)
{
    const uint8_t* p = b.data() + 4 * star;
    // Puts the entry together low byte first on any machine: 10 27 00 00 in hex is 10000. The top
    // byte is widened before its shift, or a value of 0x80 and up would run into the sign bit. The
    // star must lie within the index, as nothing is checked here.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

unsigned MendStarInfoIndex(std::vector<uint8_t>* bytes)
{
    const uint32_t indexEnd = StarInfoIndexBytes();
    uint32_t length = static_cast<uint32_t>(bytes->size());
    // Without a whole index no entry can be judged: the data stays as it is and 0 is returned.
    if (length < indexEnd)
        return 0;
    // Records are appended whole, each system's after the last one's end:
    // bytes past the last whole record are no record of any world, and left
    // in place they would put every record appended later off the grid the
    // index is read by. They are dropped.
    const uint32_t tail = (length - indexEnd) % WORLD_SCAN_RECORD_SIZE;
    if (tail != 0) {
        LogMessage(log_Warning, "The saved game's scan records end in %u bytes of no whole record (%u bytes past the "
                   "index); those bytes are dropped.", tail, length - indexEnd);
        length -= tail;
        bytes->resize(length);
    }
    const uint32_t stars = indexEnd / 4;
    // A system's records are appended whole records after the index: its
    // first record starts a whole number of records past the index and lies
    // whole before the end. An entry that does not is damaged; so are
    // entries that two stars share, since no record can be told to belong
    // to one of them. A damaged entry becomes 0, no records yet: the star
    // counts as unscanned and its next scan gets records of its own.
    std::vector<std::pair<uint32_t, uint32_t>> used;  // entry, star
    std::vector<uint32_t> damaged;
    for (uint32_t star = 0; star < stars; ++star) {
        const uint32_t e = IndexEntry(*bytes, star);
        if (e == 0)
            continue;
        // The order of the tests matters, as the numbers are unsigned: e - indexEnd would wrap for
        // an entry inside the index, and length - e for one past the end. With a 400-byte index,
        // 12-byte records and 424 bytes, 412 passes, 406 is off the grid and 424 has no record
        // left.
        if (e < indexEnd || (e - indexEnd) % WORLD_SCAN_RECORD_SIZE != 0 || e > length ||
            length - e < WORLD_SCAN_RECORD_SIZE)
            damaged.push_back(star);
        else
            used.emplace_back(e, star);
    }
    // Sorting by entry brings equal ones side by side, so a look at both neighbours finds every
    // sharer: three stars at 412 are all marked, the first and last included.
    std::sort(used.begin(), used.end());
    for (size_t i = 0; i < used.size(); ++i) {
        const bool sharedWithPrevious = i > 0 && used[i - 1].first == used[i].first;
        const bool sharedWithNext = i + 1 < used.size() && used[i + 1].first == used[i].first;
        if (sharedWithPrevious || sharedWithNext)
            damaged.push_back(used[i].second);
    }
    // Sorted by star so that the log names the lowest numbers first. A star is in the list once at
    // most, since it was put either here or in `used`, so the size is the count of stars mended.
    std::sort(damaged.begin(), damaged.end());
    constexpr size_t kToldStars = 8;
    for (size_t i = 0; i < damaged.size(); ++i) {
        const uint32_t star = damaged[i];
        if (i < kToldStars)
            LogMessage(log_Warning, "The saved game's scan records of star %u lie at %u, in no whole record of the %u "
                       "bytes past the index or shared with another star; that star now counts as unscanned.",
                       star, IndexEntry(*bytes, star), length - indexEnd);
        // Cleared after the log line, which still reads the old entry. The records it pointed to
        // stay in the data, with no star leading to them.
        std::memset(bytes->data() + 4 * star, 0, 4);
    }
    // Keeps a badly damaged file from flooding the log: with 20 damaged stars, 8 get a line of
    // their own and this one gives the total.
    if (damaged.size() > kToldStars)
        LogMessage(log_Warning, "The saved game's scan records of %zu stars in all were damaged; those stars now count "
                   "as unscanned.", damaged.size());
    return static_cast<unsigned>(damaged.size());
}

void ApplyStarInfo(const SaveImage& image)
{
    if (image.hasStarInfo) {
        // Mended in a copy, since the image is const; what goes to the state file may therefore
        // differ from what the save holds.
        std::vector<uint8_t> bytes = image.starInfo;
        MendStarInfoIndex(&bytes);
        WriteStateFile(STARINFO_FILE, bytes);
        return;
    }
    // A save made while the scan records were damaged holds none: the game
    // goes on with an empty index and keeps what is scanned from now on.
    LogMessage(log_Warning, "The saved game holds no scan records; no world counts as scanned.");
    InitStarInfo();
}

// ---- The current star ("Star") ----

void CaptureStar(SaveImage* image)
{
    // Set even without a current star; the save then carries a blank star in place of leaving the
    // chunk out.
    image->hasStar = true;
    image->star = SavedStar{};
    if (const StarRecord* s = g_currentStar)
        image->star = SavedStar{s->x, s->y, s->type, s->plotId, s->namePrefix, s->clusterName};
}

void WriteStarChunk(const SavedStar& star, SaveWriter* out)
{
    // The eight bytes are two words of position and four single bytes, in the order ReadStarChunk
    // takes them.
    const size_t at = out->beginChunk("Star");
    out->u16(static_cast<uint16_t>(star.x));
    out->u16(static_cast<uint16_t>(star.y));
    out->u8(star.type);
    out->u8(star.plotId);
    out->u8(star.namePrefix);
    out->u8(star.clusterName);
    out->endChunk(at);
}

bool ReadStarChunk(SaveReader* in, SaveImage* image)
{
    // A longer chunk is accepted and its first 8 bytes are used, unlike the global record, whose
    // size must match exactly.
    if (in->size < 8)
        return Refuse("the star chunk is cut short");
    image->star.x = in->s16();
    image->star.y = in->s16();
    image->star.type = in->u8();
    image->star.plotId = in->u8();
    image->star.namePrefix = in->u8();
    image->star.clusterName = in->u8();
    // The star's fields are already stored when this refuses, but hasStar is not yet set by this
    // chunk.
    if (image->star.x < 0 || image->star.x > 9999 || image->star.y < 0 || image->star.y > 9999)
        return Refuse("the current star lies off the map");
    image->hasStar = true;
    return in->ok;
}

// ---- Queues together ----

void CaptureQueues(SaveImage* image)
{
    // Each list is cleared before it is filled, because the capture helpers add to what is there
    // and an image may be captured into twice.
    image->races.clear();
    CaptureRaces(image);
    image->npcShips.clear();
    image->ipGroups.clear();
    // The word is loaded once, so the tests below judge the same moment. A waiting encounter saves
    // its ships, free flight in a system saves the groups, and any other state saves neither list.
    const uint16_t word = GameActivity.load();
    image->npcShipsAreIpGroups = false;
    if ((word & START_ENCOUNTER) && !(word & START_INTERPLANETARY))
        CaptureShips(GlobData.npcShipQueue, &image->npcShips);
    if (!(word & (START_ENCOUNTER | START_INTERPLANETARY)) && (word & 0xFF) == ACTIVITY_SOLAR_SYSTEM) {
        // The groups flying in the system, as they stand.
        image->npcShipsAreIpGroups = true;
        // Stops at the number ReadIpGroupChunk accepts; one group more in the file would make its
        // own load refuse it.
        for (QueueLink* l = GlobData.ipGroupQueue.head; l && image->ipGroups.size() < SAVE_MAX_IP_GROUPS;
             l = l->succ) {
            const IpGroup* g = LinkAs<IpGroup>(l);
            SavedIpGroup s{};
            uint8_t* p = s.bytes;
            // Two-byte values are split low byte first: a counter of 300 gives 0x2C and 0x01. The
            // places below go through uint16_t so that the shift works on the plain bits of a
            // negative number.
            p[0] = static_cast<uint8_t>(g->counter);
            p[1] = static_cast<uint8_t>(g->counter >> 8);
            p[2] = g->race;
            p[3] = g->sysLoc;
            p[4] = g->task;
            p[5] = g->inSystem;
            p[6] = g->dest;
            p[7] = g->orbitPos;
            p[8] = g->groupNumber;
            p[9] = static_cast<uint8_t>(g->locX);
            p[10] = static_cast<uint8_t>(static_cast<uint16_t>(g->locX) >> 8);
            p[11] = static_cast<uint8_t>(g->locY);
            p[12] = static_cast<uint8_t>(static_cast<uint16_t>(g->locY) >> 8);
            image->ipGroups.push_back(s);
        }
    }
    image->escorts.clear();
    CaptureShips(GlobData.escortQueue, &image->escorts);
    image->storedShips.clear();
    CaptureShips(GlobData.shipStoreQueue, &image->storedShips);
    image->events.clear();
    for (QueueLink* l = GlobData.clock.events.head; l; l = l->succ) {
        const ClockEvent* e = LinkAs<ClockEvent>(l);
        image->events.push_back(SavedEvent{e->day, e->month, e->year, e->eventId});
    }
    image->encounters.clear();
    for (QueueLink* l = GlobData.encounterQueue.head; l; l = l->succ) {
        const Encounter* e = EncounterOf(l);
        SavedEncounter s{};
        s.appearCounter = e->appearCounter;
        s.originX = e->sphereX;
        s.originY = e->sphereY;
        s.radius = e->sphereRadius;
        s.x = e->x;
        s.y = e->y;
        s.race = e->raceIndex;
        s.shipCount = e->shipCount;
        s.flags = e->encounterFlags;
        for (int i = 0; i < MAX_ENCOUNTER_SHIPS; ++i)
            s.ships[i] = SavedEncounterShip{e->ships[i].raceIndex, e->ships[i].crew, e->ships[i].maxCrew,
                                            e->ships[i].maxEnergy};
        // Taken down to factor 0 like the flagship's place, so the game can be loaded at another
        // resolution; ApplyQueues shifts it up again.
        s.logX = e->logX >> ResolutionFactor;
        s.logY = e->logY >> ResolutionFactor;
        image->encounters.push_back(s);
    }
}

void ApplyQueues(const SaveImage& image)
{
    for (const SavedRace& r : image.races) {
        // The running game's fleets are overwritten in place, not made anew. An index with no
        // fleet is passed over, and a fleet the image does not name keeps its present values.
        QueueLink* l = GetLinkByIndex(&GlobData.raceQueue, r.index);
        if (!l)
            continue;
        RaceFleet* f = LinkAs<RaceFleet>(l);
        f->allianceState = r.allianceState;
        f->daysLeft = r.daysLeft;
        f->growthRate = r.growthRate;
        f->crew = r.crew;
        f->maxCrew = r.maxCrew;
        f->growth = r.growth;
        f->maxEnergy = r.maxEnergy;
        f->locationX = r.locationX;
        f->locationY = r.locationY;
        f->strength = r.strength;
        f->known = r.known;
        f->knownLocationX = r.knownX;
        f->knownLocationY = r.knownY;
        f->growthError = r.growthError;
        f->arrivalEvent = r.arrivalEvent;
        f->destinationX = r.destinationX;
        f->destinationY = r.destinationY;
    }
    // These run for empty lists as well, which is what clears a queue that had no chunk in the
    // save.
    ApplyShips(&GlobData.npcShipQueue, image.npcShips);
    ApplyShips(&GlobData.escortQueue, image.escorts);
    ApplyShips(&GlobData.shipStoreQueue, image.storedShips);
    ReinitQueue(&GlobData.ipGroupQueue);
    for (const SavedIpGroup& s : image.ipGroups) {
        const uint8_t* p = s.bytes;
        // The group is made from its race first and then gets its saved fields. When no more can
        // be made the loop ends and the remaining groups are left out.
        IpGroup* g = AddIpGroup(&GlobData.ipGroupQueue, p[2]);
        if (!g)
            break;
        // Joins the bytes CaptureQueues split: 0x2C and 0x01 make 300 again.
        g->counter = static_cast<uint16_t>(p[0] | (p[1] << 8));
        g->sysLoc = p[3];
        g->task = p[4];
        g->inSystem = p[5];
        g->dest = p[6];
        g->orbitPos = p[7];
        g->groupNumber = p[8];
        g->locX = static_cast<int16_t>(p[9] | (p[10] << 8));
        g->locY = static_cast<int16_t>(p[11] | (p[12] << 8));
    }

    LinkQueue* events = &GlobData.clock.events;
    ReinitQueue(events);
    for (const SavedEvent& e : image.events) {
        // The list is already in date order for a file that was read, and appending keeps it so.
        QueueLink* l = AllocLink(events);
        if (!l)
            break;
        ClockEvent* ev = LinkAs<ClockEvent>(l);
        ev->day = e.day;
        ev->month = e.month;
        ev->year = e.year;
        ev->eventId = e.id;
        AppendLink(events, l);
    }

    LinkQueue* encounters = &GlobData.encounterQueue;
    ReinitQueue(encounters);
    for (const SavedEncounter& s : image.encounters) {
        QueueLink* l = AllocLink(encounters);
        if (!l)
            break;
        Encounter* e = EncounterOf(l);
        // Clears what the entry held before, but starts after the QueueLink at its head, whose
        // fields belong to the queue.
        std::memset(reinterpret_cast<uint8_t*>(e) + sizeof(QueueLink), 0, sizeof(Encounter) - sizeof(QueueLink));
        e->element = nullptr;
        e->appearCounter = s.appearCounter;
        e->sphereX = s.originX;
        e->sphereY = s.originY;
        e->sphereRadius = s.radius;
        e->x = s.x;
        e->y = s.y;
        e->raceIndex = s.race;
        e->shipCount = s.shipCount;
        e->encounterFlags = s.flags;
        for (int i = 0; i < MAX_ENCOUNTER_SHIPS; ++i)
            e->ships[i] = EncounterShip{s.ships[i].race, s.ships[i].crew, s.ships[i].maxCrew, s.ships[i].maxEnergy};
        // Encounters of the predecessor, and of the second legacy layout, are in the old units and
        // need the conversion; a plain shift would put them elsewhere on the map.
        if (image.predecessor || image.legacySecondLayout) {
            e->logX = PredecessorToLogX(s.logX);
            e->logY = PredecessorToLogY(s.logY);
        } else {
            // Encounters may lie at negative places, so the shift is made on the unsigned bits:
            // -16000 at factor 1 becomes -32000.
            e->logX = static_cast<int32_t>(static_cast<uint32_t>(s.logX) << ResolutionFactor);
            e->logY = static_cast<int32_t>(static_cast<uint32_t>(s.logY) << ResolutionFactor);
        }
        // Linked in last, so the queue does not hold a half-filled encounter.
        AppendLink(encounters, l);
    }
}
