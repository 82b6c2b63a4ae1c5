// The game-state properties a saved game stores, as one packed bit stream:
// the table of stored properties and their widths, its revisions, and the
// packing and unpacking.
#pragma once

#include <cstdint>
#include <vector>

// A named row stores the property in `bits` bits (1 to 32); a row without a
// name marks where revision `bits` begins, or (0) ends the table.
struct GameStateField {
    const char* name;
    uint32_t bits;
};

constexpr int GAME_STATE_REVISION = 5;
constexpr uint32_t GAME_STATE_BYTES = 309;

extern const GameStateField GameStateFields[];
// The fixed-layout saves' table: revisions 0 and 1 with the battle-group
// offsets at their old places.
const GameStateField* LegacyGameStateFields(void);

// The display name of a revision ("?" for an unknown one).
const char* GameStateRevisionName(int revision);

uint32_t CountGameStateBits(const GameStateField* table, int revision);
// The revision whose stream is exactly `byteCount` bytes long, else -1.
int FindGameStateRevision(const GameStateField* table, uint32_t byteCount);

// Packs every named row (the live properties) into a new buffer that the
// caller frees with HFree; 1.
int serialiseGameState(const GameStateField* table, uint8_t** out, uint32_t* outSize);
// Unpacks a stream of the revision into the live properties; 0 (nothing
// changed) when the stream is too short.
int deserialiseGameState(const GameStateField* table, const uint8_t* buf, uint32_t size, int revision);

// The same two steps over plain values, for loaders that check a whole file
// before anything of the running game changes.
struct GameStateValue {
    const char* name;
    uint32_t value;
};
void PackGameState(const GameStateField* table, const std::vector<uint32_t>& values, std::vector<uint8_t>* out);
// False when the stream is too short; otherwise one value per named row.
bool UnpackGameState(const GameStateField* table, const uint8_t* buf, uint32_t size, int revision,
                     std::vector<GameStateValue>* out);
