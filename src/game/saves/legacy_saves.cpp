// The fixed-layout saves of the predecessor ("kelvast2.%02u"): an
// uncompressed summary, then the rest of the game as one LZH stream. Read
// only; the whole stream is unpacked (within the size a save can have) and
// checked like a chunked file before anything of the running game changes;
// its group files are taken in as the records a chunked file holds.
#include <cstdio>
#include <cstring>

#include "core/options/option_globals.h"
#include "core/resources/lzh.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/saves/save_services.h"
#include "game/saves/save_slots.h"
#include "game/saves/save_summary.h"
#include "game/state/game_activity.h"
#include "game/state/game_events.h"
#include "game/state/game_globals.h"
#include "game/state/state_files.h"

namespace {

const char kNameMarker[16] = {'c', 'o', 'b', 'a', 'l', 't', 'f', 'i', 'n', 'd', 'e', 'r', 'X', ' ', '!', '\0'};

bool Corrupt(const char* what)
{
    LogMessage(log_Error, "Warning: Savegame is corrupt: %s", what);
    return false;
}

bool ReadLegacySummary(SaveReader* in, SaveSummary* s, bool secondLayout)
{
    std::memset(s, 0, sizeof *s);
    char marker[16];
    in->raw(marker, 16);
    const bool named = in->ok && std::memcmp(marker, kNameMarker, 16) == 0;
    if (named) {
        std::memcpy(s->legacyMarker, marker, 16);
        in->raw(s->legacyName, 32);
        s->legacyName[31] = '\0';
    } else {
        in->pos = 0;
        in->ok = true;
    }
    DurUruru& d = s->sis;
    ReadFlagshipRecord(in, &d, 16);
    d.shipName[15] = d.captainName[15] = d.planetName[15] = '\0';
    in->skip(2);
    s->activity = in->u8();
    s->flags = in->u8();
    s->day = in->u8();
    s->month = in->u8();
    s->year = in->u16();
    s->sorvaneCredit[0] = in->u8();
    s->sorvaneCredit[1] = in->u8();
    s->escortCount = in->u8();
    s->deviceCount = in->u8();
    in->raw(s->escortSpecies, 12);
    in->raw(s->devices, 16);
    s->resolutionFactor = in->u8();
    in->skip(secondLayout ? 1 : 2);
    if (!in->ok) {
        LogMessage(log_Error, "Warning: Savegame is corrupt");
        return false;
    }
    if (s->escortCount > 12)
        s->escortCount = 12;
    if (s->deviceCount > 16)
        s->deviceCount = 16;
    d.gameSeed = 0;
    if (named) {
        d.logX = static_cast<int32_t>(static_cast<uint32_t>(d.logX) << ResolutionFactor);
        d.logY = static_cast<int32_t>(static_cast<uint32_t>(d.logY) << ResolutionFactor);
    } else {
        d.logX = PredecessorToLogX(d.logX);
        d.logY = PredecessorToLogY(d.logY);
    }
    if (!SavedLocationOnMap(d.logX, d.logY)) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: the flagship lies off the map");
        return false;
    }
    if (d.crewEnlisted == CREW_GAME_LOST) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: the game was lost");
        return false;
    }
    return true;
}

// The decoder reads zeros past the end of its input; counting those reads
// tells a stream that was cut from one whose last bytes were prefetched.
struct CountingSource {
    const uint8_t* data;
    size_t size;
    size_t pos;
    size_t overrun;
};
int CountingGetByte(void* source)
{
    auto* s = static_cast<CountingSource*>(source);
    if (s->pos < s->size)
        return s->data[s->pos++];
    ++s->overrun;
    return -1;
}
// The decoder fills its 32-bit buffer ahead of use.
constexpr size_t kDecoderLookahead = 4;
// The most a fixed-layout body holds: its records, queues and three state
// files come to some tens of kilobytes; a few megabytes leave ample room.
constexpr uint32_t kLegacyMaxBody = 4u << 20;

}  // namespace

bool UnpackLegacyBody(const uint8_t* data, size_t size, std::vector<uint8_t>* out)
{
    static const LzhIo kIo = {CountingGetByte, nullptr, nullptr};
    CountingSource source{data, size, 0, 0};
    LzhStream* z = LzhStream_openIo(&kIo, &source, LZH_READ);
    if (!z)
        return Corrupt("the compressed part cannot be opened");
    uint32_t length = 0;
    LzhStream_length(z, &length);
    // The stream's own length is only a claim: the body is taken in pieces
    // as the decoder makes them, and decoding stops once it has read past
    // the end of the file (it then makes nothing but filler).
    if (length > kLegacyMaxBody) {
        LzhStream_close(z);
        return Corrupt("the compressed part claims more than a save can hold");
    }
    out->clear();
    size_t done = 0;
    while (done < length && source.overrun <= kDecoderLookahead) {
        const size_t piece = length - done > 4096 ? 4096 : length - done;
        out->resize(done + piece);
        const size_t got = LzhStream_read(out->data() + done, 1, piece, z);
        done += got;
        if (got != piece)
            break;
    }
    LzhStream_close(z);
    out->resize(done);
    if (source.overrun > kDecoderLookahead)
        return Corrupt("the compressed part is cut short");
    return true;
}

namespace {

bool ReadLegacyShips(SaveReader* in, std::vector<SavedShip>* ships, unsigned pool, const char* what)
{
    const unsigned count = in->u16();
    if (!in->ok || count > pool)
        return Corrupt(what);
    for (unsigned i = 0; i < count; ++i) {
        SavedShip s{};
        s.race = in->u16();
        in->skip(2);
        s.captainIndex = in->u8();
        in->skip(3);
        s.raceIndex = in->u8();
        s.slot = in->u8();
        s.crew = in->u8();
        s.maxCrew = in->u8();
        s.energy = in->u8();
        s.maxEnergy = in->u8();
        in->skip(4);
        if (s.race > SAVE_LAST_RACE || s.raceIndex > SAVE_LAST_RACE)
            return Corrupt("a ship's race lies outside the race queue");
        if (s.slot >= SAVE_MAX_STORED_SHIPS)
            return Corrupt("a ship's bay lies outside the fleet");
        // The ship is made of its race and then takes its race index, and
        // a save keeps the one as the other: a ship of two races would
        // change its species at the next save.
        if (s.race != s.raceIndex)
            return Corrupt("a ship's race and race index disagree");
        ships->push_back(s);
    }
    return in->ok;
}

bool ReadLegacyStateFile(SaveReader* in, std::vector<uint8_t>* out)
{
    const uint32_t n = in->u32();
    if (!in->ok || n > MAX_STATE_FILE_SIZE || n > in->left())
        return Corrupt("a state file's length is out of range");
    out->resize(n);
    return in->raw(out->data(), n);
}

// The second layout keeps encounter places in the predecessor's units: they
// are bounded once converted, as the game will hold them.
bool LegacyEncounterInBounds(const SavedEncounter& e, bool secondLayout)
{
    if (!secondLayout)
        return EncounterPlaceInBounds(e.logX, e.logY);
    const int64_t x = (int64_t(e.logX) * 6250 + 49920) / 99840 * 16;
    const int64_t y = (int64_t(e.logY) * 625 + 6000) / 12000 * 16;
    return EncounterPlaceInBounds(x, y);
}

bool ReadLegacyBody(SaveReader* in, SaveImage* image, bool secondLayout, bool* layoutWrong)
{
    SavedGlobals& g = image->globals;
    in->skip(1);
    g.soundFlags = in->u8();
    g.crewCost = in->u8();
    g.fuelCost = in->u8();
    if (in->ok && g.fuelCost != 20) {
        *layoutWrong = true;
        return false;
    }
    in->raw(g.moduleCost, 20);
    in->raw(g.elementWorth, 8);
    in->skip(4);
    g.activity = in->u16();
    in->skip(2);
    g.day = in->u8();
    g.month = in->u8();
    g.year = in->u16();
    g.ticksLeft = in->u16();
    g.ticksPerDay = in->u16();
    in->skip(12 + 24);
    g.autopilotX = in->s16();
    g.autopilotY = in->s16();
    const uint32_t locLo = in->u16();
    g.ipLocation = locLo | static_cast<uint32_t>(in->u16()) << 16;
    g.ipX = in->s16();  // in units of resolution factor 0, as today's
    g.ipY = in->s16();
    g.facing = in->u16();
    g.resumePlanet = in->u8();
    g.resumeOrbit = in->u8();
    g.travelAngle = in->u16();
    for (int16_t& w : g.velocity)
        w = in->s16();
    in->skip(2);
    image->battleGroupRef = in->u32();
    in->skip(4 * 24);
    g.soundFlags = 2;
    if (!in->ok)
        return Corrupt("the global record is cut short");
    // What the chunked files refuse, these do too: a game taken in must save
    // and load again.
    if (!IsSavedDate(g.day, g.month, g.year))
        return Corrupt("the clock is not a date of the game");
    if (!IsSavedActivity(g.activity))
        return Corrupt("the activity is none a game is saved in");
    if (g.resumePlanet > 16 || g.resumeOrbit > 18)
        return Corrupt("the global record is out of range");

    // The game state of the old table, mapped onto every row of today's.
    const int revision = secondLayout ? 0 : 1;
    const uint32_t stateBytes = (CountGameStateBits(LegacyGameStateFields(), revision) + 7) / 8;
    std::vector<GameStateValue> old;
    if (in->left() < stateBytes ||
        !UnpackGameState(LegacyGameStateFields(), in->data + in->pos, stateBytes, revision, &old))
        return Corrupt("the game state is cut short");
    in->skip(stateBytes + 1);
    image->state.clear();
    for (const GameStateField* f = GameStateFields; f->name || f->bits; ++f) {
        if (!f->name)
            continue;
        uint32_t v = 0;
        for (const GameStateValue& o : old)
            if (std::strcmp(o.name, f->name) == 0)
                v = o.value;
        image->state.push_back(GameStateValue{f->name, v});
    }
    image->stateRevision = revision;

    const unsigned races = in->u16();
    if (!in->ok || races > SAVE_LAST_RACE + 1)
        return Corrupt("too many race fleets");
    for (unsigned i = 0; i < races; ++i) {
        SavedRace r{};
        r.index = in->u16();
        r.allianceState = in->u16();
        r.daysLeft = in->u8();
        r.growthRate = in->u8();
        r.crew = in->u8();
        r.maxCrew = in->u8();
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
        in->skip(2);
        if (r.index > SAVE_LAST_RACE)
            return Corrupt("a race fleet's index lies outside the race queue");
        if (r.allianceState > 2)
            r.allianceState = 2;
        if (r.arrivalEvent != NO_ARRIVAL_EVENT && r.arrivalEvent > SAVE_LAST_EVENT_ID)
            return Corrupt("a race fleet's arrival event is unknown");
        image->races.push_back(r);
    }

    if (g.activity & START_INTERPLANETARY) {
    } else if (g.activity & START_ENCOUNTER) {
        if (!ReadLegacyShips(in, &image->npcShips, SAVE_MAX_NPC_SHIPS, "too many NPC ships"))
            return false;
    } else if ((g.activity & 0xFF) == ACTIVITY_SOLAR_SYSTEM) {
        const unsigned groups = in->u16();
        if (!in->ok || groups > SAVE_MAX_IP_GROUPS)
            return Corrupt("too many interplanetary groups");
        for (unsigned i = 0; i < groups; ++i) {
            SavedIpGroup gr{};
            in->skip(6);
            const uint16_t counter = in->u16();
            gr.bytes[0] = static_cast<uint8_t>(counter);
            gr.bytes[1] = static_cast<uint8_t>(counter >> 8);
            gr.bytes[2] = in->u8();  // race
            const uint8_t locTask = in->u8();
            gr.bytes[3] = locTask & 15;  // system location
            gr.bytes[4] = locTask >> 4;  // task
            gr.bytes[5] = in->u8();  // in system
            in->skip(1);
            const uint8_t destOrbit = in->u8();
            gr.bytes[6] = destOrbit & 15;
            gr.bytes[7] = destOrbit >> 4;
            gr.bytes[8] = in->u8();  // group number
            in->raw(gr.bytes + 9, 4);  // x, y
            if (gr.bytes[2] > SAVE_LAST_RACE)
                return Corrupt("an interplanetary group's race lies outside the race queue");
            if (gr.bytes[8] > 64)
                return Corrupt("an interplanetary group's number is out of range");
            image->ipGroups.push_back(gr);
        }
        image->npcShipsAreIpGroups = true;
    } else if (in->u16() != 0) {
        LogMessage(log_Error, "LoadEmptyQueue(): BUG: the queue is not empty!");
        return false;
    }
    if (!ReadLegacyShips(in, &image->escorts, SAVE_MAX_ESCORTS, "too many escorts"))
        return false;

    const unsigned events = in->u16();
    if (!in->ok || events > SAVE_MAX_EVENTS)
        return Corrupt("too many clock events");
    for (unsigned i = 0; i < events; ++i) {
        in->skip(8);
        SavedEvent e{};
        e.day = in->u8();
        e.month = in->u8();
        e.year = in->u16();
        e.id = in->u8();
        in->skip(3);
        if (e.id > SAVE_LAST_EVENT_ID)
            return Corrupt("a clock event is unknown");
        if (!IsSavedDate(e.day, e.month, e.year))
            return Corrupt("a clock event is dated on no day of the game");
        if (g_optDeCleansing && e.id == TEMU_RAK_VICTORIOUS_EVENT)
            std::printf("EventPtr->year_index: %d\n", e.year);
        if (!IsCleansedEvent(e))
            image->events.push_back(e);
    }
    SortEventsByDate(&image->events);

    const unsigned encounters = in->u16();
    if (!in->ok || encounters > SAVE_MAX_ENCOUNTERS)
        return Corrupt("too many encounters");
    for (unsigned i = 0; i < encounters; ++i) {
        SavedEncounter e{};
        in->skip(12);
        e.appearCounter = in->s16();
        e.originX = in->s16();
        e.originY = in->s16();
        e.radius = in->u16();
        e.x = in->s16();
        e.y = in->s16();
        e.race = in->u8();
        const uint8_t countFlags = in->u8();
        e.shipCount = countFlags & 15;
        e.flags = countFlags >> 4;
        in->skip(2);
        for (SavedEncounterShip& s : e.ships) {
            in->skip(2);
            s.race = in->u8();
            in->skip(1);
            s.crew = in->u8();
            s.maxCrew = in->u8();
            in->skip(1);
            s.maxEnergy = in->u8();
            in->skip(16);
        }
        e.logX = in->s32();
        e.logY = in->s32();
        if (!LegacyEncounterInBounds(e, secondLayout))
            return Corrupt("an encounter lies far off the map");
        if (e.race > SAVE_LAST_RACE || e.shipCount > 7)
            return Corrupt("an encounter's race or ship count is out of range");
        for (int s = 0; s < e.shipCount; ++s)
            if (e.ships[s].race > SAVE_LAST_RACE)
                return Corrupt("an encounter ship's race lies outside the race queue");
        image->encounters.push_back(e);
    }

    if (!ReadLegacyStateFile(in, &image->starInfo))
        return false;
    if (image->starInfo.size() % 4 != 0)
        return Corrupt("the scan records are not whole words");
    image->hasStarInfo = true;
    if (!ReadLegacyStateFile(in, &image->defGroups) || !ReadLegacyStateFile(in, &image->randGroups))
        return false;
    image->star.x = in->s16();
    image->star.y = in->s16();
    in->skip(4);
    image->hasStar = true;
    if (!in->ok)
        return Corrupt("the file ends early");
    if (image->star.x < 0 || image->star.x > 9999 || image->star.y < 0 || image->star.y > 9999)
        return Corrupt("the current star lies off the map");
    // The group files are taken in as the records a save of the game holds,
    // checked as a saved game's group chunks are.
    return ReadLegacyGroupFiles(image);
}

}  // namespace

bool DecodeLegacyImage(const uint8_t* data, size_t size, SaveImage* image, bool summaryOnly, bool secondLayout,
                       bool* layoutWrong)
{
    *image = SaveImage{};
    *layoutWrong = false;
    SaveReader in{data, size};
    if (!ReadLegacySummary(&in, &image->summary, secondLayout))
        return false;
    image->legacy = true;
    image->legacySecondLayout = secondLayout;
    if (summaryOnly)
        return true;
    const unsigned lastYear = g_optDeCleansing ? 2281 : 2185;
    if (image->summary.year < 2155 || image->summary.year > lastYear) {
        LogMessage(log_Error, "Warning: Savegame corrupt or from an incompatible platform.");
        return false;
    }
    // In the wrong layout the stream starts one byte off: whatever fails
    // after the summary makes the caller try the other layout.
    std::vector<uint8_t> body;
    SaveReader b;
    const bool ok = UnpackLegacyBody(data + in.pos, size - in.pos, &body) &&
                    (b = SaveReader{body.data(), body.size()}, ReadLegacyBody(&b, image, secondLayout, layoutWrong));
    if (!ok && !secondLayout)
        *layoutWrong = true;
    return ok;
}

bool DecodeLegacyFile(const uint8_t* data, size_t size, SaveImage* image, bool summaryOnly)
{
    bool layoutWrong = false;
    if (DecodeLegacyImage(data, size, image, summaryOnly, false, &layoutWrong))
        return true;
    // The other layout differs by one summary byte and older fields.
    return layoutWrong && DecodeLegacyImage(data, size, image, false, true, &layoutWrong);
}

int LoadLegacyGameFromBytes(const uint8_t* data, size_t size, SaveSummary* summary)
{
    SaveImage image;
    if (!DecodeLegacyFile(data, size, &image, summary != nullptr))
        return 0;
    if (summary) {
        *summary = image.summary;
        return 1;
    }
    return PutSaveImageInPlace(image);
}
