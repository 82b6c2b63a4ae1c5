// The battle groups of a saved game: the two group files read into the
// image ("Grps" for the interplanetary block of the random groups, "BtGp"
// for each record), their chunks, the checked chunk readers, and the files
// built anew from a checked image. Offsets are never saved: the files are
// laid out again on loading.
#include <cstring>

#include "core/runtime/log.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_image.h"
#include "game/world/battle_groups.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

namespace {

// The story's battle groups by their index 1 to 14.
constexpr const char* kGroupKeys[SAVE_LAST_BATTLE_GROUP] = {
    "RINDAK_GRPOFFS",   "FENLIM_GRPOFFS",   "SORVANE0_GRPOFFS",      "SORVANE1_GRPOFFS", "SORVANE2_GRPOFFS",
    "SORVANE3_GRPOFFS", "SORVANE4_GRPOFFS", "SORVANE5_GRPOFFS",      "SORVANE6_GRPOFFS", "SORVANE7_GRPOFFS",
    "SORVANE8_GRPOFFS", "XANDREL_PROBE_GRPOFFS", "COLONY_GRPOFFS", "VALDECOR_GRPOFFS",
};

// Logs the reason and gives false, so a check can refuse the file with a single `return
// Refuse(...)`.
bool Refuse(const char* what)
{
    LogMessage(log_Error, "Warning: Savegame is corrupt: %s", what);
    return false;
}

// ---- Reading the files ----

bool ReadBytes(StateFile* f, uint32_t at, void* out, uint32_t n)
{
    // Asking for `length - at < n` once `at` is known to lie inside the file avoids the sum `at +
    // n`, which could wrap for a damaged offset. With a length of 100, two bytes at 98 pass and
    // two bytes at 99 do not.
    if (at > f->length || f->length - at < n || !StateFile_seek(f, static_cast<int32_t>(at), 0))
        return false;
    // The count goes to StateFile_read as 16 bits, so `n` must stay below 65536; the callers here
    // ask for one or two bytes. After a read the position is just past those bytes, which the
    // record loaders called next rely on.
    return n == 0 || StateFile_read(out, static_cast<uint16_t>(n), 1, f) == 1;
}

// The header's bytes at `at`, whatever they hold.
bool ReadHeaderBytes(StateFile* f, uint32_t at, GroupFileHeader* h)
{
    return at <= f->length && f->length - at >= GROUP_FILE_HEADER_SIZE &&
           StateFile_seek(f, static_cast<int32_t>(at), 0) && LoadGroupFileHeader(f, h);
}

// The check used when the running game is captured. ReadRecord takes `groupCount` as the last
// index into `offsets`, so a count past MAX_GROUP_NUMBER has to be turned down before that loop
// runs.
bool ReadHeader(StateFile* f, uint32_t at, GroupFileHeader* h)
{
    if (!ReadHeaderBytes(f, at, h) || h->groupCount > MAX_GROUP_NUMBER)
        return false;
    return h->starNumber == GROUP_NO_STAR || h->starNumber < NUM_STAR_RECORDS;
}

// A group's ships at the offset; an absent or unreadable list is an empty
// group, so that the groups keep their numbers.
SavedBattleGroup ReadBattleGroup(StateFile* f, uint32_t offset)
{
    SavedBattleGroup g{};
    uint8_t head[2];
    // Offset 0 stands for a group without a list. All three cases give the zeroed group, race 0
    // and no ships.
    if (offset == 0 || !ReadBytes(f, offset, head, 2) || head[0] > SAVE_LAST_RACE)
        return g;
    g.race = head[0];
    // A count above the limit is taken as damage: the group keeps its race but gets no ships,
    // rather than being cut to the limit.
    const unsigned count = head[1] > MAX_GROUP_SHIPS ? 0 : head[1];
    uint32_t at = offset + 2;
    // Each entry is a race byte followed by the ship record. `at` moves on in the loop header, so
    // a ship passed over with `continue` still leads to the next entry.
    for (unsigned i = 0; i < count; ++i, at += 1 + GROUP_SHIP_RECORD_SIZE) {
        uint8_t race;
        ShipFragment ship{};
        // LoadGroupShip reads on from where ReadBytes left the file, right behind the race byte.
        // When the list runs out, the ships read so far are kept.
        if (!ReadBytes(f, at, &race, 1) || !LoadGroupShip(f, &ship))
            break;
        if (race > SAVE_LAST_RACE || ship.raceIndex > SAVE_LAST_RACE)
            continue;
        g.ships.push_back(SavedGroupShip{race, ship.captainIndex, ship.raceIndex, ship.slot, ship.crew, ship.maxCrew,
                                         ship.energy, ship.maxEnergy});
    }
    return g;
}

// Reads one record, header and groups, for CaptureGroups. A damaged header gives false and leaves
// `*r` untouched; a damaged group inside a good record becomes an empty one.
bool ReadRecord(StateFile* f, uint32_t offset, uint32_t index, SavedGroupRecord* r)
{
    GroupFileHeader h;
    if (!ReadHeader(f, offset, &h)) {
        LogMessage(log_Warning, "Saving: the battle group record %u at %u of %s is damaged; it is left out",
                   unsigned(index), unsigned(offset), f->name);
        return false;
    }
    *r = SavedGroupRecord{index, 0, h.starNumber, h.expiryDay, h.expiryMonth, h.expiryYear, {}};
    // Slot 0 of `offsets` belongs to the interplanetary block, so groups count from 1 and group i
    // ends up at `groups[i - 1]`.
    for (unsigned i = 1; i <= h.groupCount; ++i)
        r->groups.push_back(ReadBattleGroup(f, h.offsets[i]));
    return true;
}

// An interplanetary group record in the order of "IGpQ".
SavedIpGroup BlockRecordOf(const IpGroup& g)
{
    // Thirteen bytes, with the two-byte values low byte first: a counter of 258 (0x0102) becomes
    // 02 01. BuildRandomGroupFile and the range checks of ReadGroupChunk use the same positions,
    // so a change here must be made in all three.
    SavedIpGroup b{};
    uint8_t* p = b.bytes;
    p[0] = static_cast<uint8_t>(g.counter);
    p[1] = static_cast<uint8_t>(g.counter >> 8);
    p[2] = g.race;
    p[3] = g.sysLoc;
    p[4] = g.task;
    p[5] = g.inSystem;
    p[6] = g.dest;
    p[7] = g.orbitPos;
    p[8] = g.groupNumber;
    p[9] = static_cast<uint8_t>(g.locX);
    // The cast to unsigned makes the shift work on the bit pattern: -2 is 0xFFFE and is stored as
    // FE FF.
    p[10] = static_cast<uint8_t>(static_cast<uint16_t>(g.locX) >> 8);
    p[11] = static_cast<uint8_t>(g.locY);
    p[12] = static_cast<uint8_t>(static_cast<uint16_t>(g.locY) >> 8);
    return b;
}

void ReadGroupBlock(StateFile* f, const GroupFileHeader& h, SaveImage* image)
{
    // Set even when the header names no block, because GroupChunksAreWhole wants a block beside
    // every random record. Such a block is saved as a chunk holding just the current group's
    // number.
    image->hasGroupBlock = true;
    uint8_t head[2];
    if (h.offsets[0] == 0 || !ReadBytes(f, h.offsets[0], head, 2))
        return;
    image->groupBlockCurrent = head[0] <= MAX_GROUP_NUMBER ? head[0] : 0;
    // Unlike a battle group's ship count, a count that is too large is cut to the limit, and the
    // groups up to there are still read.
    const unsigned count = head[1] > SAVE_MAX_IP_GROUPS ? SAVE_MAX_IP_GROUPS : head[1];
    uint32_t at = h.offsets[0] + 2;
    for (unsigned i = 0; i < count; ++i, at += 1 + IP_GROUP_RECORD_SIZE) {
        uint8_t race;
        IpGroup g{};
        if (!ReadBytes(f, at, &race, 1) || !LoadIpGroupRecord(f, &g))
            break;
        // Both the race byte in front of the record and the race inside it must lie within the
        // race queue; the groups after a dropped one move up.
        if (race > SAVE_LAST_RACE || g.race > SAVE_LAST_RACE)
            continue;
        image->groupBlock.push_back(SavedBlockGroup{race, BlockRecordOf(g)});
    }
}

// ---- Writing the files ----

bool WriteBytes(StateFile* f, uint32_t at, const void* src, uint32_t n)
{
    return StateFile_seek(f, static_cast<int32_t>(at), 0) &&
           (n == 0 || StateFile_write(src, static_cast<uint16_t>(n), 1, f) == 1);
}

// Appends the groups of a record to the end of the file and notes their offsets in `h`. That
// changes the header in memory alone, so the caller has to write it to the file again afterwards.
void WriteGroupList(StateFile* f, GroupFileHeader* h, const SavedGroupRecord& r)
{
    unsigned number = 0;
    for (const SavedBattleGroup& g : r.groups) {
        // Group numbers start at 1 because slot 0 is the interplanetary block; groups past the
        // last slot have no place in the header and are dropped.
        if (++number > MAX_GROUP_NUMBER)
            break;
        const uint32_t at = f->length;
        const uint8_t head[2] = {g.race, static_cast<uint8_t>(g.ships.size())};
        if (!WriteBytes(f, at, head, 2))
            return;
        // Entered in the header once the group's two leading bytes are in the file, so a failed
        // write leaves the header without an offset for a group that is not there.
        h->offsets[number] = at;
        h->groupCount = static_cast<uint8_t>(number);
        for (const SavedGroupShip& s : g.ships) {
            ShipFragment ship{};
            ship.captainIndex = s.captainIndex;
            ship.raceIndex = s.raceIndex;
            ship.slot = s.slot;
            ship.crew = s.crew;
            ship.maxCrew = s.maxCrew;
            ship.energy = s.energy;
            ship.maxEnergy = s.maxEnergy;
            if (!WriteBytes(f, f->length, &s.race, 1) || !SaveGroupShip(f, &ship))
                return;
        }
    }
}

// A header with the record's star and expiry date but no groups: count and offsets stay zero until
// WriteGroupList fills them in.
GroupFileHeader HeaderOf(const SavedGroupRecord& r)
{
    GroupFileHeader h{};
    h.starNumber = r.starIndex;
    h.expiryDay = r.expiryDay;
    h.expiryMonth = r.expiryMonth;
    h.expiryYear = r.expiryYear;
    return h;
}

void BuildRandomGroupFile(const SaveImage& image)
{
    StateFile* f = StateFile_open(RANDGRPINFO_FILE, "wb");
    if (!f)
        return;
    const SavedGroupRecord* random = nullptr;
    for (const SavedGroupRecord& r : image.groupRecords)
        if (r.index == 0)
            random = &r;
    // Without a random record the file still gets a header, one with no star and no groups.
    GroupFileHeader h{};
    h.starNumber = GROUP_NO_STAR;
    if (random)
        h = HeaderOf(*random);
    // This first header holds the place. It makes the file long enough that the lists appended at
    // `f->length` begin behind it; the finished header replaces it at the end.
    if (!StateFile_seek(f, static_cast<int32_t>(0), 0) || !SaveGroupFileHeader(f, &h)) {
        StateFile_close(f);
        return;
    }
    // For an empty block `offsets[0]` stays 0, which ReadGroupBlock takes as a block without
    // groups.
    if (image.hasGroupBlock && !image.groupBlock.empty()) {
        h.offsets[0] = f->length;
        const uint8_t head[2] = {image.groupBlockCurrent, static_cast<uint8_t>(image.groupBlock.size())};
        WriteBytes(f, f->length, head, 2);
        for (const SavedBlockGroup& b : image.groupBlock) {
            const uint8_t* p = b.record.bytes;
            IpGroup g{};
            // The reverse of BlockRecordOf: the bytes 02 01 give 258 again.
            g.counter = static_cast<uint16_t>(p[0] | (p[1] << 8));
            g.race = p[2];
            g.sysLoc = p[3];
            g.task = p[4];
            g.inSystem = p[5];
            g.dest = p[6];
            g.orbitPos = p[7];
            g.groupNumber = p[8];
            // The cast to 16 signed bits brings the sign back: FE FF is 0xFFFE, which is -2.
            g.locX = static_cast<int16_t>(p[9] | (p[10] << 8));
            g.locY = static_cast<int16_t>(p[11] | (p[12] << 8));
            if (!WriteBytes(f, f->length, &b.race, 1) || !SaveIpGroupRecord(f, &g))
                break;
        }
    }
    if (random)
        WriteGroupList(f, &h, *random);
    // The offsets are known only now that the lists are written. Without this second write the
    // file would keep the header that names no list.
    StateFile_seek(f, static_cast<int32_t>(0), 0);
    SaveGroupFileHeader(f, &h);
    StateFile_close(f);
}

void BuildDefinedGroupFile(const SaveImage& image)
{
    StateFile* f = StateFile_open(DEFGRPINFO_FILE, "wb");
    if (!f)
        return;
    const uint8_t zero = 0;
    // One byte of filler keeps offset 0 free, since a story offset or `battleGroupRef` of 0 means
    // no group. The first record therefore begins at offset 1.
    WriteBytes(f, 0, &zero, 1);
    // A story group the file holds no record of has none: its offset would
    // point into the rebuilt file at some other group.
    for (const char* key : kGroupKeys)
        setGameState(key, 0);
    // Index 0 is the record of the random groups, which BuildRandomGroupFile puts in its own file.
    for (const SavedGroupRecord& r : image.groupRecords) {
        if (r.index == 0)
            continue;
        // As in the random file, the header is written once to hold its place and again when
        // WriteGroupList has filled in the offsets, which count from the start of the file and not
        // from the record.
        const uint32_t at = f->length;
        GroupFileHeader h = HeaderOf(r);
        if (!StateFile_seek(f, static_cast<int32_t>(at), 0) || !SaveGroupFileHeader(f, &h))
            break;
        WriteGroupList(f, &h, r);
        StateFile_seek(f, static_cast<int32_t>(at), 0);
        SaveGroupFileHeader(f, &h);
        // Index 1 belongs to the first key, hence the step down by one. The game state now names
        // the record's place in the new file, replacing any offset that came with the save.
        if (r.index >= 1 && r.index <= SAVE_LAST_BATTLE_GROUP)
            setGameState(kGroupKeys[r.index - 1], static_cast<int>(at));
        // ApplyGroups has set the reference to 0 beforehand, so it stays 0 when no record is
        // marked as the one the player is at.
        if (r.current)
            GlobData.battleGroupRef = at;
    }
    StateFile_close(f);
}

// Compares two records by value, down to each ship. The sizes are compared before the elements, so
// the indexes into `b` stay in range.
bool SameRecord(const SavedGroupRecord& a, const SavedGroupRecord& b)
{
    if (a.index != b.index || a.current != b.current || a.starIndex != b.starIndex || a.expiryDay != b.expiryDay ||
        a.expiryMonth != b.expiryMonth || a.expiryYear != b.expiryYear || a.groups.size() != b.groups.size())
        return false;
    for (size_t g = 0; g < a.groups.size(); ++g) {
        const SavedBattleGroup &x = a.groups[g], &y = b.groups[g];
        if (x.race != y.race || x.ships.size() != y.ships.size())
            return false;
        for (size_t i = 0; i < x.ships.size(); ++i) {
            const SavedGroupShip &p = x.ships[i], &q = y.ships[i];
            if (p.race != q.race || p.captainIndex != q.captainIndex || p.raceIndex != q.raceIndex ||
                p.slot != q.slot || p.crew != q.crew || p.maxCrew != q.maxCrew || p.energy != q.energy ||
                p.maxEnergy != q.maxEnergy)
                return false;
        }
    }
    return true;
}

void WriteRecordChunk(const SavedGroupRecord& r, SaveWriter* out)
{
    // The payload is 12 bytes of header, 2 for each group and 10 for each ship, so one group of
    // three ships makes 12 + 2 + 30 = 44. ReadGroupChunk takes the fields in this same order, and
    // the two must change together.
    const size_t at = out->beginChunk("BtGp");
    out->u32(r.index);
    out->u8(r.current);
    out->u16(r.starIndex);
    out->u8(r.expiryDay);
    out->u8(r.expiryMonth);
    out->u16(r.expiryYear);
    out->u8(static_cast<uint8_t>(r.groups.size()));
    for (const SavedBattleGroup& g : r.groups) {
        out->u8(g.race);
        out->u8(static_cast<uint8_t>(g.ships.size()));
        for (const SavedGroupShip& s : g.ships) {
            out->u8(s.race);
            out->u8(s.captainIndex);
            out->u8(s.raceIndex);
            out->u8(s.slot);
            out->u16(s.crew);
            out->u16(s.maxCrew);
            out->u8(s.energy);
            out->u8(s.maxEnergy);
        }
    }
    out->endChunk(at);
}

// An image that holds no group records yet.
void ClearGroupRecords(SaveImage* image)
{
    // The raw file bytes in `randGroups` and `defGroups` are left alone: ReadLegacyGroupFiles
    // clears the records first and then reads those bytes.
    image->hasGroups = false;
    image->hasGroupBlock = false;
    image->groupBlockCurrent = 0;
    image->groupBlock.clear();
    image->groupRecords.clear();
}

}  // namespace

// Fills the image from the running game's two group files. A file that is absent, empty or damaged
// adds nothing and does not stop the capture.
void CaptureGroups(SaveImage* image)
{
    ClearGroupRecords(image);
    if (StateFile* f = StateFile_open(RANDGRPINFO_FILE, "rb")) {
        GroupFileHeader h;
        // The block and the random record hang on this same header check, so they are captured
        // together or not at all, as GroupChunksAreWhole demands on loading.
        if (f->length != 0 && f->data && ReadHeader(f, 0, &h)) {
            image->hasGroups = true;
            ReadGroupBlock(f, h, image);
            SavedGroupRecord r;
            if (ReadRecord(f, 0, 0, &r))
                image->groupRecords.push_back(r);
        }
        StateFile_close(f);
    }
    if (StateFile* f = StateFile_open(DEFGRPINFO_FILE, "rb")) {
        if (f->length != 0 && f->data) {
            for (uint32_t i = 1; i <= SAVE_LAST_BATTLE_GROUP; ++i) {
                // The file has no directory of its own: the records are found through the offsets
                // in the game state.
                const uint32_t offset = getGameState(kGroupKeys[i - 1]);
                SavedGroupRecord r;
                if (offset == 0 || !ReadRecord(f, offset, i, &r))
                    continue;
                // Offsets are not saved, so the record the player is at is marked with a flag,
                // from which BuildDefinedGroupFile sets the reference again. A reference of 0
                // marks none, because offset 0 was passed over above.
                r.current = offset == GlobData.battleGroupRef ? 1 : 0;
                image->groupRecords.push_back(r);
                image->hasGroups = true;
            }
        }
        StateFile_close(f);
    }
}

void WriteGroupChunks(const SaveImage& image, SaveWriter* out)
{
    // The chunk carries no count of its groups; the reader works it out from the chunk's size.
    if (image.hasGroupBlock) {
        const size_t at = out->beginChunk("Grps");
        out->u8(image.groupBlockCurrent);
        for (const SavedBlockGroup& b : image.groupBlock) {
            out->u8(b.race);
            out->raw(b.record.bytes, sizeof b.record.bytes);
        }
        out->endChunk(at);
    }
    for (const SavedGroupRecord& r : image.groupRecords)
        WriteRecordChunk(r, out);
}

bool ReadGroupChunk(SaveReader* in, const char tag[4], SaveImage* image)
{
    image->hasGroups = true;
    if (std::memcmp(tag, "Grps", 4) == 0) {
        // One byte for the current group, then 14 for each group, a race and its 13-byte record:
        // 29 bytes hold two groups, 30 are refused. Testing for an empty chunk first keeps `size -
        // 1` from wrapping.
        if (in->size < 1 || (in->size - 1) % 14 != 0 || (in->size - 1) / 14 > SAVE_MAX_IP_GROUPS)
            return Refuse("the random groups chunk is mis-sized");
        image->hasGroupBlock = true;
        image->groupBlockCurrent = in->u8();
        if (image->groupBlockCurrent > MAX_GROUP_NUMBER)
            return Refuse("the random groups name a group past the last");
        image->groupBlock.clear();
        for (size_t i = 0; i < (in->size - 1) / 14; ++i) {
            SavedBlockGroup b{};
            b.race = in->u8();
            in->raw(b.record.bytes, sizeof b.record.bytes);
            const uint8_t* p = b.record.bytes;
            if (b.race > SAVE_LAST_RACE || p[2] > SAVE_LAST_RACE)
                return Refuse("a random group's race lies outside the race queue");
            // In the order of BlockRecordOf these are sysLoc, task, dest and orbitPos, each at
            // most 15, and the group number, which counts from 1.
            if (p[3] > 15 || p[4] > 15 || p[6] > 15 || p[7] > 15 || p[8] == 0 || p[8] > MAX_GROUP_NUMBER)
                return Refuse("a random group's place or number is out of range");
            image->groupBlock.push_back(b);
        }
        return in->ok;
    }
    // "BtGp": the header, then the groups with their ships.
    SavedGroupRecord r{};
    r.index = in->u32();
    r.current = in->u8();
    r.starIndex = in->u16();
    r.expiryDay = in->u8();
    r.expiryMonth = in->u8();
    r.expiryYear = in->u16();
    const unsigned groups = in->u8();
    // Checked before the values are judged, so that a short chunk is reported as cut short and not
    // as one with a bad star or count.
    if (!in->ok)
        return Refuse("a battle group chunk is cut short");
    if (r.starIndex != GROUP_NO_STAR && r.starIndex >= NUM_STAR_RECORDS)
        return Refuse("a battle group names a star past the last");
    if (groups > MAX_GROUP_NUMBER)
        return Refuse("a battle group record holds too many groups");
    // No game saves a record of another index: one is a record whose index
    // was damaged, and the story group it stood for would be lost.
    if (r.index > SAVE_LAST_BATTLE_GROUP) {
        LogMessage(log_Warning, "SetBattleGroupOffset: invalid encounter index.\n");
        return Refuse("a battle group record has an index of no group of the story");
    }
    // The flag has a meaning just for records of the defined groups' file. Clearing it also keeps
    // a stray value from making two copies of the random record look different.
    if (r.index == 0)
        r.current = 0;
    for (unsigned g = 0; g < groups; ++g) {
        SavedBattleGroup b{};
        b.race = in->u8();
        const unsigned ships = in->u8();
        if (!in->ok)
            return Refuse("a battle group chunk is cut short");
        // The limit on ships also bounds the loop below, whatever the count byte claims.
        if (b.race > SAVE_LAST_RACE || ships > MAX_GROUP_SHIPS)
            return Refuse("a battle group's race or ship count is out of range");
        for (unsigned s = 0; s < ships; ++s) {
            SavedGroupShip ship{};
            ship.race = in->u8();
            ship.captainIndex = in->u8();
            ship.raceIndex = in->u8();
            ship.slot = in->u8();
            ship.crew = in->u16();
            ship.maxCrew = in->u16();
            ship.energy = in->u8();
            ship.maxEnergy = in->u8();
            if (ship.race > SAVE_LAST_RACE || ship.raceIndex > SAVE_LAST_RACE)
                return Refuse("a battle group ship's race lies outside the race queue");
            // The ship is made of its race and then takes its race index:
            // no game writes them apart.
            if (ship.race != ship.raceIndex)
                return Refuse("a battle group ship's race and race index disagree");
            b.ships.push_back(ship);
        }
        r.groups.push_back(b);
    }
    // The ship loop does not test for the end of the chunk itself; ships read past it are caught
    // here, before the record reaches the image.
    if (!in->ok)
        return Refuse("a battle group chunk is cut short");
    // Bytes left over are logged and ignored, since every field the record needs has been read by
    // now.
    if (in->left() != 0)
        LogMessage(log_Warning, "BattleGroup chunk mis-sized!");
    // A game holds one record of each index. The same record twice is one
    // chunk repeated: it is taken once. Two records of one index are two
    // the game cannot choose between.
    for (const SavedGroupRecord& o : image->groupRecords) {
        if (o.index != r.index)
            continue;
        if (!SameRecord(o, r))
            return Refuse(r.index == 0 ? "two records of random groups" : "two battle group records of one index");
        LogMessage(log_Warning, "The battle group record of index %u is in the saved game twice; it is taken once.",
                   unsigned(r.index));
        // Counts as success, but without adding the record a second time.
        return true;
    }
    image->groupRecords.push_back(r);
    return true;
}

bool GroupChunksAreWhole(const SaveImage& image)
{
    // Every game saves the random groups' block with their record.
    bool randomRecord = false;
    for (const SavedGroupRecord& r : image.groupRecords)
        randomRecord = randomRecord || r.index == 0;
    // Both or neither: a game with no random groups at all passes.
    if (image.hasGroupBlock != randomRecord)
        return Refuse(randomRecord ? "the random groups' record comes without their block"
                                   : "the random groups' block comes without their record");
    return true;
}

void ApplyGroups(const SaveImage& image)
{
    // The files are laid out anew: the offsets of the records read replace
    // the saved ones.
    GlobData.battleGroupRef = 0;
    // This has to run after the saved state values are set, as CommitSaveImage does, because the
    // building of the defined file overwrites the story's offsets among them.
    BuildRandomGroupFile(image);
    BuildDefinedGroupFile(image);
}

// ---- The group files of a fixed-layout save ----
// Such a save holds the files whole. They are read into the records a save
// of the game would hold and checked as its chunks would be, and the game
// loaded gets files laid out anew from those records: what it runs with is
// what it saves.

namespace {

// A file's bytes, read through the group files' own record readers.
StateFile ReadOnlyFile(const char* name, std::vector<uint8_t>* bytes)
{
    const uint32_t n = static_cast<uint32_t>(bytes->size());
    // The StateFile points at the vector's own bytes and copies nothing, so the vector must
    // outlive it and keep its size while it is in use.
    return StateFile{name, 0, 1, bytes->data(), n, n, 0};
}

// The header at `at`; every offset it holds lies past the header and
// leaves room for a list's two leading bytes. Gives the fault, or null.
const char* ReadWholeHeader(StateFile* f, uint32_t at, GroupFileHeader* h)
{
    // The star number is not judged here; PassTheChunkChecks does that through ReadGroupChunk.
    if (!ReadHeaderBytes(f, at, h))
        return "a battle group record lies past the end of its group file";
    if (h->groupCount > MAX_GROUP_NUMBER)
        return "a battle group record claims more groups than a record holds";
    // Every slot is checked, including those above `groupCount`. The test against the length comes
    // before the subtraction, which would otherwise wrap.
    for (uint32_t off : h->offsets)
        if (off != 0 && (off < at + GROUP_FILE_HEADER_SIZE || off > f->length || f->length - off < 2))
            return "a battle group record names a group outside its group file";
    return nullptr;
}

// Every group the header counts and every ship each group claims.
const char* ReadWholeGroups(StateFile* f, const GroupFileHeader& h, uint32_t index, SavedGroupRecord* r)
{
    *r = SavedGroupRecord{index, 0, h.starNumber, h.expiryDay, h.expiryMonth, h.expiryYear, {}};
    // Stricter than ReadBattleGroup: a list that cannot be read in full is a fault here and not an
    // empty group. Ranges of races and ship counts are left to the chunk checks.
    for (unsigned i = 1; i <= h.groupCount; ++i) {
        // A group without a list is an empty one, as a save captures it.
        SavedBattleGroup g{};
        uint8_t head[2];
        if (h.offsets[i] != 0) {
            if (!ReadBytes(f, h.offsets[i], head, 2))
                return "a battle group lies past the end of its group file";
            g.race = head[0];
            uint32_t at = h.offsets[i] + 2;
            for (unsigned s = 0; s < head[1]; ++s, at += 1 + GROUP_SHIP_RECORD_SIZE) {
                uint8_t race;
                ShipFragment ship{};
                if (!ReadBytes(f, at, &race, 1) || !LoadGroupShip(f, &ship))
                    return "a battle group's ships are cut short";
                g.ships.push_back(SavedGroupShip{race, ship.captainIndex, ship.raceIndex, ship.slot, ship.crew,
                                                 ship.maxCrew, ship.energy, ship.maxEnergy});
            }
        }
        r->groups.push_back(g);
    }
    return nullptr;
}

const char* ReadWholeBlock(StateFile* f, const GroupFileHeader& h, SaveImage* image)
{
    // Set before the offset is looked at, so that a random record without a block list still
    // counts as having its block.
    image->hasGroupBlock = true;
    uint8_t head[2];
    if (h.offsets[0] == 0)
        return nullptr;
    if (!ReadBytes(f, h.offsets[0], head, 2))
        return "the random groups' block lies past the end of its group file";
    // Taken as it stands, like the races below; PassTheChunkChecks refuses a number or race out of
    // range and a block with too many groups.
    image->groupBlockCurrent = head[0];
    uint32_t at = h.offsets[0] + 2;
    for (unsigned i = 0; i < head[1]; ++i, at += 1 + IP_GROUP_RECORD_SIZE) {
        uint8_t race;
        IpGroup g{};
        if (!ReadBytes(f, at, &race, 1) || !LoadIpGroupRecord(f, &g))
            return "the random groups' block is cut short";
        image->groupBlock.push_back(SavedBlockGroup{race, BlockRecordOf(g)});
    }
    return nullptr;
}

// A name the save does not hold gives 0, which the caller takes as a story group without a record.
uint32_t StateValue(const SaveImage& image, const char* name)
{
    for (const GameStateValue& v : image.state)
        if (std::strcmp(v.name, name) == 0)
            return v.value;
    return 0;
}

// The records pass the checks of a saved game's group chunks: they are
// written as those chunks and read back.
bool PassTheChunkChecks(const SaveImage& image)
{
    SaveWriter w;
    WriteGroupChunks(image, &w);
    SaveReader in{w.bytes.data(), w.bytes.size()};
    // The records are read back into an image of their own, which is thrown away; just the verdict
    // counts, and the caller's image is not changed.
    SaveImage checked;
    while (in.left() != 0) {
        char tag[4];
        in.raw(tag, 4);
        const uint32_t size = in.u32();
        SaveReader payload = in.take(size);
        if (!in.ok || !ReadGroupChunk(&payload, tag, &checked))
            return false;
    }
    return GroupChunksAreWhole(checked);
}

}  // namespace

bool ReadLegacyGroupFiles(SaveImage* image)
{
    // On a refusal the image may already hold some of the records, so the caller must not use it
    // after false.
    ClearGroupRecords(image);
    if (!image->randGroups.empty()) {
        StateFile f = ReadOnlyFile("RANDGRPINFO", &image->randGroups);
        GroupFileHeader h;
        SavedGroupRecord r;
        // Each step runs only if the one before found no fault, as the later ones depend on the
        // header's offsets having been checked.
        const char* fault = ReadWholeHeader(&f, 0, &h);
        if (!fault)
            fault = ReadWholeBlock(&f, h, image);
        if (!fault)
            fault = ReadWholeGroups(&f, h, 0, &r);
        if (fault)
            return Refuse(fault);
        image->hasGroups = true;
        image->groupRecords.push_back(r);
    }
    StateFile f = ReadOnlyFile("DEFGRPINFO", &image->defGroups);
    // A reference of 0 means the player is at no battle group and needs no matching record; any
    // other value must equal the offset of one of the records below.
    bool atARecord = image->battleGroupRef == 0;
    for (uint32_t i = 1; i <= SAVE_LAST_BATTLE_GROUP; ++i) {
        // The offsets come from the save's own state values, not from the running game as in
        // CaptureGroups. If the save has no group file, an offset other than 0 fails in
        // ReadWholeHeader, since it lies past a length of 0.
        const uint32_t offset = StateValue(*image, kGroupKeys[i - 1]);
        if (offset == 0)
            continue;
        GroupFileHeader h;
        SavedGroupRecord r;
        const char* fault = ReadWholeHeader(&f, offset, &h);
        if (!fault)
            fault = ReadWholeGroups(&f, h, i, &r);
        if (fault) {
            LogMessage(log_Error, "Warning: Savegame is corrupt: the story's group record %s at %u: %s",
                       kGroupKeys[i - 1], unsigned(offset), fault);
            return false;
        }
        r.current = offset == image->battleGroupRef ? 1 : 0;
        atARecord = atARecord || r.current;
        image->groupRecords.push_back(r);
        image->hasGroups = true;
    }
    // Were this let through, no record would be marked as current, and the loaded game would lose
    // the battle group the player was at.
    if (!atARecord)
        return Refuse("the battle group the player is at has no record");
    return PassTheChunkChecks(*image);
}
