// Battle groups: the alien groups of a star system kept between visits in
// the state files "RANDGRPINFO" (the random groups of the system being
// visited, with its interplanetary group block) and "DEFGRPINFO" (the
// defined groups of the story's systems, one record per system). Also the
// random groups of an ordinary system and the species that owns a system.
//
// The files come back from saved games, so every read is bounded by the
// file's length and every offset, count and race index is checked; a bad
// record is refused (treated as absent or stale), never followed.
#pragma once

#include <cstdint>

#include "game/state/ip_group.h"

struct StateFile;
struct ShipFragment;
struct LinkQueue;

constexpr unsigned MAX_GROUP_NUMBER = 64;
constexpr unsigned MAX_GROUP_SHIPS = 14;
constexpr unsigned MAX_IP_GROUPS = 32;
constexpr uint32_t GROUP_FILE_HEADER_SIZE = 268;
constexpr uint32_t GROUP_SHIP_RECORD_SIZE = 16;
constexpr uint32_t IP_GROUP_RECORD_SIZE = 16;
constexpr uint16_t GROUP_NO_STAR = 0xFFFF;

struct GroupFileHeader {
    uint8_t groupCount;  // highest group number written
    uint8_t expiryDay;
    uint8_t expiryMonth;
    uint16_t starNumber;  // index in the star array; 0xFFFF none
    uint16_t expiryYear;
    uint32_t offsets[MAX_GROUP_NUMBER + 1];  // [0] the group block; 0 absent
};

// What the battle groups ask of the solar system being visited. The
// solar-system code fills the slots; empty slots mean a system without
// planets.
struct GroupSystemServices {
    unsigned (*planetCount)(void);
    // The planet's outer-system location, x in the low and y in the high 16 bits.
    uint32_t (*planetIpLocation)(unsigned planet);
};
extern GroupSystemServices g_groupSystemServices;

// Race index of the ships of the last encounter, set when its battle ends
// (a peaceful end leaves -1, as building the battle sides set it); the
// system entered next makes that race's groups pursue. -1 none.
extern int16_t g_lastEncounterRace;
extern uint8_t g_currentGroupNumber;  // the group being met; 0 none
extern uint32_t g_systemOwnerSpecies;

// One header or record at the file position. Loads are bounded by the
// file's length and false on a short or invalid record (the header then
// holds an empty record).
bool LoadGroupFileHeader(StateFile* file, GroupFileHeader* header);
bool SaveGroupFileHeader(StateFile* file, const GroupFileHeader* header);
bool LoadGroupShip(StateFile* file, ShipFragment* ship);
bool SaveGroupShip(StateFile* file, const ShipFragment* ship);
bool LoadIpGroupRecord(StateFile* file, IpGroup* group);
bool SaveIpGroupRecord(StateFile* file, const IpGroup* group);

// A new zeroed group of the race appended to the queue; null when no race
// record has that index or the queue is full.
IpGroup* AddIpGroup(LinkQueue* queue, unsigned raceIndex);

void ResetGroupFiles(int both);
void DeleteGroupFiles(void);
// offset -1 appends a new "DEFGRPINFO" record; group 255 writes the group
// block. Returns the record's offset (unchanged when nothing was written).
int32_t StoreSystemGroups(int32_t offset, unsigned group);
// group 255: the interplanetary groups; n: group n's ships into the NPC
// ship queue; 0: restores the group block after a meeting.
bool LoadSystemGroups(int32_t offset, unsigned group);
void GenerateRandomGroups(void);
uint32_t FindSystemOwnerRace(void);
