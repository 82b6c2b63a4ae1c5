// Saving to and loading from the numbered slots of the save directory:
// slots 0 to 49 and the quick-save slot 50.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/saves/save_summary.h"

struct qio_DirHandle;
struct qio_Stream;

constexpr uint16_t QUICK_SAVE_SLOT = 50;
constexpr uint16_t NUM_SAVE_SLOTS = 51;

// "vrnsave.%02u" and the fixed-layout "kelvast2.%02u".
void SaveFileName(uint16_t slot, char* out, size_t size);
void LegacySaveFileName(uint16_t slot, char* out, size_t size);

// How a save reaches the disk. A test replaces `write` to fail part-way.
struct SaveFileIo {
    size_t (*write)(const void* buf, size_t size, qio_Stream* stream);
    // Puts the written file on the disk: 0 on success.
    int (*sync)(qio_Stream* stream);
};
SaveFileIo DefaultSaveFileIo(void);
extern SaveFileIo g_saveFileIo;

// Cleared by the first short write of a save; set when a save starts.
extern int g_saveIoOk;

// The directory saves go to (the program's save directory unless a test
// sets another).
qio_DirHandle* SaveDirectory(void);
void SetSaveDirectory(qio_DirHandle* dir);

// Writes the slot from the running game: 1 on success, 0 on failure. The
// file is written under a temporary name and renamed into place, so a
// failed save leaves the slot's old game as it was. `summary` receives the
// summary written.
int SaveGame(uint16_t slot, SaveSummary* summary, const char* name);
// The bytes a save of the running game would write.
void EncodeRunningGame(const char* name, std::vector<uint8_t>* out);

// With `summary`, reads only the slot's summary (1 when readable) and
// changes nothing. Otherwise loads the slot into the running game: 1 when
// loaded; on 0 the running game is unchanged.
int LoadGame(uint16_t slot, SaveSummary* summary);
// Whether the slot's game would load: read whole and checked, and with
// `tryMap` its star map made and the running one put back (the running
// game is left as it was).
enum SlotState { SLOT_EMPTY, SLOT_DAMAGED, SLOT_LOADS };
SlotState CheckSavedGame(uint16_t slot, bool tryMap);
// The same over a file's bytes (for tests and the fuzz target).
int LoadGameFromBytes(const uint8_t* data, size_t size, SaveSummary* summary);
// The fixed-layout saves of the predecessor.
int LoadLegacyGame(uint16_t slot, SaveSummary* summary);
int LoadLegacyGameFromBytes(const uint8_t* data, size_t size, SaveSummary* summary);
