#include "game/saves/save_slots.h"

#include <cstdio>
#include <cstring>

#include "core/content/content_dirs.h"
#include "core/qio/qio.h"
#include "core/qio/stream.h"
#include "core/runtime/log.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/saves/save_place.h"
#include "game/saves/save_services.h"
#include "game/world/system_place.h"
#include "game/state/game_activity.h"
#include "game/state/game_globals.h"

int g_saveIoOk = 0;

namespace {

qio_DirHandle* g_dirOverride = nullptr;

// A save killed between stepping the old game aside and renaming the new
// one into place leaves only the old game under its side name: it is the
// slot's game.
void RecoverSlot(qio_DirHandle* dir, const char* file)
{
    char old[40];
    std::snprintf(old, sizeof old, "%s.old", file);
    if (!FileExistsInDir(dir, file) && FileExistsInDir(dir, old))
        qio_rename(dir, old, dir, file);
}

size_t WriteStream(const void* buf, size_t size, qio_Stream* stream) { return qio_fwrite(buf, 1, size, stream); }
int SyncStream(qio_Stream* stream) { return qio_fsync(qio_streamHandle(stream)); }

}  // namespace

SaveFileIo DefaultSaveFileIo(void) { return SaveFileIo{WriteStream, SyncStream}; }
SaveFileIo g_saveFileIo = DefaultSaveFileIo();

qio_DirHandle* SaveDirectory(void) { return g_dirOverride ? g_dirOverride : g_saveDir; }
void SetSaveDirectory(qio_DirHandle* dir) { g_dirOverride = dir; }

void SaveFileName(uint16_t slot, char* out, size_t size) { std::snprintf(out, size, "vrnsave.%02u", unsigned(slot)); }
void LegacySaveFileName(uint16_t slot, char* out, size_t size)
{
    std::snprintf(out, size, "kelvast2.%02u", unsigned(slot));
}

void EncodeRunningGame(const char* name, std::vector<uint8_t>* out)
{
    // Bring the place up to date first.
    SaveImage image;
    const int16_t locX = GlobData.ipLocationX, locY = GlobData.ipLocationY;
    if (IsInHyperOrQuasispace())
        SaveFlagshipFacing();
    else if (g_savePlaceHooks.inSystem())
        g_savePlaceHooks.saveSystemLocation();
    if ((GameActivity.load() & 0x0CFF) == ACTIVITY_SOLAR_SYSTEM)
        g_savePlaceHooks.storeSystemGroups();

    CaptureStar(&image);
    FillSaveSummary(&image.summary, name);
    CaptureGlobals(&image.globals);
    CaptureGameState(&image);
    // The resume orbit is saved once; the noted location comes back.
    GlobData.inOrbit = 0;
    GlobData.ipLocationX = locX;
    GlobData.ipLocationY = locY;
    CaptureQueues(&image);
    CaptureStarInfo(&image);
    CaptureGroups(&image);

    SaveWriter w;
    EncodeSaveImage(image, &w);
    out->swap(w.bytes);
}

int SaveGame(uint16_t slot, SaveSummary* summary, const char* name)
{
    qio_DirHandle* dir = SaveDirectory();
    if (!dir)
        return 0;
    std::vector<uint8_t> bytes;
    EncodeRunningGame(name, &bytes);
    if (summary) {
        SaveReader r{bytes.data(), bytes.size()};
        ReadSaveSummary(summary, &r, false);
    }

    char file[32], temp[40], old[40];
    SaveFileName(slot, file, sizeof file);
    std::snprintf(temp, sizeof temp, "%s.tmp", file);
    std::snprintf(old, sizeof old, "%s.old", file);
    RecoverSlot(dir, file);
    qio_Stream* stream = qio_fopen(dir, temp, "wb");
    if (!stream)
        return 0;
    g_saveIoOk = 1;
    for (size_t done = 0; done < bytes.size() && g_saveIoOk;) {
        const size_t piece = bytes.size() - done > 4096 ? 4096 : bytes.size() - done;
        if (g_saveFileIo.write(bytes.data() + done, piece, stream) != piece)
            g_saveIoOk = 0;
        done += piece;
    }
    if (qio_fflush(stream) != 0)
        g_saveIoOk = 0;
    // On the disk before it takes the slot's name: a power cut right after
    // the save must not leave the slot empty.
    if (g_saveIoOk && g_saveFileIo.sync(stream) != 0)
        g_saveIoOk = 0;
    if (qio_fclose(stream) != 0)
        g_saveIoOk = 0;
    if (g_saveIoOk) {
        // The file system's rename never replaces a name: the old game steps
        // aside and comes back when the new one cannot take its place.
        qio_unlink(dir, old);
        const bool hadOld = qio_rename(dir, file, dir, old) == 0;
        if (qio_rename(dir, temp, dir, file) != 0) {
            g_saveIoOk = 0;
            if (hadOld)
                qio_rename(dir, old, dir, file);
        } else if (hadOld) {
            qio_unlink(dir, old);
        }
    }
    if (!g_saveIoOk) {
        qio_unlink(dir, temp);
        LogMessage(log_Error, "Saving to slot %u failed; the slot keeps what it held.", unsigned(slot));
        return 0;
    }
    return 1;
}

namespace {

// The whole file, or false when it is missing or too large to be a save.
bool ReadWholeFile(const char* name, std::vector<uint8_t>* out, bool* missing)
{
    *missing = false;
    qio_DirHandle* dir = SaveDirectory();
    if (dir)
        RecoverSlot(dir, name);
    qio_Stream* s = dir ? qio_fopen(dir, name, "rb") : nullptr;
    if (!s) {
        *missing = true;
        return false;
    }
    out->clear();
    uint8_t buf[65536];
    size_t n;
    bool ok = true;
    while ((n = qio_fread(buf, 1, sizeof buf, s)) > 0) {
        if (out->size() + n > SAVE_MAX_FILE_SIZE) {
            LogMessage(log_Error, "Warning: Savegame %s is too large to be a saved game.", name);
            ok = false;
            break;
        }
        out->insert(out->end(), buf, buf + n);
    }
    qio_fclose(s);
    return ok;
}

}  // namespace

int LoadGameFromBytes(const uint8_t* data, size_t size, SaveSummary* summary)
{
    SaveImage image;
    if (!DecodeSaveImage(data, size, &image, summary != nullptr))
        return 0;
    if (summary) {
        *summary = image.summary;
        return 1;
    }
    return PutSaveImageInPlace(image);
}

namespace {

// The slot's saved game, decoded and checked (only its summary with
// `summaryOnly`): the chunked file, else the fixed-layout one. `missing`
// when the slot holds neither file.
bool ReadSlotImage(uint16_t slot, SaveImage* image, bool summaryOnly, bool* missing)
{
    char file[32];
    SaveFileName(slot, file, sizeof file);
    std::vector<uint8_t> bytes;
    bool chunkedMissing;
    if (ReadWholeFile(file, &bytes, &chunkedMissing)) {
        // A file whose summary cannot be read may be a fixed-layout save.
        if (DecodeSaveImage(bytes.data(), bytes.size(), image, true)) {
            *missing = false;
            return summaryOnly || DecodeSaveImage(bytes.data(), bytes.size(), image, false);
        }
    } else if (!chunkedMissing) {
        *missing = false;
        return false;
    }
    LegacySaveFileName(slot, file, sizeof file);
    if (!ReadWholeFile(file, &bytes, missing)) {
        *missing = *missing && chunkedMissing;
        return false;
    }
    return DecodeLegacyFile(bytes.data(), bytes.size(), image, summaryOnly);
}

}  // namespace

int LoadGame(uint16_t slot, SaveSummary* summary)
{
    SaveImage image;
    bool missing;
    if (!ReadSlotImage(slot, &image, summary != nullptr, &missing))
        return 0;
    if (summary) {
        *summary = image.summary;
        return 1;
    }
    return PutSaveImageInPlace(image);
}

SlotState CheckSavedGame(uint16_t slot, bool tryMap)
{
    SaveImage image;
    bool missing;
    if (!ReadSlotImage(slot, &image, false, &missing))
        return missing ? SLOT_EMPTY : SLOT_DAMAGED;
    return !tryMap || MakeSaveImageMap(image, false) ? SLOT_LOADS : SLOT_DAMAGED;
}

int LoadLegacyGame(uint16_t slot, SaveSummary* summary)
{
    char file[32];
    LegacySaveFileName(slot, file, sizeof file);
    std::vector<uint8_t> bytes;
    bool missing;
    if (!ReadWholeFile(file, &bytes, &missing))
        return 0;
    return LoadLegacyGameFromBytes(bytes.data(), bytes.size(), summary);
}
