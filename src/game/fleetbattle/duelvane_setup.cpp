/*
 * Keeps the two fleets of the mode, each an array of ship slots with a name, and converts them to
 * and from a fixed-size byte form. The setup adds a running total cost for each team, which its
 * own functions keep in step with the slots. Beside the real teams it holds a second pair for
 * outstanding ships and names, with a marker value for empty slots and a flag for each name. The
 * setters report whether they changed anything, so a caller can skip work for a repeated value.
 */
#include "game/fleetbattle/duelvane_setup.h"

#include <cstring>

#include "core/qio/stream.h"
#include "core/runtime/log.h"
#include "core/runtime/memory.h"
#include "game/battle/ship_descriptor.h"

// Zeroes the whole field first, so no remains of a longer old name are left to be copied out by
// DuelvaneTeam_toBytes. Text past DUELVANE_MAX_NAME is cut. The text must not lie inside the
// field, since it would be wiped before the copy.
static void CopyName(char* field, const char* text)
{
    std::memset(field, 0, DUELVANE_NAME_FIELD);
    std::strncpy(field, text, DUELVANE_MAX_NAME);
    field[DUELVANE_MAX_NAME] = '\0';
}

void DuelvaneTeam_clear(DuelvaneTeam* team)
{
    for (uint32_t& s : team->slots)
        s = DUELVANE_NO_SHIP;
    std::memset(team->name, 0, sizeof(team->name));
}

void DuelvaneTeam_rename(DuelvaneTeam* team, const char* text) { CopyName(team->name, text); }

DuelvaneTeam* DuelvaneTeam_create(void)
{
    DuelvaneTeam* team = static_cast<DuelvaneTeam*>(HMalloc(sizeof(DuelvaneTeam)));
    DuelvaneTeam_clear(team);
    return team;
}

void DuelvaneTeam_destroy(DuelvaneTeam* team) { HFree(team); }

uint8_t DuelvaneTeam_shipAt(const DuelvaneTeam* team, int slot) { return static_cast<uint8_t>(team->slots[slot]); }

void DuelvaneTeam_putShip(DuelvaneTeam* team, int slot, uint8_t ship) { team->slots[slot] = ship; }

void DuelvaneTeam_assign(DuelvaneTeam* dst, const DuelvaneTeam* src)
{
    // Copying a team onto itself is skipped because memcpy does not allow overlapping ranges.
    if (dst != src)
        std::memcpy(dst, src, sizeof(DuelvaneTeam));
}

// Values above DUELVANE_MAX_SHIP, the empty-slot marker among them, cost 0 and are not looked up.
static uint16_t ShipCost(uint32_t ship) { return ship > DUELVANE_MAX_SHIP ? 0 : MasterShipCost(int(ship)); }

uint16_t DuelvaneTeam_sumCosts(const DuelvaneTeam* team)
{
    uint16_t sum = 0;
    for (uint32_t s : team->slots)
        sum = uint16_t(sum + ShipCost(s));
    return sum;
}

// A bad ship byte turns into an empty slot with a warning, so one wrong value does not cost the
// player the rest of the team.
static uint32_t CheckedShip(int slot, uint8_t byte)
{
    if (byte > DUELVANE_MAX_SHIP && byte != DUELVANE_NO_SHIP) {
        LogMessage(log_Warning, "Invalid ship type in loaded team (index %d, ship type is %d, max valid is %d).",
                   slot, int(byte), int(DUELVANE_MAX_SHIP));
        return DUELVANE_NO_SHIP;
    }
    return byte;
}

// Returns -1 on short input. The slots read up to that point have already been replaced.
int DuelvaneTeam_read(DuelvaneTeam* team, qio_Stream* stream)
{
    for (int i = 0; i < DUELVANE_FLEET_SIZE; ++i) {
        const int c = qio_fgetc(stream);
        if (c < 0)
            return -1;
        team->slots[i] = CheckedShip(i, uint8_t(c));
    }
    const size_t nameBytes = DUELVANE_TEAM_FILE_SIZE - DUELVANE_FLEET_SIZE;
    if (qio_fread(team->name, 1, nameBytes, stream) != nameBytes)
        return -1;
    // The name in the stream need not be terminated, so ends are forced here, the first of them at
    // the limit for loaded names.
    team->name[DUELVANE_LOADED_NAME_MAX] = '\0';
    team->name[DUELVANE_MAX_NAME] = '\0';
    team->name[DUELVANE_NAME_FIELD - 1] = '\0';
    return 0;
}

// Writes one byte for each slot and then the name bytes, the same layout that DuelvaneTeam_read
// and DuelvaneTeam_fromBytes expect.
void DuelvaneTeam_toBytes(const DuelvaneTeam* team, uint8_t out[DUELVANE_TEAM_FILE_SIZE])
{
    for (int i = 0; i < DUELVANE_FLEET_SIZE; ++i)
        out[i] = uint8_t(team->slots[i]);
    std::memcpy(out + DUELVANE_FLEET_SIZE, team->name, DUELVANE_TEAM_FILE_SIZE - DUELVANE_FLEET_SIZE);
}

void DuelvaneTeam_fromBytes(DuelvaneTeam* team, const uint8_t in[DUELVANE_TEAM_FILE_SIZE])
{
    for (int i = 0; i < DUELVANE_FLEET_SIZE; ++i)
        team->slots[i] = CheckedShip(i, in[i]);
    std::memset(team->name, 0, sizeof team->name);
    std::memcpy(team->name, in + DUELVANE_FLEET_SIZE, DUELVANE_TEAM_FILE_SIZE - DUELVANE_FLEET_SIZE);
    team->name[DUELVANE_LOADED_NAME_MAX] = '\0';
}

int DuelvaneTeam_write(const DuelvaneTeam* team, qio_Stream* stream)
{
    uint8_t bytes[DUELVANE_TEAM_FILE_SIZE];
    DuelvaneTeam_toBytes(team, bytes);
    return qio_fwrite(bytes, 1, sizeof bytes, stream) == sizeof bytes ? 0 : -1;
}

DuelvaneSetup* DuelvaneSetup_create(void)
{
    DuelvaneSetup* setup = static_cast<DuelvaneSetup*>(HCalloc(sizeof(DuelvaneSetup)));
    // Zeroed memory is not an empty team: empty slots hold DUELVANE_NO_SHIP, so they must be
    // filled in.
    for (int t = 0; t < 2; t++)
        DuelvaneTeam_clear(&setup->teams[t]);
    setup->totalCost[0] = setup->totalCost[1] = 0;
    DuelvaneSetup_clearOutstanding(setup);
    return setup;
}

void DuelvaneSetup_destroy(DuelvaneSetup* setup) { HFree(setup); }

uint8_t DuelvaneSetup_shipAt(const DuelvaneSetup* setup, int team, int slot)
{
    return static_cast<uint8_t>(setup->teams[team].slots[slot]);
}

const char* DuelvaneSetup_name(const DuelvaneSetup* setup, int team) { return setup->teams[team].name; }

// Ships changed through this pointer do not update totalCost; use DuelvaneSetup_putShip for that.
DuelvaneTeam* DuelvaneSetup_team(DuelvaneSetup* setup, int team) { return &setup->teams[team]; }

uint16_t DuelvaneSetup_totalCost(const DuelvaneSetup* setup, int team) { return setup->totalCost[team]; }

int DuelvaneSetup_readTeam(DuelvaneSetup* setup, int team, qio_Stream* stream)
{
    const int r = DuelvaneTeam_read(&setup->teams[team], stream);
    // The sum is redone even after a failed read, because some slots may have changed by then.
    setup->totalCost[team] = DuelvaneTeam_sumCosts(&setup->teams[team]);
    return r;
}

int DuelvaneSetup_writeTeam(const DuelvaneSetup* setup, int team, qio_Stream* stream)
{
    return DuelvaneTeam_write(&setup->teams[team], stream);
}

bool DuelvaneSetup_putShip(DuelvaneSetup* setup, int team, int slot, uint8_t ship)
{
    uint32_t& s = setup->teams[team].slots[slot];
    if (s == ship)
        return false;
    // Must run before the slot is overwritten, as it needs the old ship's cost. A total of 100
    // with a ship of 20 replaced by one of 30 becomes 100 - 20 + 30 = 110.
    setup->totalCost[team] = uint16_t(setup->totalCost[team] - ShipCost(s) + ShipCost(ship));
    s = ship;
    return true;
}

bool DuelvaneSetup_rename(DuelvaneSetup* setup, int team, const char* text)
{
    char field[DUELVANE_NAME_FIELD];
    // The text is cut to its stored form before comparing, so a long name that matches after
    // cutting counts as unchanged.
    CopyName(field, text);
    if (std::strcmp(field, setup->teams[team].name) == 0)
        return false;
    CopyName(setup->teams[team].name, text);
    return true;
}

uint8_t DuelvaneSetup_outstandingShip(const DuelvaneSetup* setup, int team, int slot)
{
    return static_cast<uint8_t>(setup->outstandingTeams[team].slots[slot]);
}

bool DuelvaneSetup_setOutstandingShip(DuelvaneSetup* setup, int team, int slot, uint8_t ship)
{
    uint32_t& s = setup->outstandingTeams[team].slots[slot];
    if (s == ship)
        return false;
    s = ship;
    return true;
}

const char* DuelvaneSetup_outstandingName(const DuelvaneSetup* setup, int team)
{
    // Null means no name is outstanding; an empty string is a real outstanding name.
    return setup->nameOutstanding[team] ? setup->outstandingTeams[team].name : nullptr;
}

// Passing null withdraws the outstanding name. Only the flag is cleared then, and the old text
// stays in the field unread.
bool DuelvaneSetup_setOutstandingName(DuelvaneSetup* setup, int team, const char* text)
{
    if (!text) {
        if (!setup->nameOutstanding[team])
            return false;
        setup->nameOutstanding[team] = 0;
        return true;
    }
    if (setup->nameOutstanding[team] && std::strcmp(setup->outstandingTeams[team].name, text) == 0)
        return false;
    CopyName(setup->outstandingTeams[team].name, text);
    setup->nameOutstanding[team] = 1;
    return true;
}

void DuelvaneSetup_clearOutstanding(DuelvaneSetup* setup)
{
    for (int t = 0; t < 2; t++) {
        for (uint32_t& s : setup->outstandingTeams[t].slots)
            s = DUELVANE_NOTHING_OUTSTANDING;
        setup->nameOutstanding[t] = 0;
    }
}
