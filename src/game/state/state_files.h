// The in-memory state files "STARINFO", "RANDGRPINFO" and "DEFGRPINFO":
// growable buffers read and written like files, which saved games copy
// whole.
#pragma once

#include <cstdint>

struct StateFile {
    const char* name;
    uint32_t sizeHint;
    int32_t openCount;
    uint8_t* data;
    uint32_t length;
    uint32_t capacity;
    uint32_t position;
};

enum StateFileIndex { STARINFO_FILE = 0, RANDGRPINFO_FILE = 1, DEFGRPINFO_FILE = 2, NUM_STATE_FILES = 3 };

// A state file never grows past this; a write that would is refused.
constexpr uint32_t MAX_STATE_FILE_SIZE = 16u << 20;

constexpr uint32_t WORLD_SCAN_RECORD_SIZE = 108;

StateFile* StateFile_open(unsigned index, const char* mode);
void StateFile_close(StateFile* file);
void StateFile_delete(unsigned index);
uint32_t StateFile_length(const StateFile* file);
uint16_t StateFile_read(void* dst, uint16_t size, uint16_t count, StateFile* file);
uint16_t StateFile_write(const void* src, uint16_t size, uint16_t count, StateFile* file);
bool StateFile_seek(StateFile* file, int32_t offset, int whence);
// The file record (for saved games and tests).
StateFile* StateFile_get(unsigned index);

// What the solar-system visit tells about the current world.
struct WorldScanPlace {
    unsigned starIndex;  // position in the star array
    unsigned planetIndex;  // current planet, from 0
    int moonIndex;  // -1 on the planet itself
    unsigned planetCount;
    const uint8_t* moonCounts;  // per planet
};

struct WorldScanData {
    uint32_t retrievedMasks[3];
    uint8_t nodes[3][32];
};

void InitStarInfo(void);
void UninitStarInfo(void);
// The length of STARINFO's index of the stars: a word for each hyperspace
// star of the running map. The records of the systems follow it.
uint32_t StarInfoIndexBytes(void);
// False when the star's index entry or the world's record lies outside the
// file: a crafted offset is refused and the scan data stays cleared.
bool LoadWorldScanInfo(const WorldScanPlace& place, WorldScanData* out);
bool SaveWorldScanInfo(const WorldScanPlace& place, const WorldScanData& data);
// The same for the world of the current solar-system visit; false outside
// a system.
bool LoadWorldScanInfo(WorldScanData* out);
bool SaveWorldScanInfo(const WorldScanData& data);
