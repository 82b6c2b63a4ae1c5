// The summary of a saved game: what the save/load screen shows of a slot,
// and the first chunk of the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/state/game_globals.h"

struct SaveWriter;
struct SaveReader;

struct SaveSummary {
    DurUruru sis;  // its x and y unshifted
    uint8_t activity;
    uint8_t flags;
    uint8_t day;
    uint8_t month;
    uint16_t year;  // 0: the slot holds no readable game
    uint8_t sorvaneCredit[2];
    uint8_t escortCount;
    uint8_t deviceCount;
    uint8_t escortSpecies[12];
    uint8_t devices[16];
    char name[64];
    char legacyMarker[16];
    char legacyName[32];
    uint8_t resolutionFactor;
};

// The activity codes a summary adds to the activity byte.
constexpr uint8_t SUMMARY_QUASISPACE = 6;
constexpr uint8_t SUMMARY_IN_ORBIT = 7;
constexpr uint8_t SUMMARY_STARBASE = 8;

constexpr uint32_t SUMMARY_SIZE_BASE = 160;
constexpr uint32_t SUMMARY_FIXED_BYTES = 217;
constexpr int SAVE_NAME_MAX = 63;

// A saved place lies on the map: x and y from 0 to the map's edge, in
// logical units of resolution factor 0 (16 per star-map unit).
constexpr int32_t SAVE_MAP_LIMIT = 10000 * 16;
// The last year a saved date may hold.
constexpr unsigned SAVE_LAST_YEAR = 9999;
// Whether a flagship place (at the running resolution factor) lies on the
// map, and whether a day, month and year make a date of the game.
bool SavedLocationOnMap(int32_t logX, int32_t logY);
bool IsSavedDate(unsigned day, unsigned month, unsigned year);

// The magics of the chunked files this program reads.
enum SaveMagicKind { SAVE_KIND_CURRENT = 0, SAVE_KIND_BRIM = 1, SAVE_KIND_QZV3 = 2 };

// Fills the summary from the running game (the live DurUruru, clock, escorts,
// devices, the saved place) with the typed name.
void FillSaveSummary(SaveSummary* summary, const char* name);
void WriteSummaryChunk(const SaveSummary& summary, SaveWriter* out);
// Reads the magic and the "Summ" chunk. Gives the magic kind, or -1 when the
// file is not one of the readable kinds or its summary is broken.
int ReadSaveSummary(SaveSummary* summary, SaveReader* in, bool predecessor);
// The flagship's record of a summary, from its position to its three names
// (`nameBytes` each, not terminated here): the same in every layout.
void ReadFlagshipRecord(SaveReader* in, DurUruru* flagship, size_t nameBytes);

// The device numbers on board in ascending order, at most `max`.
unsigned ListDevicesOnBoard(uint8_t* out, unsigned max);

// Position conversion of the predecessor saves (universe units of the old
// format to the flagship's logical units).
int32_t PredecessorToLogX(int32_t x);
int32_t PredecessorToLogY(int32_t y);
