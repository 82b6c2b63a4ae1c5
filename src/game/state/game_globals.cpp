/*
 * Holds the record of the running game and converts its flagship part to and from a fixed 184-byte
 * form. The bytes are placed field by field at set offsets, so the form depends on neither the
 * machine's byte order nor the struct's padding. Writer and reader must keep the same offsets,
 * since the record carries no field names or version. A reset clears the record for a new game but
 * carries the sound settings over.
 */
#include "game/state/game_globals.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/options/option_globals.h"
#include "core/runtime/log.h"
#include "core/startup/startup_globals.h"
#include "core/text/string_table.h"
#include "game/state/escort_fleet.h"
#include "game/state/game_activity.h"
#include "game/state/game_state.h"
#include "game/state/kernel_globals.h"
#include "game/state/state_files.h"
#include "game/state/star_data.h"

GameGlobals GlobData;
void* g_displayPrimitives = nullptr;
uint32_t g_keptResUnits = 0;
uint32_t g_keptFuel = 0;
bool g_namingPending = false;
Drawable* g_playMenuFrame = nullptr;
GraphicsContext* FlagshipStatusContext = nullptr;

namespace {

// Low byte first: 0x1234 is stored as 34 12.
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    Put16(p, static_cast<uint16_t>(v));
    Put16(p + 2, static_cast<uint16_t>(v >> 16));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The high half is widened before the shift, because a uint16_t would be promoted to a signed int,
// which 0x8000 << 16 does not fit.
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }

void CopyName(char* dst, const uint8_t* src)
{
    // The source may fill all 32 bytes without a terminator, so the last byte is given up for one
    // and a name keeps at most 31 characters.
    std::memcpy(dst, src, 32);
    dst[31] = '\0';
}

}  // namespace

void DurUruru_write(const DurUruru& s, uint8_t out[DURURU_RECORD_SIZE])
{
    // Also zeroes bytes 174 and 175, which no field fills, so equal records give equal bytes.
    std::memset(out, 0, DURURU_RECORD_SIZE);
    Put32(out + 0, static_cast<uint32_t>(s.logX));
    Put32(out + 4, static_cast<uint32_t>(s.logY));
    Put32(out + 8, s.resUnits);
    Put32(out + 12, s.fuel);
    Put16(out + 16, s.crewEnlisted);
    Put16(out + 18, s.totalElementMass);
    Put16(out + 20, s.totalBioMass);
    std::memcpy(out + 22, s.moduleSlots, 16);
    std::memcpy(out + 38, s.driveSlots, 11);
    std::memcpy(out + 49, s.jetSlots, 8);
    out[57] = s.numLanders;
    for (int i = 0; i < 8; ++i)
        Put16(out + 58 + 2 * i, s.elementAmounts[i]);
    std::memcpy(out + 74, s.shipName, 32);
    std::memcpy(out + 106, s.captainName, 32);
    std::memcpy(out + 138, s.planetName, 32);
    out[170] = s.difficulty;
    out[171] = s.extended;
    out[172] = s.nomad;
    out[173] = s.shipShuffle;
    Put32(out + 176, s.gameSeed);
    Put32(out + 180, s.reserved);
}

bool DurUruru_read(DurUruru* s, const uint8_t* in, size_t size)
{
    if (!in || size < DURURU_RECORD_SIZE)
        return false;
    DurUruru r{};
    r.logX = static_cast<int32_t>(Get32(in + 0));
    r.logY = static_cast<int32_t>(Get32(in + 4));
    r.resUnits = Get32(in + 8);
    r.fuel = Get32(in + 12);
    r.crewEnlisted = Get16(in + 16);
    r.totalElementMass = Get16(in + 18);
    r.totalBioMass = Get16(in + 20);
    std::memcpy(r.moduleSlots, in + 22, 16);
    std::memcpy(r.driveSlots, in + 38, 11);
    std::memcpy(r.jetSlots, in + 49, 8);
    r.numLanders = in[57];
    for (int i = 0; i < 8; ++i)
        r.elementAmounts[i] = Get16(in + 58 + 2 * i);
    CopyName(r.shipName, in + 74);
    CopyName(r.captainName, in + 106);
    CopyName(r.planetName, in + 138);
    r.difficulty = in[170];
    r.extended = in[171];
    r.nomad = in[172];
    r.shipShuffle = in[173];
    r.gameSeed = Get32(in + 176);
    r.reserved = Get32(in + 180);
    *s = r;
    return true;
}

void ResetGameGlobals(void)
{
    uint8_t soundFlags = GlobData.SoundFlags;
    // This clears displayArray too, so it is set again below from g_displayPrimitives, which has
    // to be filled by then.
    GlobData = GameGlobals{};
    GlobData.SoundFlags = soundFlags;
    GlobData.displayArray = g_displayPrimitives;
    // The activity word belongs to the record too: a new game is made with
    // no activity (its map then may retry a failing seed). A quit request
    // the main thread set meanwhile stays.
    ReplaceActivityWord(ACTIVITY_NONE);
}

int ReplaceCharInString(char* text, char from, char to)
{
    // The loop stops at '\0' and so could never match it, and writing one would cut the string; -1
    // tells this refusal from 0, no match.
    if (from == '\0' || to == '\0')
        return -1;
    int n = 0;
    for (char* p = text; *p; ++p) {
        if (*p == from) {
            *p = to;
            ++n;
        }
    }
    // Changing ' ' to '_' in "a b c" leaves "a_b_c" in the caller's buffer and returns 2.
    return n;
}
