// A whole saved-game file: encoding an image, decoding and checking a file
// into an image, and putting a checked image in place of the running game.
#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "game/planets/ip_flight.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/saves/save_services.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

SaveLoadServices g_saveLoadServices = {nullptr, nullptr, nullptr, nullptr};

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
    LogMessage(log_Debug, "Skipping chunk of tag %08X (size %u)", word, static_cast<unsigned>(p->size));
    return true;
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

    char tag[4];
    SaveReader p;
    bool end;
    if (!NextChunk(&in, tag, &p, &end) || !Is(tag, "GlSt")) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: no global record");
        return false;
    }
    if (!ReadGlobalsChunk(&p, &image->globals))
        return false;
    if (!NextChunk(&in, tag, &p, &end) || !Is(tag, "GmSt")) {
        LogMessage(log_Error, "Warning: Savegame is corrupt: no game state");
        return false;
    }
    if (!ReadGameStateChunk(&p, image))
        return false;
    bool sawStar = false;
    while (NextChunk(&in, tag, &p, &end)) {
        if (!ReadChunk(tag, &p, image))
            return false;
        sawStar = sawStar || Is(tag, "Star");
    }
    if (!end)
        return false;
    if (!sawStar && !image->predecessor) {
        // Every save ends with the current star: a file without it was cut.
        LogMessage(log_Error, "Warning: Savegame is corrupt: the file ends early");
        return false;
    }
    return true;
}

namespace {

int32_t ClampSeed(uint32_t seed)
{
    return (seed < 3 || seed > 2147483644u) ? 16807 : static_cast<int32_t>(seed);
}

}  // namespace

void CommitSaveImage(const SaveImage& image)
{
    // The flagship and the options its record carries.
    GlobData.sis = image.summary.sis;
    GlobData.sis.reserved = 0;
    GlobData.sis.gameSeed = static_cast<uint32_t>(ClampSeed(GlobData.sis.gameSeed));
    g_optCustomSeed = static_cast<int32_t>(GlobData.sis.gameSeed);
    if (GlobData.sis.shipShuffle)
        g_optShipSeed = 1;
    if (g_saveLoadServices.reloadMasterShipList)
        g_saveLoadServices.reloadMasterShipList();

    // The story's properties live in the scripts' state, made anew.
    if (g_saveLoadServices.recreateScripts)
        g_saveLoadServices.recreateScripts();
    for (const GameStateValue& v : image.state)
        setGameState(v.name, static_cast<int>(v.value));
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
    if (image.legacy) {
        GlobData.battleGroupRef = image.battleGroupRef;
        WriteStateFile(DEFGRPINFO_FILE, image.defGroups);
        WriteStateFile(RANDGRPINFO_FILE, image.randGroups);
    } else {
        ApplyGroups(image);
    }
    ReinitQueue(&g_sideShipQueues[0]);
    ReinitQueue(&g_sideShipQueues[1]);

    g_currentStar = nullptr;
    if (image.hasStar) {
        const Point at{image.star.x, image.star.y};
        g_currentStar = FindNextStarInArea(nullptr, &at, 0, 0);
    }
    if (g_saveLoadServices.applyDeviceAndUpgradeOptions)
        g_saveLoadServices.applyDeviceAndUpgradeOptions();
    if ((NextActivity.load() & 0x04FF) == ACTIVITY_SOLAR_SYSTEM)
        NextActivity.fetch_or(START_INTERPLANETARY);

    if (image.legacy) {
        // The fixed-layout saves knew no seeds.
        g_optSeedType = 0;
        setGameState("SEED_TYPE", 0);
        GlobData.sis.gameSeed = 16807;
        g_optCustomSeed = 16807;
        return;
    }
    g_optSeedType = static_cast<int32_t>(getGameState("SEED_TYPE"));
    if (g_optSeedType == 0 && GlobData.sis.gameSeed != 16807) {
        g_optSeedType = 1;
        setGameState("SEED_TYPE", 1);
    }
}
