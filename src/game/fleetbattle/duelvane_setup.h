// The teams of the fleet battle mode: a team record of 14 ship slots and a
// name, and the setup record of both teams with the netplay bookkeeping of
// the values sent to the peers and not yet answered.
#pragma once

#include <cstdint>

constexpr int DUELVANE_FLEET_SIZE = 14;
constexpr int DUELVANE_NAME_FIELD = 56;
constexpr int DUELVANE_MAX_NAME = 54;
constexpr uint8_t DUELVANE_NO_SHIP = 0xFF;
constexpr uint8_t DUELVANE_NOTHING_OUTSTANDING = 0xFE;
constexpr uint8_t DUELVANE_MAX_SHIP = 24;

struct DuelvaneTeam {
    uint32_t slots[DUELVANE_FLEET_SIZE];
    char name[DUELVANE_NAME_FIELD];
};

struct DuelvaneSetup {
    DuelvaneTeam teams[2];
    uint16_t totalCost[2];  // per team, the sum of its ships' costs
    DuelvaneTeam outstandingTeams[2];
    uint8_t nameOutstanding[2];
};

struct qio_Stream;

// Bytes of a team in a team file and in each record of the settings file.
constexpr int DUELVANE_TEAM_FILE_SIZE = 69;
// A loaded name is cut to this many characters.
constexpr int DUELVANE_LOADED_NAME_MAX = 30;

DuelvaneTeam* DuelvaneTeam_create(void);
void DuelvaneTeam_destroy(DuelvaneTeam* team);
void DuelvaneTeam_clear(DuelvaneTeam* team);
void DuelvaneTeam_rename(DuelvaneTeam* team, const char* text);
uint8_t DuelvaneTeam_shipAt(const DuelvaneTeam* team, int slot);
void DuelvaneTeam_putShip(DuelvaneTeam* team, int slot, uint8_t ship);
void DuelvaneTeam_assign(DuelvaneTeam* dst, const DuelvaneTeam* src);
// The fleet value: the sum of the slots' costs (a position without a ship,
// or whose species is not loaded, costs 0).
uint16_t DuelvaneTeam_sumCosts(const DuelvaneTeam* team);
// 0, or -1 when the stream ended or failed; a ship number above the highest
// valid one becomes an empty slot with a warning.
int DuelvaneTeam_read(DuelvaneTeam* team, qio_Stream* stream);
int DuelvaneTeam_write(const DuelvaneTeam* team, qio_Stream* stream);
// The team in file layout, and back (same rules as read).
void DuelvaneTeam_toBytes(const DuelvaneTeam* team, uint8_t out[DUELVANE_TEAM_FILE_SIZE]);
void DuelvaneTeam_fromBytes(DuelvaneTeam* team, const uint8_t in[DUELVANE_TEAM_FILE_SIZE]);

DuelvaneSetup* DuelvaneSetup_create(void);
void DuelvaneSetup_destroy(DuelvaneSetup* setup);
uint8_t DuelvaneSetup_shipAt(const DuelvaneSetup* setup, int team, int slot);
const char* DuelvaneSetup_name(const DuelvaneSetup* setup, int team);
DuelvaneTeam* DuelvaneSetup_team(DuelvaneSetup* setup, int team);
uint16_t DuelvaneSetup_totalCost(const DuelvaneSetup* setup, int team);
int DuelvaneSetup_readTeam(DuelvaneSetup* setup, int team, qio_Stream* stream);
int DuelvaneSetup_writeTeam(const DuelvaneSetup* setup, int team, qio_Stream* stream);
// True when the slot changed.
bool DuelvaneSetup_putShip(DuelvaneSetup* setup, int team, int slot, uint8_t ship);
// True when the name changed.
bool DuelvaneSetup_rename(DuelvaneSetup* setup, int team, const char* text);
uint8_t DuelvaneSetup_outstandingShip(const DuelvaneSetup* setup, int team, int slot);
bool DuelvaneSetup_setOutstandingShip(DuelvaneSetup* setup, int team, int slot, uint8_t ship);
// The outstanding name, or NULL when none is outstanding.
const char* DuelvaneSetup_outstandingName(const DuelvaneSetup* setup, int team);
// With a text: false when that name is outstanding already, else records it.
// With NULL: false when nothing was outstanding, else clears it.
bool DuelvaneSetup_setOutstandingName(DuelvaneSetup* setup, int team, const char* text);
void DuelvaneSetup_clearOutstanding(DuelvaneSetup* setup);
