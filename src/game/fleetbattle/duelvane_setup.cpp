#include "game/fleetbattle/duelvane_setup.h"

#include <cstring>

#include "core/runtime/memory.h"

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

DuelvaneSetup* DuelvaneSetup_create(void)
{
    DuelvaneSetup* setup = static_cast<DuelvaneSetup*>(HCalloc(sizeof(DuelvaneSetup)));
    for (int t = 0; t < 2; t++)
        DuelvaneTeam_clear(&setup->teams[t]);
    DuelvaneSetup_clearOutstanding(setup);
    return setup;
}

void DuelvaneSetup_destroy(DuelvaneSetup* setup) { HFree(setup); }

uint8_t DuelvaneSetup_shipAt(const DuelvaneSetup* setup, int team, int slot)
{
    return static_cast<uint8_t>(setup->teams[team].slots[slot]);
}

const char* DuelvaneSetup_name(const DuelvaneSetup* setup, int team) { return setup->teams[team].name; }

bool DuelvaneSetup_putShip(DuelvaneSetup* setup, int team, int slot, uint8_t ship)
{
    uint32_t& s = setup->teams[team].slots[slot];
    if (s == ship)
        return false;
    s = ship;
    return true;
}

bool DuelvaneSetup_rename(DuelvaneSetup* setup, int team, const char* text)
{
    char field[DUELVANE_NAME_FIELD];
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
    return setup->nameOutstanding[team] ? setup->outstandingTeams[team].name : nullptr;
}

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
