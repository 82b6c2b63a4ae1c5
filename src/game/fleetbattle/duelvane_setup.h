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
    DuelvaneTeam outstandingTeams[2];
    uint8_t nameOutstanding[2];
};

void DuelvaneTeam_clear(DuelvaneTeam* team);
void DuelvaneTeam_rename(DuelvaneTeam* team, const char* text);

DuelvaneSetup* DuelvaneSetup_create(void);
void DuelvaneSetup_destroy(DuelvaneSetup* setup);
uint8_t DuelvaneSetup_shipAt(const DuelvaneSetup* setup, int team, int slot);
const char* DuelvaneSetup_name(const DuelvaneSetup* setup, int team);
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
