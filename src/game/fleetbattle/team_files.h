// Team files "<name>.mle" in the directory of teams: the file name formed
// from a team name, reading, writing through a temporary file, and the
// list of team files.
#pragma once

#include <cstddef>
#include <cstdint>

struct qio_DirHandle;
struct DuelvaneTeam;

// "<name>.mle" from a team name, with path separators and ".." removed so
// that the name cannot leave the directory; at most `size` - 1 characters.
void TeamFileName(const char* teamName, char* out, size_t size);

// Writes `size` bytes as `fileName` in `dir` through a temporary file that
// is renamed into place: a failed write leaves the old file as it was.
bool WriteFileReplacing(qio_DirHandle* dir, const char* fileName, const uint8_t* bytes, size_t size);

// Saves the team under the file name formed from its name. False when the
// file could not be written (nothing is left behind then).
bool SaveTeamFile(qio_DirHandle* dir, const DuelvaneTeam* team, char* savedName, size_t savedNameSize);

// Reads a team file (its first 69 bytes); false when it cannot be opened
// or is too short.
bool LoadTeamFile(qio_DirHandle* dir, const char* fileName, DuelvaneTeam* team);

// The names of the team files in `dir`, sorted; free with FreeTeamFileList.
struct TeamFileList {
    char** names;
    uint16_t count;
};
TeamFileList ListTeamFiles(qio_DirHandle* dir);
void FreeTeamFileList(TeamFileList* list);
