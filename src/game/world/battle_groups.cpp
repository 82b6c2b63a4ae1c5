/*
 * Turns ship lists and interplanetary groups into bounded state-file records and back.
 * GenerateRandomGroups picks a race, builds each group in GlobData.npcShipQueue and stores it,
 * then a load with group 255 turns the stored lists into entries of GlobData.ipGroupQueue. Meeting
 * group n saves the group block and loads its ships; a load with group 0 afterwards writes the
 * survivors back and restores the block. A nonzero offset with a nonzero group selects DEFGRPINFO,
 * any other pair RANDGRPINFO. Both queues and g_currentGroupNumber are shared state, so these
 * calls must keep that order.
 */
#include "game/world/battle_groups.h"

#include <cstring>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/runtime/random.h"
#include "core/runtime/utils.h"
#include "game/state/velocity.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/star_data.h"
#include "game/state/state_files.h"

GroupSystemServices g_groupSystemServices = {nullptr, nullptr};
int16_t g_lastEncounterRace = -1;
uint8_t g_currentGroupNumber = 0;
uint32_t g_systemOwnerSpecies = 0;

namespace {

// Each list entry is a race byte followed by the fixed record, 17 bytes in all. The separate byte
// lets a loader create the queue element before it reads the record.
constexpr uint32_t kShipEntrySize = 1 + GROUP_SHIP_RECORD_SIZE;
constexpr uint32_t kIpEntrySize = 1 + IP_GROUP_RECORD_SIZE;

// Rules for one race; GenerateRandomGroups works on an adjusted copy, FindSystemOwnerRace on the
// constant table.
struct RaceGroupRules {
    // The plotId of the race's home star; 0 means no home, so it must never be matched against a
    // star.
    uint8_t homePlot;
    // Percent chance for an infinite fleet. Zero also rules out a finite fleet, whose chance
    // otherwise comes from distance.
    uint8_t chance;
    // Ships each group has for certain; those from here up to maximum are added on a coin toss.
    uint8_t guaranteed;
    uint8_t maximum;
    // Whether lying in this race's sphere can make it the owner in FindSystemOwnerRace; a home
    // star match does not look at it.
    bool owner;
};

// By race index (position in the race queue).
constexpr RaceGroupRules kRaceRules[RACE_QUEUE_SIZE] = {
    {0, 2, 1, 5, true},    {17, 0, 0, 0, true},   {0, 0, 0, 0, false},   {40, 20, 1, 5, true},
    {35, 20, 1, 5, true},  {0, 0, 0, 0, false},   {5, 10, 1, 5, true},   {37, 20, 1, 5, true},
    {41, 20, 1, 5, true},  {36, 20, 1, 5, true},  {39, 20, 1, 5, true},  {38, 40, 1, 5, true},
    {0, 0, 1, 1, false},   {21, 20, 1, 5, true},  {52, 60, 1, 5, true},  {31, 20, 1, 5, true},
    {0, 0, 1, 1, false},   {16, 20, 1, 5, true},  {0, 40, 1, 5, true},   {6, 0, 1, 5, true},
    {18, 0, 0, 0, true},   {0, 40, 1, 5, true},   {0, 0, 0, 0, false},   {0, 0, 0, 0, false},
    {0, 0, 0, 0, false},   {0, 40, 1, 5, true},   {0, 0, 0, 0, false},
};

// The "KNOW_HOMEWORLD" bit of species 2..23.
constexpr uint8_t kHomeworldBits[24] = {18, 18, 0, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 10, 11, 12, 13, 14, 18, 15, 16, 18, 17};

uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t GetU32(const uint8_t* p)
{
    // The top byte is widened before the shift, since as a promoted int a value of 128 or more
    // would run into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Reads exactly n bytes at the file position, never past the file's length.
bool ReadExact(StateFile* f, void* dst, uint32_t n)
{
    // The position is compared first because the subtraction is unsigned and would wrap to a huge
    // remainder if the position lay past the end.
    if (f->position > f->length || f->length - f->position < n)
        return false;
    return n == 0 || StateFile_read(dst, static_cast<uint16_t>(n), 1, f) == 1;
}

bool ReadAt(StateFile* f, uint32_t offset, void* dst, uint32_t n)
{
    return StateFile_seek(f, static_cast<int32_t>(offset), 0) && ReadExact(f, dst, n);
}

bool WriteExact(StateFile* f, const void* src, uint32_t n)
{
    // The size is passed as 16 bits, so n must stay below 65536; zero bytes count as success
    // without a call.
    return n == 0 || StateFile_write(src, static_cast<uint16_t>(n), 1, f) == 1;
}

bool WriteAt(StateFile* f, uint32_t offset, const void* src, uint32_t n)
{
    return StateFile_seek(f, static_cast<int32_t>(offset), 0) && WriteExact(f, src, n);
}

GroupFileHeader EmptyHeader(void)
{
    GroupFileHeader h{};
    // GROUP_NO_STAR matches no real star, so a later load at any star finds this header stale.
    h.starNumber = GROUP_NO_STAR;
    return h;
}

uint16_t CurrentStarNumber(void)
{
    // The range check comes before the subtraction, which only has meaning for a pointer into
    // g_starArray.
    if (!g_currentStar || g_currentStar < g_starArray || g_currentStar >= g_starArray + NUM_STAR_RECORDS)
        return GROUP_NO_STAR;
    return static_cast<uint16_t>(g_currentStar - g_starArray);
}

// A header read from the file at `at`: every offset must point past the
// header and leave room for a ship list's two leading bytes.
bool ValidHeader(const GroupFileHeader& h, uint32_t at, uint32_t length)
{
    // groupCount serves as a loop bound over offsets, so it may not exceed the last index.
    if (h.groupCount > MAX_GROUP_NUMBER)
        return false;
    if (h.starNumber != GROUP_NO_STAR && h.starNumber >= NUM_STAR_RECORDS)
        return false;
    for (uint32_t off : h.offsets) {
        if (off == 0)
            continue;
        // The order matters: once off > length is ruled out, length - off cannot wrap. In a
        // working file at 0, the lowest offset accepted is 268, right behind the header.
        if (off < at + GROUP_FILE_HEADER_SIZE || off > length || length - off < 2)
            return false;
    }
    return true;
}

bool ReadHeaderAt(StateFile* f, uint32_t at, GroupFileHeader* h)
{
    if (!StateFile_seek(f, static_cast<int32_t>(at), 0))
        return false;
    if (!LoadGroupFileHeader(f, h))
        return false;
    if (!ValidHeader(*h, at, f->length)) {
        LogMessage(log_Warning, "Battle groups: the record at %u of %s is damaged; it is ignored", at, f->name);
        *h = EmptyHeader();
        return false;
    }
    return true;
}

void ResetRandomGroupFile(void)
{
    // Opening with "wb" empties the file. The header is then written at once, so that later "r+b"
    // opens find a readable record and the first list lands at offset 268.
    StateFile* f = StateFile_open(RANDGRPINFO_FILE, "wb");
    if (!f)
        return;
    const GroupFileHeader h = EmptyHeader();
    SaveGroupFileHeader(f, &h);
    StateFile_close(f);
}

// The bytes a list of `count` entries may take at `offset` without running
// into what follows it: its present size, as the file says.
uint32_t RoomAt(StateFile* f, uint32_t offset, uint32_t entrySize)
{
    uint8_t head[2];
    // Offset 0 yields no room at all, which makes the caller place an absent list at the end of
    // the file.
    if (offset == 0 || !ReadAt(f, offset, head, 2))
        return 0;
    // Room follows the stored count, not the largest size the list ever had. Three ships give 2 +
    // 17 * 3 = 53 bytes; once overwritten by two ships, the same place offers only 36.
    const uint32_t size = 2 + entrySize * head[1];
    const uint32_t left = f->length - offset;
    return size < left ? size : left;
}

void WriteShipList(StateFile* f, uint32_t offset)
{
    LinkQueue* q = &GlobData.npcShipQueue;
    unsigned count = q->pool ? CountLinks(q) : 0;
    // The count written and the loop below share this cap, so the head never promises more entries
    // than follow.
    if (count > MAX_GROUP_SHIPS)
        count = MAX_GROUP_SHIPS;
    uint8_t head[2] = {0, 0};
    if (count) {
        // The first ship's race stands for the whole group: LoadAllAsIpGroups creates the group
        // from this byte alone. An empty queue leaves 0, 0, which it skips as a group with no
        // ships.
        head[0] = LinkAs<ShipFragment>(q->head)->raceIndex;
        head[1] = static_cast<uint8_t>(count);
    }
    if (!WriteAt(f, offset, head, 2))
        return;
    unsigned n = 0;
    for (QueueLink* l = q->head; l && n < count; l = l->succ, ++n) {
        const auto* s = LinkAs<ShipFragment>(l);
        if (!WriteExact(f, &s->raceIndex, 1) || !SaveGroupShip(f, s))
            return;
    }
}

// Declared ahead because FlushLeftGroups calls both, and WriteSystemGroups calls FlushLeftGroups
// in turn. The recursion ends there, since a nonzero group number takes the branch that does not
// flush.
int32_t StoreGroupsIn(int32_t a, unsigned b);
void WriteSystemGroups(GroupFileHeader* h, uint32_t a, unsigned b, StateFile* f);

// Takes groups whose inSystem is 0 out of the queue before the group block is written. The current
// NPC ship queue is stored as the list of each such group, then its offset in h is cleared. That
// clearing is only in memory; the caller must still save h.
void FlushLeftGroups(GroupFileHeader* h, StateFile* f)
{
    LinkQueue* q = &GlobData.ipGroupQueue;
    for (QueueLink *l = q->head, *next = nullptr; l; l = next) {
        // The successor is fetched first because the link is freed at the end of the pass.
        next = l->succ;
        auto* g = LinkAs<IpGroup>(l);
        if (g->inSystem)
            continue;
        const unsigned d = g->groupNumber;
        if (d >= 1 && d <= MAX_GROUP_NUMBER) {
            if (GlobData.battleGroupRef != 0)
                StoreGroupsIn(static_cast<int32_t>(GlobData.battleGroupRef), d);
            else
                WriteSystemGroups(h, 0, d, f);
            h->offsets[d] = 0;
        }
        RemoveLink(q, l);
        FreeLink(q, l);
    }
}

// Writes the header at a, then either group b's ships or, for b 0, the group block. The file must
// already hold a header at a, because new lists are placed at f->length and have to fall behind
// it.
void WriteSystemGroups(GroupFileHeader* h, uint32_t a, unsigned b, StateFile* f)
{
    if (b != 0) {
        if (b > MAX_GROUP_NUMBER)
            return;
        unsigned count = GlobData.npcShipQueue.pool ? CountLinks(&GlobData.npcShipQueue) : 0;
        if (count > MAX_GROUP_SHIPS)
            count = MAX_GROUP_SHIPS;
        const uint32_t need = 2 + kShipEntrySize * count;
        // A number above groupCount is new and goes to the end. Numbers skipped on the way keep
        // offset 0 and read as absent.
        if (h->groupCount < b) {
            h->groupCount = static_cast<uint8_t>(b);
            h->offsets[b] = f->length;
        } else if (RoomAt(f, h->offsets[b], kShipEntrySize) < need) {
            // A group that grew, or one whose list was dropped, moves to the end.
            h->offsets[b] = f->length;
        }
        // The header goes out before the list, and WriteShipList seeks again, since both RoomAt
        // and the header write move the file position.
        const uint32_t listAt = h->offsets[b];
        if (!StateFile_seek(f, static_cast<int32_t>(a), 0) || !SaveGroupFileHeader(f, h))
            return;
        WriteShipList(f, listAt);
        return;
    }

    // Flushing comes before counting, as it removes groups from the queue and may lengthen the
    // file.
    FlushLeftGroups(h, f);
    LinkQueue* q = &GlobData.ipGroupQueue;
    unsigned count = q->pool ? CountLinks(q) : 0;
    if (count > MAX_IP_GROUPS)
        count = MAX_IP_GROUPS;
    const uint32_t need = 2 + kIpEntrySize * count;
    if (h->offsets[0] == 0 || RoomAt(f, h->offsets[0], kIpEntrySize) < need)
        h->offsets[0] = f->length;
    const uint32_t blockAt = h->offsets[0];
    if (!StateFile_seek(f, static_cast<int32_t>(a), 0) || !SaveGroupFileHeader(f, h))
        return;
    // The number of the group being met is kept in the block, so RestoreGroupBlock knows whose
    // survivors to store after the battle.
    const uint8_t head[2] = {g_currentGroupNumber, static_cast<uint8_t>(count)};
    if (!WriteAt(f, blockAt, head, 2))
        return;
    unsigned n = 0;
    for (QueueLink* l = q->head; l && n < count; l = l->succ, ++n) {
        const auto* g = LinkAs<IpGroup>(l);
        if (!WriteExact(f, &g->race, 1) || !SaveIpGroupRecord(f, g))
            return;
    }
}

void StampHeader(GroupFileHeader* h)
{
    // A relative event of no months, seven days and no years gives the expiry date. Each call of
    // StoreGroupsIn that reaches this stamps it anew, so storing extends the record's life.
    int16_t month = 0, day = 7, year = 0;
    ResolveEventDate(RELATIVE_EVENT, &month, &day, &year);
    h->expiryDay = static_cast<uint8_t>(day);
    h->expiryMonth = static_cast<uint8_t>(month);
    h->expiryYear = static_cast<uint16_t>(year);
    h->starNumber = CurrentStarNumber();
}

int32_t StoreGroupsIn(int32_t a, unsigned b)
{
    // Decided before 255 is turned into 0 below: with a nonzero offset, 255 still selects the
    // defined file, while 0 selects the working file.
    const bool defined = a != 0 && b != 0;
    StateFile* f = StateFile_open(defined ? DEFGRPINFO_FILE : RANDGRPINFO_FILE, "r+b");
    if (!f)
        return a;
    if (a == -1) {
        a = static_cast<int32_t>(f->length);
        // The empty header is appended first, so that the read below succeeds and f->length
        // already lies past it when the list is placed.
        const GroupFileHeader empty = EmptyHeader();
        if (!StateFile_seek(f, a, 0) || !SaveGroupFileHeader(f, &empty)) {
            StateFile_close(f);
            return -1;
        }
    }
    if (a < 0) {
        StateFile_close(f);
        return a;
    }
    if (b == 255) {
        // Writing the block through 255 means no group is being met, so the stored number must be
        // 0 or a later restore would take the NPC queue for survivors.
        g_currentGroupNumber = 0;
        b = 0;
    }
    GroupFileHeader h;
    if (!ReadHeaderAt(f, static_cast<uint32_t>(a), &h)) {
        if (defined) {
            // A record offset that leads nowhere: nothing is written through it.
            StateFile_close(f);
            return a;
        }
        // A damaged working file starts again as an empty record.
        StateFile_close(f);
        ResetRandomGroupFile();
        f = StateFile_open(RANDGRPINFO_FILE, "r+b");
        if (!f)
            return a;
        a = 0;
        h = EmptyHeader();
    }
    StampHeader(&h);
    WriteSystemGroups(&h, static_cast<uint32_t>(a), b, f);
    StateFile_close(f);
    return a;
}

unsigned PlanetCount(void)
{
    if (!g_groupSystemServices.planetCount)
        return 0;
    const unsigned p = g_groupSystemServices.planetCount();
    // Planet numbers are saved in four bits by SaveIpGroupRecord, so 15 is the highest that
    // survives a store and load.
    return p > 15 ? 15 : p;
}

void PlaceNewGroup(IpGroup* g)
{
    // One draw feeds three choices from separate bits: the low byte gives the job, the next byte
    // the planet, the high half the orbit position.
    const uint32_t r = GlobalRandom();
    const unsigned planets = PlanetCount();
    const unsigned h = (r % 256) % 3;
    g->orbitPos = static_cast<uint8_t>((r >> 16) % 16);
    if (planets == 0) {
        // No planet to keep to: the group hunts the flagship from the start.
        g->sysLoc = 0;
        g->task = 0;
        g->dest = 0;
    } else if (h == 1 && planets == 1) {
        g->sysLoc = 1;
        g->task = 0;
        g->dest = 1;
    } else {
        // The group keeps to its start planet: jobs 0 and 1 inside the
        // planet's system, job 3 (on station) circling it in the outer
        // system.
        g->dest = static_cast<uint8_t>(((r >> 8) % 256) % planets + 1);
        // Job 2 is not handed out; h of 2 becomes job 3. With 4 planets and a second byte of 10,
        // dest is 10 % 4 + 1 = 3.
        g->task = static_cast<uint8_t>(h == 2 ? 3 : h);
        g->sysLoc = g->task == 3 ? 0 : g->dest;
    }
    const uint32_t s = GlobalRandom();
    // Both coordinates fall between -5000 and 4999; job 3 replaces them below.
    g->locX = static_cast<int16_t>(static_cast<int32_t>((s % 65536) % 10000) - 5000);
    g->locY = static_cast<int16_t>(static_cast<int32_t>((s >> 16) % 10000) - 5000);
    g->counter = 0;
    if (g->task == 1) {
        const uint32_t t = GlobalRandom();
        // Gives 0, 16, 32, 48 or 64, so groups with this job do not all start on the same count.
        g->counter = static_cast<uint16_t>(((t % 65536) % 5) * 16);
    } else if (g->task == 3 && g->dest != 0) {
        const uint32_t at =
            g_groupSystemServices.planetIpLocation ? g_groupSystemServices.planetIpLocation(g->dest - 1u) : 0;
        const auto px = static_cast<int16_t>(at & 0xFFFF);
        const auto py = static_cast<int16_t>(at >> 16);
        // Sixteen orbit positions spread over a 64-step turn. The two table indexes lie 16 steps
        // apart, a quarter turn, which yields the x and y of a circle. A table value of 16384
        // gives an offset of 1600 from the planet.
        const int k = 4 * g->orbitPos;
        g->locX = static_cast<int16_t>(px + ((SineTable[(k + 20) % 64] * 1600) >> 14));
        g->locY = static_cast<int16_t>(py + ((SineTable[(k + 4) % 64] * 1600) >> 14));
    }
}

// Turns every stored list with ships into one placed group. It closes f on each path, as do
// LoadGroupShips and RestoreGroupBlock, so the caller must not touch f afterwards.
bool LoadAllAsIpGroups(StateFile* f, const GroupFileHeader& h, bool defined)
{
    ReinitQueue(&GlobData.ipGroupQueue);
    if (!defined) {
        // Copies are passed because ResolveEventDate takes pointers and the header is const. A
        // record of another star or with a refused date is wiped instead of loaded.
        int16_t month = h.expiryMonth, day = h.expiryDay, year = static_cast<int16_t>(h.expiryYear);
        if (h.starNumber != CurrentStarNumber() || !ResolveEventDate(ABSOLUTE_EVENT, &month, &day, &year)) {
            StateFile_close(f);
            ResetRandomGroupFile();
            return false;
        }
    }
    for (unsigned i = 1; i <= h.groupCount && i <= MAX_GROUP_NUMBER; ++i) {
        uint8_t head[2];
        if (h.offsets[i] == 0 || !ReadAt(f, h.offsets[i], head, 2) || head[1] == 0)
            continue;
        IpGroup* g = AddIpGroup(&GlobData.ipGroupQueue, head[0]);
        if (!g)
            continue;
        g->groupNumber = static_cast<uint8_t>(i);
        g->inSystem = 1;
        PlaceNewGroup(g);
    }
    StateFile_close(f);
    if (!defined)
        return true;
    // The working file is emptied so that the group block of this system can be written there
    // without lists from an earlier one.
    ResetRandomGroupFile();
    return GlobData.ipGroupQueue.head != nullptr;
}

bool LoadGroupShips(StateFile* f, GroupFileHeader& h, bool defined, unsigned n)
{
    if (n > MAX_GROUP_NUMBER || h.offsets[n] == 0) {
        StateFile_close(f);
        return false;
    }
    // Set before the block is saved, because the number is written into the block's head.
    g_currentGroupNumber = static_cast<uint8_t>(n);
    // The interplanetary groups must be on file before the queues are cleared. For a defined group
    // f is the other file, so the working file is opened separately; otherwise f and h are used
    // directly, which keeps the stamped date.
    if (defined)
        StoreGroupsIn(0, 0);
    else
        WriteSystemGroups(&h, 0, 0, f);
    ReinitQueue(&GlobData.ipGroupQueue);
    ReinitQueue(&GlobData.npcShipQueue);
    uint8_t head[2];
    // The offset is tested again because saving the block may have flushed this very group and
    // cleared it.
    if (h.offsets[n] != 0 && ReadAt(f, h.offsets[n], head, 2)) {
        // A count above 14 is not trusted as a length; only the first entry is then read.
        const unsigned count = head[1] > MAX_GROUP_SHIPS ? 1 : head[1];
        for (unsigned i = 0; i < count; ++i) {
            uint8_t race;
            if (!ReadExact(f, &race, 1))
                break;
            ShipFragment* s = AddShipToQueue(race, &GlobData.npcShipQueue, 0);
            if (!s) {
                // A race without a fleet record: its ship is skipped.
                if (!StateFile_seek(f, static_cast<int32_t>(GROUP_SHIP_RECORD_SIZE), 1))
                    break;
                continue;
            }
            if (!LoadGroupShip(f, s)) {
                // The ship was already linked in, so a failed record must take it out again or a
                // half-filled ship would remain.
                RemoveLink(&GlobData.npcShipQueue, &s->link);
                FreeLink(&GlobData.npcShipQueue, &s->link);
                break;
            }
            // The entry's race byte chose the fleet record for this ship, so it overrides the race
            // read from the record.
            s->raceIndex = race;
        }
    }
    StateFile_close(f);
    return GlobData.npcShipQueue.head != nullptr;
}

bool RestoreGroupBlock(StateFile* f, GroupFileHeader& h, uint32_t a)
{
    // Survivors are counted now, since the NPC queue is stored and then cleared below.
    const unsigned survivors = GlobData.npcShipQueue.pool ? CountLinks(&GlobData.npcShipQueue) : 0;
    uint8_t head[2] = {0, 0};
    const bool haveBlock = h.offsets[0] != 0 && ReadAt(f, h.offsets[0], head, 2);
    g_currentGroupNumber = head[0] <= MAX_GROUP_NUMBER ? head[0] : 0;
    const unsigned met = g_currentGroupNumber;
    if (met != 0) {
        if (GlobData.battleGroupRef != 0)
            StoreGroupsIn(static_cast<int32_t>(GlobData.battleGroupRef), met);
        else
            WriteSystemGroups(&h, a, met, f);
    }
    ReinitQueue(&GlobData.npcShipQueue);
    ReinitQueue(&GlobData.ipGroupQueue);
    // Storing the survivors moved the file position, so it is set again just past the block's two
    // head bytes.
    if (haveBlock && StateFile_seek(f, static_cast<int32_t>(h.offsets[0] + 2), 0)) {
        const unsigned count = head[1] > MAX_IP_GROUPS ? MAX_IP_GROUPS : head[1];
        for (unsigned i = 0; i < count; ++i) {
            uint8_t race;
            uint8_t record[IP_GROUP_RECORD_SIZE];
            if (!ReadExact(f, &race, 1))
                break;
            // The whole record is read once to prove it is there and to leave the position at the
            // next entry should AddIpGroup fail. Otherwise the file goes back to this point for
            // the real load.
            const uint32_t at = f->position;
            if (!ReadExact(f, record, IP_GROUP_RECORD_SIZE))
                break;
            IpGroup* g = AddIpGroup(&GlobData.ipGroupQueue, race);
            if (!g)
                continue;
            StateFile_seek(f, static_cast<int32_t>(at), 0);
            if (!LoadIpGroupRecord(f, g) || g->race != race || g->groupNumber == 0 ||
                g->groupNumber > MAX_GROUP_NUMBER) {
                // A record that contradicts its entry or names no group is dropped.
                RemoveLink(&GlobData.ipGroupQueue, &g->link);
                FreeLink(&GlobData.ipGroupQueue, &g->link);
                StateFile_seek(f, static_cast<int32_t>(at + IP_GROUP_RECORD_SIZE), 0);
            }
        }
    }
    // A group met and left without ships is destroyed, so it is dropped from the restored queue.
    // The loop ends right after the free because the link can no longer be followed.
    if (survivors == 0 && met != 0) {
        for (QueueLink* l = GlobData.ipGroupQueue.head; l; l = l->succ) {
            if (LinkAs<IpGroup>(l)->groupNumber == met) {
                RemoveLink(&GlobData.ipGroupQueue, l);
                FreeLink(&GlobData.ipGroupQueue, l);
                break;
            }
        }
    }
    StateFile_close(f);
    return GlobData.ipGroupQueue.head != nullptr;
}

// Whether the star lies in a fleet's sphere; its radius and squared
// distance out.
bool InSphere(const RaceFleet* r, uint32_t* radius, uint64_t* dist2)
{
    // A finite radius is 5.5 times the strength, cut to 16 bits: strength 100 gives 1100 >> 1 =
    // 550.
    const uint32_t R = r->strength == INFINITE_FLEET ? 20000u : static_cast<uint16_t>((r->strength * 11u) >> 1);
    const int32_t dx0 = g_currentStar->x - r->locationX;
    const int32_t dy0 = g_currentStar->y - r->locationY;
    const uint32_t dx = static_cast<uint16_t>(dx0 < 0 ? -dx0 : dx0);
    const uint32_t dy = static_cast<uint16_t>(dy0 < 0 ? -dy0 : dy0);
    const uint64_t d2 = static_cast<uint64_t>(dx) * dx + static_cast<uint64_t>(dy) * dy;
    *radius = R;
    *dist2 = d2;
    // The longer axis is tested first, then the true circle; a star exactly on the edge is
    // outside. True implies a radius of at least 1 and a squared distance that fits 32 bits, and
    // GenerateRandomGroups depends on both when it divides and narrows.
    return (dx > dy ? dx : dy) < R && d2 < static_cast<uint64_t>(R) * R;
}

bool ValidFile(StateFile* f) { return f && f->data; }

}  // namespace

bool LoadGroupFileHeader(StateFile* file, GroupFileHeader* header)
{
    // Byte 3 is padding: 8 leading bytes plus 65 offsets of 4 make 268. Fields are packed by hand
    // so that struct padding and host byte order do not affect the file.
    uint8_t b[GROUP_FILE_HEADER_SIZE];
    if (!ReadExact(file, b, GROUP_FILE_HEADER_SIZE)) {
        *header = EmptyHeader();
        return false;
    }
    header->groupCount = b[0];
    header->expiryDay = b[1];
    header->expiryMonth = b[2];
    header->starNumber = GetU16(b + 4);
    header->expiryYear = GetU16(b + 6);
    for (unsigned i = 0; i <= MAX_GROUP_NUMBER; ++i)
        header->offsets[i] = GetU32(b + 8 + 4 * i);
    return true;
}

bool SaveGroupFileHeader(StateFile* file, const GroupFileHeader* header)
{
    uint8_t b[GROUP_FILE_HEADER_SIZE] = {};
    b[0] = header->groupCount;
    b[1] = header->expiryDay;
    b[2] = header->expiryMonth;
    PutU16(b + 4, header->starNumber);
    PutU16(b + 6, header->expiryYear);
    for (unsigned i = 0; i <= MAX_GROUP_NUMBER; ++i)
        PutU32(b + 8 + 4 * i, header->offsets[i]);
    return WriteExact(file, b, GROUP_FILE_HEADER_SIZE);
}

bool LoadGroupShip(StateFile* file, ShipFragment* ship)
{
    uint8_t b[GROUP_SHIP_RECORD_SIZE];
    // The ship is left untouched when the record is short, because the bytes go to a local buffer
    // first.
    if (!ReadExact(file, b, GROUP_SHIP_RECORD_SIZE))
        return false;
    ship->captainIndex = b[2];
    ship->raceIndex = b[6];
    ship->slot = b[7];
    ship->crew = b[8];
    ship->maxCrew = b[9];
    ship->energy = b[10];
    ship->maxEnergy = b[11];
    return true;
}

bool SaveGroupShip(StateFile* file, const ShipFragment* ship)
{
    uint8_t b[GROUP_SHIP_RECORD_SIZE] = {};
    b[2] = ship->captainIndex;
    b[6] = ship->raceIndex;
    b[7] = ship->slot;
    // Only the low byte of crew and maxCrew is stored, so values above 255 do not survive.
    b[8] = static_cast<uint8_t>(ship->crew);
    b[9] = static_cast<uint8_t>(ship->maxCrew);
    b[10] = ship->energy;
    b[11] = ship->maxEnergy;
    return WriteExact(file, b, GROUP_SHIP_RECORD_SIZE);
}

bool LoadIpGroupRecord(StateFile* file, IpGroup* group)
{
    uint8_t b[IP_GROUP_RECORD_SIZE];
    if (!ReadExact(file, b, IP_GROUP_RECORD_SIZE))
        return false;
    group->counter = GetU16(b + 4);
    group->race = b[6];
    group->task = b[7] >> 4;
    group->sysLoc = b[7] & 15;
    group->inSystem = b[8];
    group->orbitPos = b[10] >> 4;
    group->dest = b[10] & 15;
    group->groupNumber = b[11];
    group->locX = static_cast<int16_t>(GetU16(b + 12));
    group->locY = static_cast<int16_t>(GetU16(b + 14));
    return true;
}

bool SaveIpGroupRecord(StateFile* file, const IpGroup* group)
{
    uint8_t b[IP_GROUP_RECORD_SIZE] = {};
    PutU16(b + 4, group->counter);
    b[6] = group->race;
    // Two values share a byte: task 3 with sysLoc 0 gives 0x30. LoadIpGroupRecord splits them the
    // same way, so each must stay within 0 to 15.
    b[7] = static_cast<uint8_t>(((group->task & 15) << 4) | (group->sysLoc & 15));
    b[8] = group->inSystem;
    b[10] = static_cast<uint8_t>(((group->orbitPos & 15) << 4) | (group->dest & 15));
    b[11] = group->groupNumber;
    PutU16(b + 12, static_cast<uint16_t>(group->locX));
    PutU16(b + 14, static_cast<uint16_t>(group->locY));
    return WriteExact(file, b, IP_GROUP_RECORD_SIZE);
}

IpGroup* AddIpGroup(LinkQueue* queue, unsigned raceIndex)
{
    if (!queue->pool)
        return nullptr;
    // The race is looked up before a link is taken, so an unknown index leaves nothing to give
    // back.
    const RaceFleet* race = LinkAs<RaceFleet>(GetLinkByIndex(&GlobData.raceQueue, raceIndex));
    if (!race)
        return nullptr;
    QueueLink* link = AllocLink(queue);
    if (!link)
        return nullptr;
    auto* g = LinkAs<IpGroup>(link);
    // Clearing starts behind the QueueLink, whose contents belong to the queue.
    std::memset(reinterpret_cast<uint8_t*>(g) + sizeof(QueueLink), 0, sizeof(IpGroup) - sizeof(QueueLink));
    g->race = static_cast<uint8_t>(raceIndex);
    // Icons are not part of the saved record; a restored group gets them here from its race.
    g->icons = race->icons;
    AppendLink(queue, link);
    return g;
}

void ResetGroupFiles(int both)
{
    ResetRandomGroupFile();
    if (!both)
        return;
    StateFile* f = StateFile_open(DEFGRPINFO_FILE, "wb");
    if (!f)
        return;
    // This one byte keeps the first appended record off offset 0, which StoreGroupsIn and
    // LoadSystemGroups take to mean the working file.
    const uint8_t zero = 0;
    WriteExact(f, &zero, 1);
    StateFile_close(f);
}

void DeleteGroupFiles(void)
{
    StateFile_delete(DEFGRPINFO_FILE);
    StateFile_delete(RANDGRPINFO_FILE);
}

int32_t StoreSystemGroups(int32_t offset, unsigned group) { return StoreGroupsIn(offset, group); }

bool LoadSystemGroups(int32_t offset, unsigned group)
{
    const bool defined = offset != 0 && group != 0;
    StateFile* f = StateFile_open(defined ? DEFGRPINFO_FILE : RANDGRPINFO_FILE, "r+b");
    if (!f)
        return false;
    if (!ValidFile(f) || offset < 0) {
        StateFile_close(f);
        return false;
    }
    GroupFileHeader h;
    const bool ok = ReadHeaderAt(f, static_cast<uint32_t>(offset), &h);
    if (group == 255) {
        if (!ok && defined) {
            ReinitQueue(&GlobData.ipGroupQueue);
            StateFile_close(f);
            return false;
        }
        // A damaged working record is stale: the empty header fails the star test.
        return LoadAllAsIpGroups(f, h, defined);
    }
    if (!ok) {
        StateFile_close(f);
        return false;
    }
    if (group != 0)
        return LoadGroupShips(f, h, defined, group);
    return RestoreGroupBlock(f, h, static_cast<uint32_t>(offset));
}

void GenerateRandomGroups(void)
{
    if (!g_currentStar) {
        LoadSystemGroups(0, 255);
        return;
    }
    RaceGroupRules rules[RACE_QUEUE_SIZE];
    // The table is copied because the game state changes some rules for this call only.
    std::memcpy(rules, kRaceRules, sizeof rules);
    rules[16].chance = static_cast<uint8_t>(5 * getGameState("OMBERLUX_MULTIPLIER"));
    if (GlobData.sis.extended && g_currentStar->plotId == 6) {
        rules[21].chance = 0;
        rules[18].chance = 0;
    }
    const uint32_t mission = getGameState("HOLLEK_NUVARI_MISSION");
    if (mission >= 2 && mission <= 4) {
        // Without a home plot these two races lose the certain pick at their home star, but can
        // still be chosen through their sphere.
        rules[7].homePlot = 0;
        rules[9].homePlot = 0;
    }

    ReinitQueue(&GlobData.npcShipQueue);
    int pick = -1;
    uint32_t weight = 0;
    uint32_t groups = 0;
    bool home = false;
    unsigned i = 0;
    for (QueueLink* l = GlobData.raceQueue.head; l && i < RACE_QUEUE_SIZE; l = l->succ, ++i) {
        const auto* r = LinkAs<RaceFleet>(l);
        if (r->strength == 0 || rules[i].chance == 0)
            continue;
        if (rules[i].homePlot != 0 && rules[i].homePlot == g_currentStar->plotId) {
            // A home race replaces an earlier pick and ends the search, so neither distance nor
            // chance matters.
            pick = static_cast<int>(i);
            home = true;
            if (rules[i].homePlot == 5 || rules[i].homePlot == 37) {
                // The draw is thrown away, yet it advances the random sequence by one step just as
                // the other branch does.
                GlobalRandom();
                groups = 5;
            } else {
                // The draw of 1 to 35 is held between 5 and 32.
                groups = (GlobalRandom() % 65536) % 35 + 1;
                if (groups > MAX_IP_GROUPS)
                    groups = MAX_IP_GROUPS;
                if (groups <= 4)
                    groups = 5;
            }
            break;
        }
        uint32_t radius;
        uint64_t d2;
        if (!InSphere(r, &radius, &d2))
            continue;
        // The chance falls with distance: at 275 in a radius of 550 it is 70 - 16500 / 550 = 40,
        // and close to the edge about 11.
        const uint32_t chance = r->strength == INFINITE_FLEET
                                    ? rules[i].chance
                                    : 70 - IntSqrt(static_cast<uint32_t>(d2)) * 60 / radius;
        const uint32_t roll = GlobalRandom();
        if ((roll % 65536) % 100 >= chance)
            continue;
        // The low half of the roll decided whether the race is a candidate; the high half decides
        // whether it ousts the current pick. With weight 30 and chance 10 it wins when the
        // remainder by 40 is below 10, one time in four.
        if (pick < 0 || ((roll >> 16) % (chance + weight)) < chance) {
            pick = static_cast<int>(i);
            weight = r->strength == INFINITE_FLEET ? 4 : chance;
        }
    }
    if (pick < 0) {
        LoadSystemGroups(0, 255);
        return;
    }
    if (!home) {
        // A weight of 40 gives 1 to 20 groups, an infinite fleet's weight of 4 gives 1 or 2.
        groups = (GlobalRandom() % 65536) % (weight / 2) + 1;
        if (groups > MAX_IP_GROUPS)
            groups = MAX_IP_GROUPS;
    }
    const RaceGroupRules& rule = rules[pick];
    for (uint32_t g = 1; g <= groups; ++g) {
        for (int k = rule.maximum; k >= 1; --k) {
            // With guaranteed 1 and maximum 5, k from 5 to 2 each has an even chance and k 1 is
            // certain, so a group has 1 to 5 ships.
            if (rule.guaranteed >= k || (GlobalRandom() % 65536) % 100 <= 49)
                AddShipToQueue(static_cast<uint16_t>(pick), &GlobData.npcShipQueue, 0);
        }
        StoreSystemGroups(0, g);
        // Emptied after each store, or the next group would include the ships of this one.
        ReinitQueue(&GlobData.npcShipQueue);
    }
    // Reads the lists just stored back as placed groups; the fresh stamp lets them pass the star
    // and date test.
    LoadSystemGroups(0, 255);
}

uint32_t FindSystemOwnerRace(void)
{
    uint32_t owner = 0;
    if (!g_spaceMusicOn) {
        g_systemOwnerSpecies = 0;
        return 0;
    }
    if (getGameState("TEMU_RAK_FRENZY")) {
        g_systemOwnerSpecies = 27;
        return 27;
    }
    if (!g_currentStar) {
        g_systemOwnerSpecies = 0;
        return 0;
    }
    const uint32_t known = getGameState("KNOW_HOMEWORLD");
    uint32_t listed = 0, bestSpecies = 0, bestRadius = 0;
    unsigned i = 0;
    for (QueueLink* l = GlobData.raceQueue.head; l && i < RACE_QUEUE_SIZE; l = l->succ, ++i) {
        const auto* r = LinkAs<RaceFleet>(l);
        const uint32_t s = r->speciesId;
        // The race functions count from 0 while speciesId counts from 1.
        const uint16_t race = static_cast<uint16_t>(s - 1);
        if (kRaceRules[i].homePlot != 0 && kRaceRules[i].homePlot == g_currentStar->plotId && !IsRaceDead(race)) {
            const uint32_t bit = s < 24 ? kHomeworldBits[s] : 18;
            // Setting 2 accepts any race, setting 1 only one that is tracked or whose homeworld is
            // known, and other values accept none.
            if (g_optSpaceMusic == 2 || (g_optSpaceMusic == 1 && (IsRaceTracked(race) || (known >> bit) & 1))) {
                owner = s;
                break;
            }
        }
        uint32_t radius;
        uint64_t d2;
        if (r->strength != 0 && kRaceRules[i].owner && InSphere(r, &radius, &d2) &&
            (g_optSpaceMusic == 2 || (g_optSpaceMusic == 1 && IsRaceTracked(race)))) {
            // Where spheres overlap the smallest radius wins, and on a tie the race earlier in the
            // queue stays. listed serves only to accept the first candidate.
            if (listed == 0 || radius < bestRadius) {
                bestSpecies = s;
                bestRadius = radius;
            }
            ++listed;
        }
    }
    // A home star match has already set owner and takes precedence; with no candidate at all the
    // result is 0.
    if (owner == 0)
        owner = bestSpecies;
    g_systemOwnerSpecies = owner;
    return owner;
}
