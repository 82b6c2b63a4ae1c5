/*
 * Fills a team with one of the built-in fleets, taking ships and name from a constant table
 * indexed by preset number.
 */
#include "game/fleetbattle/preset_teams.h"

#include "game/fleetbattle/duelvane_setup.h"
#include "game/state/kernel_globals.h"

namespace {

struct PresetTeam {
    const char* name;  // null: the game string 539 + index
    // Needed because the unused tail of `ships` is zero, and 0 is itself a ship number in these
    // lists.
    int count;
    uint8_t ships[DUELVANE_FLEET_SIZE];
};

// The position of a row matters where the name is null: row 4 takes game string 543, so moving
// such a row changes its name.
constexpr PresetTeam kPresets[PRESET_TEAM_COUNT] = {
    {nullptr, 9, {0, 3, 4, 20, 8, 11, 15, 17, 21}},
    {nullptr, 11, {1, 2, 5, 7, 10, 23, 12, 16, 18, 24, 13}},
    {nullptr, 11, {0, 3, 4, 8, 5, 7, 16, 11, 15, 6, 22}},
    {nullptr, 10, {2, 2, 3, 3, 7, 7, 20, 20, 21, 21}},
    {nullptr, 12, {20, 2, 10, 17, 24, 13, 5, 7, 8, 4, 12, 11}},
    {"Harrow's Fighters", 6, {3, 24, 8, 16, 21, 19}},
    {"Tamsen's Lashers", 5, {0, 5, 10, 11, 20}},
    {"The Pellinators 200", 10, {0, 3, 4, 8, 5, 7, 16, 11, 12, 15}},
    {"300 point Armada!", 14, {0, 3, 2, 4, 5, 7, 8, 10, 11, 12, 15, 16, 20, 23}},
    {"Little Dudes with Attitudes", 6, {19, 18, 13, 5, 22, 24}},
    {"New Alliance Ships", 14, {1, 3, 5, 11, 12, 13, 16, 17, 21, 24, 23, 4, 18, 15}},
    {"Old Alliance Ships", 7, {1, 2, 5, 9, 13, 17, 23}},
    {"Old Hierarchy Ships", 7, {0, 6, 10, 15, 19, 20, 22}},
    {"Kelvasta 1", 14, {0, 1, 2, 5, 6, 9, 10, 13, 15, 17, 19, 20, 22, 23}},
    {"Kelvasta 2", 14, {3, 4, 7, 8, 11, 12, 14, 16, 18, 21, 24, 24, 24, 24}},
};

}  // namespace

void FillPresetTeam(int index, DuelvaneTeam* team)
{
    // Cleared before the range check, so an index outside the table leaves an empty team rather
    // than the old one.
    DuelvaneTeam_clear(team);
    if (index < 0 || index >= PRESET_TEAM_COUNT)
        return;
    const PresetTeam& p = kPresets[index];
    for (int i = 0; i < p.count; ++i)
        DuelvaneTeam_putShip(team, i, p.ships[i]);
    const char* name = p.name;
    if (!name) {
        name = GameString(539 + index);
        if (!name)
            name = "";
    }
    DuelvaneTeam_rename(team, name);
}
