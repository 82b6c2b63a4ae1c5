// A whole saved-game file: encoding an image, decoding and checking a file
// into an image, and putting a checked image in place of the running game.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "game/world/system_place.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/saves/save_services.h"
#include "game/world/battle_groups.h"
#include "game/world/ip_groups.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

SaveLoadServices g_saveLoadServices = {nullptr, nullptr, nullptr, nullptr, nullptr};

void EncodeSaveImage(const SaveImage& image, SaveWriter* out)
{
    out->raw("QZV4", 4);
    WriteSummaryChunk(image.summary, out);
    WriteGlobalsChunk(image.globals, out);
    WriteGameStateChunk(image, out);
    WriteRaceChunk(image.races, out);
    if (image.npcShipsAreIpGroups)
        WriteIpGroupChunk(image.ipGroups, out);
    else
        WriteShipQueueChunk(out, image.npcShips, "NpcQ");
    WriteShipQueueChunk(out, image.escorts, "ShpQ");
    WriteShipQueueChunk(out, image.storedShips, "StwQ");
    WriteEventChunk(image.events, out);
    WriteEncounterChunk(image.encounters, out);
    WriteStarInfoChunk(image, out);
    WriteGroupChunks(image, out);
    WriteStarChunk(image.star, out);
}

namespace {

bool Is(const char tag[4], const char* name) { return std::memcmp(tag, name, 4) == 0; }

// The tags of the chunks that games of every generation this loader reads
// ("QZV4", "QZV3", "BRIM" and the predecessor's "VMS" 1) write.
const char* const kKnownTags[] = {"Summ", "GlSt", "GmSt", "RacQ", "NpcQ", "IGpQ", "ShpQ",
                                  "StwQ", "Evts", "Enct", "Scan", "Grps", "BtGp", "Star"};

// Whether a tag that is none of ours is one of ours damaged, rather than
// another version's chunk to pass over. Every tag a game of any generation
// writes is four ASCII letters or digits, and another version's tags would
// be too: a tag with any other byte is damaged. So is a tag that differs
// from one of ours in one or two of its four bytes (a flipped bit, a byte
// or two overwritten), or only in the case of its letters (a flipped case
// bit in each); `near` then names the tags of ours it is nearest, such as
// "ShpQ" or "IGpQ or ShpQ". Passing such a chunk over would lose what it
// holds while the game loads as whole. A known tag that reads as another
// known tag cannot be told from it here.
bool TagIsDamaged(const char tag[4], std::string* near)
{
    near->clear();
    for (int i = 0; i < 4; ++i) {
        const unsigned char b = static_cast<unsigned char>(tag[i]);
        if (!((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')))
            return true;
    }
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    int nearest = 3;
    for (const char* known : kKnownTags) {
        int differing = 0, differingInLetters = 0;
        for (int i = 0; i < 4; ++i) {
            differing += tag[i] != known[i];
            differingInLetters += lower(tag[i]) != lower(known[i]);
        }
        // Differing in case alone counts as near as one byte off.
        if (differingInLetters == 0 && differing > 1)
            differing = 1;
        if (differing > 2)
            continue;
        if (differing < nearest) {
            nearest = differing;
            near->clear();
        }
        if (differing == nearest)
            *near += (near->empty() ? "" : " or ") + std::string(known, 4);
    }
    return !near->empty();
}

// A chunk read once already: its tag and its bytes in the file.
struct SeenChunk {
    char tag[4];
    const uint8_t* bytes;
    size_t size;
};

const SeenChunk* FindSeen(const std::vector<SeenChunk>& seen, const char tag[4])
{
    for (const SeenChunk& c : seen)
        if (Is(c.tag, tag))
            return &c;
    return nullptr;
}

// A game writes each chunk once, but for the battle group records. The same
// chunk twice is one repeated whole: it is taken once. Two that differ are
// two records the game cannot choose between: the file is refused. Gives
// false to refuse, and `repeat` when the chunk was read already.
bool CheckRepeat(const std::vector<SeenChunk>& seen, const char tag[4], const uint8_t* bytes, size_t size,
                 bool* repeat)
{
    *repeat = false;
    const SeenChunk* first = FindSeen(seen, tag);
    if (!first)
        return true;
    if (first->size != size || (size != 0 && std::memcmp(first->bytes, bytes, size) != 0)) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: it holds two different %.4s chunks", tag);
        return false;
    }
    LogMessage(log_Warning, "The chunk %.4s is in the saved game twice; it is taken once.", tag);
    *repeat = true;
    return true;
}

// The next chunk's tag and payload; false at the end of the file (`end`
// set) or when the chunk is cut short.
bool NextChunk(SaveReader* in, char tag[4], SaveReader* payload, bool* end)
{
    *end = in->left() == 0;
    if (*end)
        return false;
    in->raw(tag, 4);
    const uint32_t size = in->u32();
    if (!in->ok) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: a chunk header is cut short");
        return false;
    }
    *payload = in->take(size);
    if (!payload->ok) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: chunk %.4s claims %u bytes, %zu are left", tag, size,
                   in->left());
        return false;
    }
    return true;
}

bool ReadChunk(const char tag[4], SaveReader* p, SaveImage* image)
{
    if (Is(tag, "RacQ"))
        return ReadRaceChunk(p, image);
    if (Is(tag, "NpcQ"))
        return ReadShipQueueChunk(p, &image->npcShips, SAVE_MAX_NPC_SHIPS, "NPC ships");
    if (Is(tag, "ShpQ"))
        return ReadShipQueueChunk(p, &image->escorts, SAVE_MAX_ESCORTS, "escorts");
    if (Is(tag, "StwQ"))
        return ReadShipQueueChunk(p, &image->storedShips, SAVE_MAX_STORED_SHIPS, "stored ships");
    if (Is(tag, "IGpQ"))
        return ReadIpGroupChunk(p, image);
    if (Is(tag, "Evts"))
        return ReadEventChunk(p, image);
    if (Is(tag, "Enct"))
        return ReadEncounterChunk(p, image);
    if (Is(tag, "Scan"))
        return ReadStarInfoChunk(p, image);
    if (Is(tag, "Grps") || Is(tag, "BtGp"))
        return ReadGroupChunk(p, tag, image);
    if (Is(tag, "Star"))
        return ReadStarChunk(p, image);
    uint32_t word;
    std::memcpy(&word, tag, 4);
    std::string near;
    if (TagIsDamaged(tag, &near)) {
        if (!near.empty())
            LogMessage(log_Error, "Warning: Savegame is corrupt: the chunk tag %.4s is the tag %s damaged", tag,
                       near.c_str());
        else
            LogMessage(log_Error, "Warning: Savegame is corrupt: the chunk tag %08X is not four letters or digits",
                       word);
        return false;
    }
    LogMessage(log_Debug, "Skipping chunk of tag %08X (size %u)", word, static_cast<unsigned>(p->size));
    return true;
}

bool IsKnownTag(const char tag[4])
{
    for (const char* known : kKnownTags)
        if (Is(tag, known))
            return true;
    return false;
}

enum class NextIs { Chunk, End, Refused };

// The next chunk that is not one read already repeated whole (those are
// passed over with a log line); `Refused` for a second, different copy of
// a chunk or a chunk cut short. `summary` is the summary chunk whole.
NextIs NextNewChunk(SaveReader* in, const SaveReader& summary, std::vector<SeenChunk>* seen, char tag[4],
                    SaveReader* payload)
{
    for (;;) {
        if (in->left() >= 4 && std::memcmp(in->data + in->pos, "Summ", 4) == 0) {
            // The summary's size field is not its length: it is compared
            // whole with the one read first.
            if (in->left() < summary.size || std::memcmp(in->data + in->pos, summary.data, summary.size) != 0) {
                LogMessage(log_Error, "Warning: Savegame is corrupt: it holds two different Summ chunks");
                return NextIs::Refused;
            }
            LogMessage(log_Warning, "The chunk Summ is in the saved game twice; it is taken once.");
            in->skip(summary.size);
            continue;
        }
        bool end;
        if (!NextChunk(in, tag, payload, &end))
            return end ? NextIs::End : NextIs::Refused;
        // The battle group records are many, and checked by their reader.
        if (!IsKnownTag(tag) || Is(tag, "BtGp"))
            return NextIs::Chunk;
        bool repeat;
        if (!CheckRepeat(*seen, tag, payload->data, payload->size, &repeat))
            return NextIs::Refused;
        if (!repeat) {
            seen->push_back(SeenChunk{{tag[0], tag[1], tag[2], tag[3]}, payload->data, payload->size});
            return NextIs::Chunk;
        }
    }
}

}  // namespace

bool DecodeSaveImage(const uint8_t* data, size_t size, SaveImage* image, bool summaryOnly)
{
    *image = SaveImage{};
    SaveReader in{data, size};
    int kind = ReadSaveSummary(&image->summary, &in, false);
    if (kind < 0) {
        in = SaveReader{data, size};
        kind = ReadSaveSummary(&image->summary, &in, true);
        if (kind < 0) {
            LogMessage(log_Warning, "Warning: Savegame has no readable summary.");
            return false;
        }
        image->predecessor = true;
    }
    if (summaryOnly)
        return true;
    // The summary chunk whole, from its tag on: its size field is not its
    // length, and its layout is the generation's.
    const SaveReader summary{data + 4, in.pos - 4};

    char tag[4];
    SaveReader p;
    std::vector<SeenChunk> seen;
    if (NextNewChunk(&in, summary, &seen, tag, &p) != NextIs::Chunk || !Is(tag, "GlSt")) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: no global record");
        return false;
    }
    if (!ReadGlobalsChunk(&p, &image->globals))
        return false;
    if (NextNewChunk(&in, summary, &seen, tag, &p) != NextIs::Chunk || !Is(tag, "GmSt")) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: no game state");
        return false;
    }
    if (!ReadGameStateChunk(&p, image))
        return false;
    bool sawStar = false;
    NextIs next;
    while ((next = NextNewChunk(&in, summary, &seen, tag, &p)) == NextIs::Chunk) {
        if (!ReadChunk(tag, &p, image))
            return false;
        sawStar = sawStar || Is(tag, "Star");
    }
    if (next != NextIs::End)
        return false;
    if (!sawStar && !image->predecessor) {
        // Every save ends with the current star: a file without it was cut.
        LogMessage(log_Error, "Warning: Savegame is corrupt: the file ends early");
        return false;
    }
    return GroupChunksAreWhole(*image);
}

namespace {

int32_t ClampSeed(uint32_t seed)
{
    return (seed < 3 || seed > 2147483644u) ? 16807 : static_cast<int32_t>(seed);
}

}  // namespace

SaveSeeds SeedsOfImage(const SaveImage& image)
{
    SaveSeeds seeds{0, 16807, 0};
    if (image.legacy)
        return seeds;  // the fixed-layout saves knew no seeds
    seeds.gameSeed = ClampSeed(image.summary.sis.gameSeed);
    for (const GameStateValue& v : image.state)
        if (std::strcmp(v.name, "SEED_TYPE") == 0)
            seeds.seedType = v.value > 3 ? 3 : static_cast<int32_t>(v.value);
    // A seed other than the default one makes a seeded map.
    if (seeds.seedType == 0 && seeds.gameSeed != 16807)
        seeds.seedType = 1;
    seeds.shipSeed = image.summary.sis.shipShuffle ? 1 : 0;
    return seeds;
}

void CommitSaveImage(const SaveImage& image)
{
    // The flagship and the options its record carries: each load sets them
    // all, so nothing of an earlier load or of the options menu stays.
    const SaveSeeds seeds = SeedsOfImage(image);
    GlobData.sis = image.summary.sis;
    GlobData.sis.reserved = 0;
    GlobData.sis.gameSeed = static_cast<uint32_t>(seeds.gameSeed);
    g_optCustomSeed = seeds.gameSeed;
    g_optShipSeed = seeds.shipSeed;
    g_optSeedType = seeds.seedType;
    // The master ship list for the save's seed, then the race fleets made
    // anew from it: the old fleets point into the list a reload frees.
    if (g_saveLoadServices.reloadMasterShipList)
        g_saveLoadServices.reloadMasterShipList();
    if (g_saveLoadServices.rebuildRaceQueue)
        g_saveLoadServices.rebuildRaceQueue();

    // The story's properties live in the scripts' state, made anew.
    if (g_saveLoadServices.recreateScripts)
        g_saveLoadServices.recreateScripts();
    for (const GameStateValue& v : image.state)
        setGameState(v.name, static_cast<int>(v.value));
    setGameState("SEED_TYPE", seeds.seedType);
    // Every load tells the interplanetary flight whether it read a
    // predecessor's save.
    g_ipFullSpeed = image.predecessor || image.legacy;

    ApplyGlobals(image.globals);
    const int rev = image.stateRevision;
    if (rev <= 1)
        GlobData.SoundFlags = 2;
    if (rev <= 2) {
        setGameState("LAST_LOCATION_X", -1);
        setGameState("LAST_LOCATION_Y", -1);
    }
    if (rev <= 3) {
        setGameState("ADV_AUTOPILOT_SAVE_X", -1);
        setGameState("ADV_AUTOPILOT_SAVE_Y", -1);
        setGameState("ADV_AUTOPILOT_QUASI_X", -1);
        setGameState("ADV_AUTOPILOT_QUASI_Y", -1);
    }

    ApplyQueues(image);
    ApplyStarInfo(image);
    // A fixed-layout save's group files were read into records too: every
    // game gets files laid out anew, the ones it will save.
    ApplyGroups(image);
    // No group of the game left behind is met or chased in the loaded one.
    g_encounterGroup = 0;
    g_lastEncounterRace = -1;
    ForgetPeacefulPartings();
    // Nor does an order given to a race's groups before the load (a saved
    // game keeps none).
    g_groupOrder = 0;
    ReinitQueue(&g_sideShipQueues[0]);
    ReinitQueue(&g_sideShipQueues[1]);

    // The star map is already the loaded game's: its current star is found
    // there.
    g_currentStar = nullptr;
    if (image.hasStar) {
        const Point at{image.star.x, image.star.y};
        g_currentStar = FindNextStarInArea(nullptr, &at, 0, 0);
    }
    if (g_saveLoadServices.applyDeviceAndUpgradeOptions)
        g_saveLoadServices.applyDeviceAndUpgradeOptions();
    if ((NextActivity.load() & 0x04FF) == ACTIVITY_SOLAR_SYSTEM)
        NextActivity.fetch_or(START_INTERPLANETARY);
}

namespace {

// The star map and what it is made from, kept while a loaded game's map is
// tried.
struct MapKeep {
    StarRecord stars[NUM_STAR_RECORDS];
    PlotRecord plots[NUM_PLOTS];
    PortalRecord portals[NUM_PORTALS];
    int32_t seedType;
    uint32_t gameSeed;
};

}  // namespace

namespace {

// A game saved inside a solar system names the system's star, and the map
// just made has a star there: without one no system could be entered.
bool SystemSaveHasItsStar(const SaveImage& image)
{
    if ((image.globals.activity & 0xFF) != ACTIVITY_SOLAR_SYSTEM)
        return true;
    if (!image.hasStar && !image.predecessor)
        return false;
    uint32_t side = 0;
    for (const GameStateValue& v : image.state)
        if (std::strcmp(v.name, "QUENDEL_SPACE_SIDE") == 0)
            side = v.value;
    const StarRecord* base = side < 2 ? g_starArray : g_starArray + QUASI_STAR_BASE;
    const int count = side < 2 ? NUM_HYPER_STARS : NUM_QUASI_STARS;
    if (image.hasStar) {
        for (int i = 0; i < count; ++i)
            if (base[i].x == image.star.x && base[i].y == image.star.y)
                return true;
        return false;
    }
    // The predecessor's files may name no star: the system is the one at
    // the flagship's place, as entering the system finds it.
    const int64_t u = int64_t(16 << ResolutionFactor) * 625;
    const int64_t x = (int64_t(image.summary.sis.logX) * 625 + u / 2) / u;
    const int64_t y = 9999 - (int64_t(image.summary.sis.logY) * 625 + u / 2) / u;
    for (int i = 0; i < count; ++i)
        if (std::abs(base[i].x - x) <= 1 && std::abs(base[i].y - y) <= 1)
            return true;
    return false;
}

}  // namespace

int MakeSaveImageMap(const SaveImage& image, bool keep)
{
    if (!g_saveLoadServices.generateStarmap)
        return SystemSaveHasItsStar(image) && StarInfoFitsTheMap(image);
    auto kept = std::make_unique<MapKeep>();
    std::memcpy(kept->stars, g_starArray, sizeof kept->stars);
    std::memcpy(kept->plots, g_plotMap, sizeof kept->plots);
    std::memcpy(kept->portals, g_portalMap, sizeof kept->portals);
    kept->seedType = g_optSeedType;
    kept->gameSeed = GlobData.sis.gameSeed;

    const SaveSeeds seeds = SeedsOfImage(image);
    g_optSeedType = seeds.seedType;
    GlobData.sis.gameSeed = static_cast<uint32_t>(seeds.gameSeed);
    int made = g_saveLoadServices.generateStarmap(0);
    if (!made)
        LogMessage(log_Error, "Warning: the star map of seed %d (seed type %d) cannot be made; the game is not loaded.",
                   seeds.gameSeed, seeds.seedType);
    if (made && !SystemSaveHasItsStar(image)) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: it was saved in a solar system but names no star there");
        made = 0;
    }
    // The scan records are kept by the stars' index of the map just made: a
    // shorter file would leave no world's records readable or writable.
    if (made && !StarInfoFitsTheMap(image))
        made = 0;
    if (!made || !keep) {
        std::memcpy(g_starArray, kept->stars, sizeof kept->stars);
        std::memcpy(g_plotMap, kept->plots, sizeof kept->plots);
        std::memcpy(g_portalMap, kept->portals, sizeof kept->portals);
        g_optSeedType = kept->seedType;
        GlobData.sis.gameSeed = kept->gameSeed;
    }
    return made;
}

int PutSaveImageInPlace(const SaveImage& image)
{
    // The map first: a seed whose map cannot be made leaves the running
    // game as it was.
    if (!MakeSaveImageMap(image, true))
        return 0;
    CommitSaveImage(image);
    return 1;
}
