/*
 * Stores fleet battle teams as files and lists them. SaveTeamFile forms the file name with
 * TeamFileName, turns the team into bytes and hands both to WriteFileReplacing, which swaps the
 * finished file into place. LoadTeamFile reads one back by file name, and ListTeamFiles copies the
 * directory's names into memory that the caller returns through FreeTeamFileList.
 */
#include "game/fleetbattle/team_files.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/qio/dir_list.h"
#include "core/qio/qio.h"
#include "core/qio/stream.h"
#include "core/runtime/memory.h"
#include "game/fleetbattle/duelvane_setup.h"

void TeamFileName(const char* teamName, char* out, size_t size)
{
    static const char kSuffix[] = ".mle";
    if (size == 0)
        return;
    size_t n = 0;
    // Leaves room for the suffix and the final zero: a 256-byte buffer takes 251 characters of the
    // name, then ".mle" and the zero. A buffer of 5 bytes or less takes none.
    const size_t room = size > sizeof kSuffix ? size - sizeof kSuffix : 0;
    for (const char* p = teamName; *p && n < room; ++p) {
        if (*p == '/' || *p == '\\')
            continue;
        if (p[0] == '.' && p[1] == '.') {
            // Drop the whole run of dots so that no ".." is formed anew.
            while (p[1] == '.')
                ++p;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
    std::strncat(out, kSuffix, size - 1 - n);
}

bool WriteFileReplacing(qio_DirHandle* dir, const char* fileName, const uint8_t* bytes, size_t size)
{
    char temp[300];
    // The limit also covers the ".old" name built below, which is as long as the ".tmp" one. A
    // name too long fails before a file is touched.
    if (std::snprintf(temp, sizeof temp, "%s.tmp", fileName) >= int(sizeof temp) - 4)
        return false;
    qio_Stream* stream = qio_fopen(dir, temp, "wb");
    if (!stream)
        return false;
    bool ok = qio_fwrite(bytes, 1, size, stream) == size;
    // The call stands before "&& ok" so that flush and close run even after a failed write; the
    // stream must be closed in either case.
    ok = qio_fflush(stream) == 0 && ok;
    ok = qio_fclose(stream) == 0 && ok;
    if (ok) {
        // The file system's rename never replaces a name: the old file steps
        // aside first and comes back when the new one cannot take its place.
        char old[300];
        std::snprintf(old, sizeof old, "%s.old", fileName);
        qio_unlink(dir, old);
        // A failure here normally means there was no earlier file, so there is nothing to bring
        // back later.
        const bool hadOld = qio_rename(dir, fileName, dir, old) == 0;
        ok = qio_rename(dir, temp, dir, fileName) == 0;
        if (hadOld) {
            if (ok)
                qio_unlink(dir, old);
            else
                qio_rename(dir, old, dir, fileName);
        }
    }
    if (!ok)
        qio_unlink(dir, temp);
    return ok;
}

bool SaveTeamFile(qio_DirHandle* dir, const DuelvaneTeam* team, char* savedName, size_t savedNameSize)
{
    char name[256];
    TeamFileName(team->name, name, sizeof name);
    // The name is handed out before writing, so the caller has it even when the save fails.
    if (savedName && savedNameSize) {
        std::strncpy(savedName, name, savedNameSize - 1);
        savedName[savedNameSize - 1] = '\0';
    }
    uint8_t bytes[DUELVANE_TEAM_FILE_SIZE];
    DuelvaneTeam_toBytes(team, bytes);
    return WriteFileReplacing(dir, name, bytes, sizeof bytes);
}

bool LoadTeamFile(qio_DirHandle* dir, const char* fileName, DuelvaneTeam* team)
{
    qio_Stream* stream = qio_fopen(dir, fileName, "rb");
    if (!stream)
        return false;
    const bool ok = DuelvaneTeam_read(team, stream) == 0;
    qio_fclose(stream);
    return ok;
}

TeamFileList ListTeamFiles(qio_DirHandle* dir)
{
    TeamFileList result{nullptr, 0};
    qio_DirList* list = dir ? qio_getDirList(dir, "", ".mle", qio_MATCH_SUFFIX) : nullptr;
    if (!list)
        return result;
    // Capped because count is 16 bits wide. An empty list still gets an array of one entry.
    const int n = list->numNames < 0xFFFF ? list->numNames : 0xFFFF;
    result.names = static_cast<char**>(HCalloc(sizeof(char*) * size_t(n > 0 ? n : 1)));
    for (int i = 0; i < n; ++i) {
        const size_t len = std::strlen(list->names[i]);
        result.names[result.count] = static_cast<char*>(HMalloc(len + 1));
        std::memcpy(result.names[result.count], list->names[i], len + 1);
        ++result.count;
    }
    qio_freeDirList(list);
    return result;
}

void FreeTeamFileList(TeamFileList* list)
{
    for (uint16_t i = 0; i < list->count; ++i)
        HFree(list->names[i]);
    HFree(list->names);
    list->names = nullptr;
    list->count = 0;
}
