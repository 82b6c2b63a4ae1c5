/*
 * Counts matching values in the one slot array that the kind selects, so a thruster value in a
 * module slot would not be counted.
 */
#include "game/state/flagship_parts.h"

#include "game/state/game_globals.h"

int CountFlagshipParts(int kind)
{
    int n = 0;
    if (kind == PART_THRUSTER) {
        for (uint8_t d : GlobData.sis.driveSlots)
            n += d == PART_THRUSTER;
    } else if (kind == PART_TURNING_JET) {
        for (uint8_t j : GlobData.sis.jetSlots)
            n += j == PART_TURNING_JET;
    } else {
        for (uint8_t m : GlobData.sis.moduleSlots)
            n += m == uint8_t(kind);
    }
    return n;
}
