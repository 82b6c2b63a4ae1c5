/*
 * Builds the summary of a game from the running state, writes it as the first chunk of a save and
 * reads it back from current, older and predecessor headers. The writer shifts the flagship's
 * place down to resolution factor 0; the reader shifts it up again, or converts a predecessor's
 * place, and then checks it against the map. The reader fills a local summary and copies it out at
 * the very end, so a refused file leaves the caller's summary as it was.
 */
#include "game/saves/save_summary.h"

#include <cstring>

#include "core/startup/startup_globals.h"
#include "game/world/device_use.h"
#include "game/saves/save_bytes.h"
#include "game/saves/save_place.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_clock.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"

namespace {

// Copies at most size - 1 bytes and zeroes the rest, so the result is terminated and no stale
// bytes reach the file: 40 letters into a 32-byte field give 31 letters and a zero.
void CopyName(char* dst, size_t size, const char* src)
{
    size_t n = 0;
    while (src && src[n] && n + 1 < size)
        ++n;
    if (n != 0)  // a missing name copies nothing (and hands no null pointer on)
        std::memcpy(dst, src, n);
    std::memset(dst + n, 0, size - n);
}

}  // namespace

unsigned ListDevicesOnBoard(uint8_t* out, unsigned max)
{
    // The device screen's own list, so the two never tell different stories.
    return ListShipDevices(out, uint16_t(max > 0xFFFF ? 0xFFFF : max));
}

void FillSaveSummary(SaveSummary* s, const char* name)
{
    // The escort loop below counts up from this zero, and the escort and device arrays are written
    // whole, so their unused entries must be zero.
    std::memset(s, 0, sizeof *s);
    s->sis = GlobData.sis;
    s->activity = CurrentActivity();
    if (s->activity == ACTIVITY_HYPERSPACE && IsInQuasispace()) {
        s->activity = SUMMARY_QUASISPACE;
    } else if (s->activity == ACTIVITY_SOLAR_SYSTEM) {
        // The world's name goes into the summary's copy of the flagship record, not into GlobData.
        // The starbase state is tested before the orbit and wins over it.
        g_savePlaceHooks.worldName(s->sis.planetName, sizeof s->sis.planetName);
        if (getGameState("GLOBAL_FLAGS_AND_DATA") == 255)
            s->activity = SUMMARY_STARBASE;
        else if (g_savePlaceHooks.inOrbit())
            s->activity = SUMMARY_IN_ORBIT;
    } else if (s->activity == ACTIVITY_FINAL_BATTLE) {
        CopyName(s->sis.planetName, sizeof s->sis.planetName, GameString(437));
    }
    // Shield bits fill the low four bits and the upgrades one bit each above them: shields 5 with
    // the speed and shot upgrades give 5 | 0x10 | 0x40 = 0x55.
    s->flags = static_cast<uint8_t>((getGameState("LANDER_SHIELDS") & 15) |
                                    (getGameState("IMPROVED_LANDER_SPEED") ? 0x10 : 0) |
                                    (getGameState("IMPROVED_LANDER_CARGO") ? 0x20 : 0) |
                                    (getGameState("IMPROVED_LANDER_SHOT") ? 0x40 : 0) |
                                    (getGameState("VYLLIX_BOMB_STATE") > 1 ? 0x80 : 0));
    s->day = GlobData.clock.day;
    s->month = GlobData.clock.month;
    s->year = GlobData.clock.year;
    s->sorvaneCredit[0] = static_cast<uint8_t>(getGameState("SORVANE_CREDIT0"));
    s->sorvaneCredit[1] = static_cast<uint8_t>(getGameState("SORVANE_CREDIT1"));
    for (QueueLink* l = GlobData.escortQueue.head; l && s->escortCount < 12; l = l->succ)
        s->escortSpecies[s->escortCount++] = LinkAs<ShipFragment>(l)->raceIndex;
    s->deviceCount = static_cast<uint8_t>(ListDevicesOnBoard(s->devices, 16));
    CopyName(s->name, SAVE_NAME_MAX + 1, name);
    s->resolutionFactor = static_cast<uint8_t>(ResolutionFactor);
}

void WriteSummaryChunk(const SaveSummary& s, SaveWriter* out)
{
    // The size word carries the name's length, since the name stands last and without a
    // terminator: five letters give 165, and the reader takes the same 160 off to get 5.
    const size_t nameLen = strnlen(s.name, SAVE_NAME_MAX);
    out->raw("Summ", 4);
    out->u32(static_cast<uint32_t>(SUMMARY_SIZE_BASE + nameLen));
    const DurUruru& d = s.sis;
    out->u32(static_cast<uint32_t>(d.logX >> ResolutionFactor));
    out->u32(static_cast<uint32_t>(d.logY >> ResolutionFactor));
    out->u32(d.resUnits);
    out->u32(d.fuel);
    out->u16(d.crewEnlisted);
    out->u16(d.totalElementMass);
    out->u16(d.totalBioMass);
    out->raw(d.moduleSlots, 16);
    out->raw(d.driveSlots, 11);
    out->raw(d.jetSlots, 8);
    out->u8(d.numLanders);
    for (uint16_t a : d.elementAmounts)
        out->u16(a);
    out->raw(d.shipName, 32);
    out->raw(d.captainName, 32);
    out->raw(d.planetName, 32);
    out->u8(d.difficulty);
    out->u8(d.extended);
    out->u8(d.nomad);
    out->u32(d.gameSeed);
    out->u8(d.shipShuffle);
    out->u8(s.activity);
    out->u8(s.flags);
    out->u8(s.day);
    out->u8(s.month);
    out->u16(s.year);
    out->u8(s.sorvaneCredit[0]);
    out->u8(s.sorvaneCredit[1]);
    out->u8(s.escortCount);
    out->u8(s.deviceCount);
    out->raw(s.escortSpecies, 12);
    out->raw(s.devices, 16);
    out->u8(s.resolutionFactor);
    out->raw(s.name, nameLen);
}

int32_t PredecessorToLogX(int32_t x)
{
    // Rounds to a whole star-map unit before scaling: 16 gives (100000 + 49920) / 99840 = 1, which
    // is 16 logical units at factor 0. The product is taken in 64 bits because it leaves 32 bits
    // above x = 343597.
    const int32_t k = 16 << ResolutionFactor;
    const int64_t ux = (static_cast<int64_t>(x) * 6250 + 49920) / 99840;
    return static_cast<int32_t>(ux * k);
}

int32_t PredecessorToLogY(int32_t y)
{
    const int32_t k = 16 << ResolutionFactor;
    // Rounds to a star-map unit counted down from 9999, and the return counts it back: 19200 gives
    // 9999 - 1000 = 8999, so logY is 1000 * 16 = 16000 at factor 0.
    const int16_t uy = static_cast<int16_t>(9999 - (static_cast<int64_t>(y) * 625 + 6000) / 12000);
    return static_cast<int32_t>((9999 - uy) * k);
}

void ReadFlagshipRecord(SaveReader* in, DurUruru* flagship, size_t nameBytes)
{
    // With nameBytes below 32 the tail of each name keeps what the caller had there, so the caller
    // passes a zeroed record and sets the terminators itself.
    DurUruru& d = *flagship;
    d.logX = in->s32();
    d.logY = in->s32();
    d.resUnits = in->u32();
    d.fuel = in->u32();
    d.crewEnlisted = in->u16();
    d.totalElementMass = in->u16();
    d.totalBioMass = in->u16();
    in->raw(d.moduleSlots, 16);
    in->raw(d.driveSlots, 11);
    in->raw(d.jetSlots, 8);
    d.numLanders = in->u8();
    for (uint16_t& a : d.elementAmounts)
        a = in->u16();
    in->raw(d.shipName, nameBytes);
    in->raw(d.captainName, nameBytes);
    in->raw(d.planetName, nameBytes);
}

bool SavedLocationOnMap(int32_t logX, int32_t logY)
{
    const int64_t limit = int64_t(SAVE_MAP_LIMIT) << ResolutionFactor;
    return logX >= 0 && logY >= 0 && logX <= limit && logY <= limit;
}

bool IsSavedDate(unsigned day, unsigned month, unsigned year)
{
    // The month is tested before DaysInMonth is called, so that function is asked about months 1
    // to 12 alone.
    return year >= unsigned(GAME_START_YEAR) && year <= SAVE_LAST_YEAR && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(month, year);
}

int ReadSaveSummary(SaveSummary* out, SaveReader* in, bool predecessor)
{
    SaveSummary s{};
    char magic[4];
    if (!in->raw(magic, 4))
        return -1;
    int kind;
    if (predecessor ? std::memcmp(magic, "VMS\1", 4) == 0 : std::memcmp(magic, "QZV4", 4) == 0)
        kind = SAVE_KIND_CURRENT;
    else if (std::memcmp(magic, "BRIM", 4) == 0)
        kind = SAVE_KIND_BRIM;
    else if (std::memcmp(magic, "QZV3", 4) == 0)
        kind = SAVE_KIND_QZV3;
    else
        return -1;
    char tag[4];
    in->raw(tag, 4);
    const uint32_t size = in->u32();
    // A size below the base would wrap round in the subtraction that yields the name's length.
    if (!in->ok || std::memcmp(tag, "Summ", 4) != 0 || size < SUMMARY_SIZE_BASE)
        return -1;
    const size_t nameBytes = (kind == SAVE_KIND_BRIM || predecessor) ? 16 : 32;
    DurUruru& d = s.sis;
    ReadFlagshipRecord(in, &d, nameBytes);
    d.shipName[31] = d.captainName[31] = d.planetName[31] = '\0';
    if (predecessor) {
        d.logX = PredecessorToLogX(d.logX);
        d.logY = PredecessorToLogY(d.logY);
    } else {
        d.difficulty = in->u8();
        d.extended = in->u8();
        d.nomad = in->u8();
        d.gameSeed = in->u32();
        // The older kinds have no such byte; reading one would move every later field by one.
        d.shipShuffle = kind == SAVE_KIND_CURRENT ? in->u8() : 0;
        // Shifted as unsigned, so a negative place from the file is still well defined here and is
        // refused by the map check below.
        d.logX = static_cast<int32_t>(static_cast<uint32_t>(d.logX) << ResolutionFactor);
        d.logY = static_cast<int32_t>(static_cast<uint32_t>(d.logY) << ResolutionFactor);
    }
    s.activity = in->u8();
    s.flags = in->u8();
    s.day = in->u8();
    s.month = in->u8();
    s.year = in->u16();
    s.sorvaneCredit[0] = in->u8();
    s.sorvaneCredit[1] = in->u8();
    s.escortCount = in->u8();
    s.deviceCount = in->u8();
    in->raw(s.escortSpecies, 12);
    in->raw(s.devices, 16);
    if (!predecessor)
        s.resolutionFactor = in->u8();
    const uint32_t n = size - SUMMARY_SIZE_BASE;
    // A name of 70 bytes is cut to 63 and the other 7 are skipped, which leaves the reader at the
    // end of the chunk. The last byte of s.name stays zero.
    in->raw(s.name, n > SAVE_NAME_MAX ? SAVE_NAME_MAX : n);
    if (n > SAVE_NAME_MAX)
        in->skip(n - SAVE_NAME_MAX);
    if (!in->ok)
        return -1;
    // The flagship stands on the map, at a real date: a file that says
    // otherwise is refused (its place feeds star look-ups and the flight's
    // arithmetic, its date the calendar's tables).
    if (!SavedLocationOnMap(d.logX, d.logY) || !IsSavedDate(s.day, s.month, s.year))
        return -1;
    // A lost game is not saved: its crew word would end the loaded game at
    // once.
    if (d.crewEnlisted == CREW_GAME_LOST)
        return -1;
    // The entries past escortCount are tested too, so a summary handed out holds twelve species
    // within the race queue.
    for (uint8_t species : s.escortSpecies)
        if (species >= RACE_QUEUE_SIZE)
            return -1;
    // Counts and indexes that later code uses to index tables.
    if (s.escortCount > 12)
        s.escortCount = 12;
    if (s.deviceCount > 16)
        s.deviceCount = 16;
    *out = s;
    return kind;
}
