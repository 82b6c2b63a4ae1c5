// A saved game held apart from the running one: the writer fills it from the
// running game and encodes it; the loader decodes a file into it, checking
// every count, index and size, and only a whole, checked image replaces the
// running game. One group of functions per topic (capture from the game,
// write its chunk, read its chunk, apply to the game).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/saves/game_state_fields.h"
#include "game/saves/save_summary.h"

struct SaveWriter;
struct SaveReader;

// The pools the loaded queues must fit.
constexpr unsigned SAVE_MAX_EVENTS = 18;
constexpr unsigned SAVE_MAX_ENCOUNTERS = 16;
constexpr unsigned SAVE_MAX_NPC_SHIPS = 14;
constexpr unsigned SAVE_MAX_ESCORTS = 12;
constexpr unsigned SAVE_MAX_STORED_SHIPS = 200;
constexpr unsigned SAVE_MAX_IP_GROUPS = 32;
constexpr unsigned SAVE_LAST_RACE = 26;
constexpr unsigned SAVE_LAST_BATTLE_GROUP = 14;
constexpr unsigned SAVE_LAST_EVENT_ID = 17;
constexpr uint32_t SAVE_MAX_FILE_SIZE = 64u << 20;

struct SavedGlobals {
    uint8_t soundFlags;
    uint8_t crewCost;
    uint8_t fuelCost;
    uint8_t moduleCost[20];
    uint8_t elementWorth[8];
    uint16_t activity;
    uint8_t day, month;
    uint16_t year;
    uint16_t ticksLeft, ticksPerDay;
    int16_t autopilotX, autopilotY;
    uint32_t ipLocation;
    int16_t ipX, ipY;  // resolution factor 0
    uint16_t facing;
    uint8_t resumePlanet;
    uint8_t resumeOrbit;
    uint16_t travelAngle;
    int16_t velocity[8];  // resolution factor 0 unless the activity is 4
};

struct SavedRace {
    uint16_t index;
    uint16_t allianceState;
    uint8_t daysLeft, growthRate;
    uint16_t crew, maxCrew;
    int8_t growth;
    uint8_t maxEnergy;
    int16_t locationX, locationY;
    uint16_t strength, known;
    int16_t knownX, knownY;
    uint8_t growthError, arrivalEvent;
    int16_t destinationX, destinationY;
};

struct SavedShip {
    uint16_t race;
    uint8_t captainIndex, raceIndex, slot;
    uint16_t crew, maxCrew;
    uint8_t energy, maxEnergy;
};

struct SavedEvent {
    uint8_t day, month;
    uint16_t year;
    uint8_t id;
};

struct SavedEncounterShip {
    uint8_t race;
    uint16_t crew, maxCrew;
    uint8_t maxEnergy;
};

struct SavedEncounter {
    int16_t appearCounter;
    int16_t originX, originY;
    uint16_t radius;
    int16_t x, y;
    uint8_t race, shipCount, flags;
    SavedEncounterShip ships[7];
    int32_t logX, logY;  // resolution factor 0
};

// An interplanetary group as the file holds it (the system's groups).
struct SavedIpGroup {
    uint8_t bytes[13];
};

// The battle groups of the group files. A group's ships as the file keeps
// them, after their race byte.
struct SavedGroupShip {
    uint8_t race;
    uint8_t captainIndex, raceIndex, slot;
    uint16_t crew, maxCrew;
    uint8_t energy, maxEnergy;
};

struct SavedBattleGroup {
    uint8_t race;
    std::vector<SavedGroupShip> ships;
};

// One record of a group file: 0 the random groups of the system visited,
// 1 to 14 the story's groups named by their "_GRPOFFS" properties.
struct SavedGroupRecord {
    uint32_t index;
    uint8_t current;  // the battle group the player is at
    uint16_t starIndex;
    uint8_t expiryDay, expiryMonth;
    uint16_t expiryYear;
    std::vector<SavedBattleGroup> groups;
};

// The interplanetary group block of the random groups: the race byte and
// the record in the order of "IGpQ".
struct SavedBlockGroup {
    uint8_t race;
    SavedIpGroup record;
};

struct SavedStar {
    int16_t x, y;
    uint8_t type, plotId, namePrefix, clusterName;
};

struct SaveImage {
    SaveSummary summary;
    bool predecessor = false;
    SavedGlobals globals{};
    int stateRevision = GAME_STATE_REVISION;
    std::vector<GameStateValue> state;
    std::vector<SavedRace> races;
    bool npcShipsAreIpGroups = false;
    std::vector<SavedShip> npcShips, escorts, storedShips;
    std::vector<SavedIpGroup> ipGroups;
    std::vector<SavedEvent> events;
    std::vector<SavedEncounter> encounters;
    bool hasStarInfo = false;
    std::vector<uint8_t> starInfo;
    bool hasStar = false;
    SavedStar star{};
    // The group files: the random groups' block ("Grps") and every record
    // ("BtGp"); `hasGroups` once any group chunk was read or captured.
    bool hasGroups = false;
    bool hasGroupBlock = false;
    uint8_t groupBlockCurrent = 0;
    std::vector<SavedBlockGroup> groupBlock;
    std::vector<SavedGroupRecord> groupRecords;
    // A fixed-layout save: its group files as read (taken into the records
    // above once checked), the battle group the player was at, and (second
    // layout) encounter positions in the predecessor's units.
    bool legacy = false;
    bool legacySecondLayout = false;
    std::vector<uint8_t> defGroups, randGroups;
    uint32_t battleGroupRef = 0;
};

// Capturing the running game (after the place was brought up to date).
void CaptureGlobals(SavedGlobals* g);
void CaptureGameState(SaveImage* image);
void CaptureQueues(SaveImage* image);
void CaptureStarInfo(SaveImage* image);
void CaptureStar(SaveImage* image);
// Reads both group files; a damaged record is left out with a log line.
void CaptureGroups(SaveImage* image);

// Chunk writers; each writes nothing for an empty topic.
void WriteGlobalsChunk(const SavedGlobals& g, SaveWriter* out);
void WriteGameStateChunk(const SaveImage& image, SaveWriter* out);
void WriteRaceChunk(const std::vector<SavedRace>& races, SaveWriter* out);
void WriteShipQueueChunk(SaveWriter* out, const std::vector<SavedShip>& ships, const char tag[4]);
void WriteIpGroupChunk(const std::vector<SavedIpGroup>& groups, SaveWriter* out);
void WriteEventChunk(const std::vector<SavedEvent>& events, SaveWriter* out);
void WriteEncounterChunk(const std::vector<SavedEncounter>& encounters, SaveWriter* out);
void WriteStarInfoChunk(const SaveImage& image, SaveWriter* out);
void WriteGroupChunks(const SaveImage& image, SaveWriter* out);
void WriteStarChunk(const SavedStar& star, SaveWriter* out);

// Chunk readers over a chunk's payload: false, with a log line, when the
// payload is malformed or names something outside its pool.
bool ReadGlobalsChunk(SaveReader* in, SavedGlobals* g);
bool ReadGameStateChunk(SaveReader* in, SaveImage* image);
bool ReadRaceChunk(SaveReader* in, SaveImage* image);
bool ReadShipQueueChunk(SaveReader* in, std::vector<SavedShip>* ships, unsigned pool, const char* what);
bool ReadIpGroupChunk(SaveReader* in, SaveImage* image);
bool ReadEventChunk(SaveReader* in, SaveImage* image);
// An event the cleansing cheat removes (the victory of the Temu-Rak in 2158).
bool IsCleansedEvent(const SavedEvent& e);
// The clock fires its head event when that day comes: the events are kept
// in date order, whatever order a file gave.
void SortEventsByDate(std::vector<SavedEvent>* events);
// An encounter's place (logical units of resolution factor 0) lies near
// enough the map that the flight's arithmetic on it cannot overflow.
bool EncounterPlaceInBounds(int64_t logX, int64_t logY);
// An activity word a game is saved with: no request to load, restart or end
// the game, a known activity, and no talk or system to enter at the end of
// the game.
bool IsSavedActivity(uint16_t activity);
bool ReadEncounterChunk(SaveReader* in, SaveImage* image);
bool ReadStarInfoChunk(SaveReader* in, SaveImage* image);
bool ReadGroupChunk(SaveReader* in, const char tag[4], SaveImage* image);
// After the last chunk: the random groups' block and their record come
// together or not at all.
bool GroupChunksAreWhole(const SaveImage& image);
// A fixed-layout save's group files (`defGroups`, `randGroups`) read into
// the image's records, as a save of the game would hold them: the random
// groups with their block, and each story record its "_GRPOFFS" property
// names. Nothing is capped or left out: a record, group or ship the files
// name but do not hold, an offset into a record's own header, the battle
// group the player is at without a record, or a record a saved game's
// group chunks would be refused for, refuses the file (false, with a log
// line).
bool ReadLegacyGroupFiles(SaveImage* image);
bool ReadStarChunk(SaveReader* in, SaveImage* image);

// Applying a checked image to the running game.
void ApplyGlobals(const SavedGlobals& g);
void ApplyQueues(const SaveImage& image);
// The scan records hold at least the index of the stars of the running map
// (the loaded game's); a file without them fits any map.
bool StarInfoFitsTheMap(const SaveImage& image);
// Drops bytes past the last whole record after the index (of the running
// map), and clears every entry of the index that names no whole record
// after it, or that another star shares, with a log line for each: that
// star counts as unscanned. Gives the number of entries cleared.
unsigned MendStarInfoIndex(std::vector<uint8_t>* bytes);
// The scan records of the image, with its index mended, or an empty index
// when it has none.
void ApplyStarInfo(const SaveImage& image);
// Rebuilds both group files from the image (empty ones when it has none),
// the "_GRPOFFS" properties of the records and the battle group the
// player is at.
void ApplyGroups(const SaveImage& image);
// Replaces a state file's content (at most its size limit).
void WriteStateFile(unsigned index, const std::vector<uint8_t>& bytes);

// Encodes a whole file (magic and every chunk).
void EncodeSaveImage(const SaveImage& image, SaveWriter* out);
// Decodes a file into an image: false (the image unusable) on any fault.
// With `summaryOnly` it stops after the summary.
bool DecodeSaveImage(const uint8_t* data, size_t size, SaveImage* image, bool summaryOnly);
// Decodes a fixed-layout save (summary uncompressed, the rest one LZH
// stream) in the given layout; false on any fault, and `layoutWrong` set
// when the layout does not fit the file.
bool DecodeLegacyImage(const uint8_t* data, size_t size, SaveImage* image, bool summaryOnly, bool secondLayout,
                       bool* layoutWrong);
// The seed options a loaded game runs with: the seed type ("SEED_TYPE",
// type 1 for a seed other than the default one under type 0), the game
// seed (16807 for one outside the seeds' range) and the ship shuffle.
struct SaveSeeds {
    int32_t seedType;
    int32_t gameSeed;
    int32_t shipSeed;
};
SaveSeeds SeedsOfImage(const SaveImage& image);
// Makes the star map of the image's seed: 1 when it can be made. Unless
// `keep`, or when it cannot be made, the running game's map and seed
// options are put back.
int MakeSaveImageMap(const SaveImage& image, bool keep);
// The compressed part of a fixed-layout save: false when its claimed
// length is more than such a body can hold or when the stream ends before
// it; the body is made in pieces, so a false claim costs no more than the
// stream itself yields.
bool UnpackLegacyBody(const uint8_t* data, size_t size, std::vector<uint8_t>* out);
// A fixed-layout file in whichever layout fits it.
bool DecodeLegacyFile(const uint8_t* data, size_t size, SaveImage* image, bool summaryOnly);
// Replaces the running game by the image, once its star map is made (the
// map comes first, so a map that cannot be made changes nothing): 1 when
// loaded, 0 with the running game unchanged.
int PutSaveImageInPlace(const SaveImage& image);
// Replaces the running game by the image (the star map must already be
// the image's).
void CommitSaveImage(const SaveImage& image);
