/*
 * Applies the rules for refitting and refuelling the flagship directly to GlobData.sis. A change
 * is first tested against the slot rows, the parts on offer and the flagship's load, then written
 * into a slot array, the lander count or the fuel, and its price goes through UpdateSisGauges. The
 * three slot arrays share one coding, in which a byte below PART_EMPTY_DRIVE is a fitted part,
 * while landers exist only as a count. The stepping functions use the same row limits as the
 * install and remove checks, so cursor and trade agree on which slots can be reached.
 */
#include "game/starbase/outfit_trade.h"

#include <algorithm>

#include "core/options/option_globals.h"
#include "game/state/game_globals.h"
#include "game/state/game_state.h"
#include "game/ui/flagship_panel.h"

namespace {

// Null for the lander row, which has no array; callers must deal with ROW_LANDER before they index
// the result.
uint8_t* RowSlots(int row)
{
    DurUruru& sis = GlobData.sis;
    switch (row) {
    case ROW_DRIVE: return sis.driveSlots;
    case ROW_JET: return sis.jetSlots;
    case ROW_MODULE: return sis.moduleSlots;
    default: return nullptr;
    }
}

int EmptyKindOfRow(int row)
{
    switch (row) {
    case ROW_DRIVE: return PART_EMPTY_DRIVE;
    case ROW_JET: return PART_EMPTY_JET;
    default: return PART_EMPTY_MODULE;
    }
}

// Kinds 9 to 11 fit only module slot 0 and the slots from 13 up; PartChoosable combines the two
// tests.
bool WeaponKind(int kind) { return kind >= 9 && kind <= 11; }
bool WeaponSlot(int slot) { return slot == 0 || slot >= 13; }

int CountModules(int kind)
{
    return static_cast<int>(std::count(std::begin(GlobData.sis.moduleSlots), std::end(GlobData.sis.moduleSlots), kind));
}

// The fuel the tanks hold without one tank of the kind.
uint32_t CapacityWithout(int kind)
{
    const int tanks = CountModules(PART_FUEL_TANK) - (kind == PART_FUEL_TANK ? 1 : 0);
    const int big = CountModules(PART_HIGHEFF_FUEL_TANK) - (kind == PART_HIGHEFF_FUEL_TANK ? 1 : 0);
    return 1000u + FUEL_TANK_FUEL * static_cast<uint32_t>(tanks) + HIGHEFF_FUEL_TANK_FUEL * static_cast<uint32_t>(big);
}

// A positive amount is credited and a negative one charged. It is narrowed to 16 bits, so it has
// to fit that range.
void Pay(int64_t resUnits) { UpdateSisGauges(0, 0, static_cast<int16_t>(resUnits)); }

}  // namespace

uint32_t PartPrice(int kind)
{
    if (kind < 0 || kind >= PART_KIND_COUNT)
        return 0;
    return GlobData.moduleCost[kind] * 50u;
}

// Takes the smallest of tank room, affordable fuel and the wish, then limits a sale to the fuel
// aboard. With a fuelCost of 20 and 50 resource units, the division gives 2, so at most 2 *
// FUEL_UNIT can be bought. A fuelCost of 0 lifts the money limit and avoids dividing by zero.
int32_t FuelChangeFor(int32_t wanted)
{
    const DurUruru& sis = GlobData.sis;
    const int64_t room = static_cast<int64_t>(FuelTankCapacity()) - sis.fuel;
    const int64_t affordable =
        GlobData.fuelCost ? static_cast<int64_t>(sis.resUnits / GlobData.fuelCost) * FUEL_UNIT : INT32_MAX;
    int64_t c = std::min<int64_t>({room, affordable, wanted});
    c = std::max<int64_t>(c, -static_cast<int64_t>(sis.fuel));
    return static_cast<int32_t>(c);
}

bool TradeFuel(int32_t wanted)
{
    const int32_t c = FuelChangeFor(wanted);
    if (c == 0)
        return false;
    // A fuel price from a saved game and large tanks can make the bill
    // larger than one gauge step carries: the fuel goes aboard at once and
    // the resource units follow in steps that fit.
    int32_t due = -GlobData.fuelCost * (c / static_cast<int32_t>(FUEL_UNIT));
    constexpr int32_t kStep = SIS_REDRAW - 1;
    const int32_t first = std::clamp(due, -kStep, kStep);
    UpdateSisGauges(0, c, static_cast<int16_t>(first));
    due -= first;
    // Each pass moves the rest towards zero by at most kStep, so a bill of 2 * kStep + 5 takes
    // three calls in all.
    while (due != 0) {
        const int32_t step = std::clamp(due, -kStep, kStep);
        UpdateSisGauges(0, 0, static_cast<int16_t>(step));
        due -= step;
    }
    return true;
}

bool BombInstalled(void) { return getGameState("VYLLIX_BOMB_STATE") == 3; }

int RowSlotCount(int row)
{
    switch (row) {
    case ROW_DRIVE: return 11;
    case ROW_JET: return 8;
    case ROW_MODULE: return 16;
    default: return MAX_LANDERS;
    }
}

// With the bomb aboard, module slots 0-9 are out of reach for the cursor and for InstallPart and
// RemovePart alike.
int RowFirstSlot(int row) { return row == ROW_MODULE && BombInstalled() ? 10 : 0; }

int RowFirstKind(int row)
{
    switch (row) {
    case ROW_DRIVE: return PART_THRUSTER;
    case ROW_JET: return PART_TURNING_JET;
    case ROW_MODULE: return PART_CREW_POD;
    default: return PART_LANDER;
    }
}

int RowOfKind(int kind)
{
    switch (kind) {
    case PART_LANDER: return ROW_LANDER;
    case PART_THRUSTER: case PART_EMPTY_DRIVE: return ROW_DRIVE;
    case PART_TURNING_JET: case PART_EMPTY_JET: return ROW_JET;
    default: return ROW_MODULE;
    }
}

// A slot outside the row reads as empty instead of indexing past the array. Landers fill their
// places from 0 without gaps, so comparing with the count is enough.
int SlotContents(int row, int slot)
{
    if (slot < 0 || slot >= RowSlotCount(row))
        return PART_EMPTY_MODULE;
    if (row == ROW_LANDER)
        return slot < GlobData.sis.numLanders ? PART_LANDER : PART_EMPTY_MODULE;
    return RowSlots(row)[slot];
}

bool SlotFilled(int row, int slot) { return SlotContents(row, slot) < PART_EMPTY_DRIVE; }

bool PartChoosable(int row, int slot, int kind)
{
    int first = RowFirstKind(row);
    int last = row == ROW_MODULE ? 13 : first;
    if (kind < first || kind > last || PartPrice(kind) == 0)
        return false;
    return !(row == ROW_MODULE && WeaponKind(kind) && !WeaponSlot(slot));
}

// Adding span before the second modulo keeps a backward step in range: from the first of 5 kinds,
// -1 becomes 4, the last. After span steps the search is back at the kind it began with.
int StepPartChoice(int row, int slot, int kind, int direction)
{
    const int first = RowFirstKind(row);
    const int last = row == ROW_MODULE ? 13 : first;
    const int span = last - first + 1;
    int k = kind;
    for (int i = 0; i < span; ++i) {
        k = first + ((k - first + direction) % span + span) % span;
        if (PartChoosable(row, slot, k))
            return k;
    }
    return kind;
}

int FirstPartChoice(int row, int slot)
{
    const int first = RowFirstKind(row);
    if (PartChoosable(row, slot, first))
        return first;
    // StepPartChoice hands back its starting kind when it finds nothing, so the result is tested
    // once more before it counts as a choice.
    const int k = StepPartChoice(row, slot, first, 1);
    return PartChoosable(row, slot, k) ? k : -1;
}

bool InstallPart(int row, int slot, int kind)
{
    if (slot < RowFirstSlot(row) || slot >= RowSlotCount(row) || SlotFilled(row, slot) ||
        !PartChoosable(row, slot, kind))
        return false;
    const uint32_t price = PartPrice(kind);
    if (GlobData.sis.resUnits < price)
        return false;
    // A lander is recorded by the count alone, so it appears in the first free place whatever slot
    // was given.
    if (row == ROW_LANDER) {
        if (GlobData.sis.numLanders >= MAX_LANDERS)
            return false;
        ++GlobData.sis.numLanders;
    } else {
        RowSlots(row)[slot] = static_cast<uint8_t>(kind);
    }
    Pay(-static_cast<int64_t>(price));
    return true;
}

bool RemovePart(int row, int slot)
{
    if (slot < RowFirstSlot(row) || !SlotFilled(row, slot))
        return false;
    DurUruru& sis = GlobData.sis;
    if (row == ROW_LANDER) {
        --sis.numLanders;
        Pay(PartPrice(PART_LANDER));
        return true;
    }
    const int kind = RowSlots(row)[slot];
    // Each pod carries 50 crew. With 3 pods, 100 crew let one go and 101 do not.
    if (kind == PART_CREW_POD && CountModules(PART_CREW_POD) * 50 - 50 < sis.crewEnlisted)
        return false;
    if (kind == PART_STORAGE_BAY && CountModules(PART_STORAGE_BAY) * 500 - 500 < sis.totalElementMass)
        return false;
    if (kind == PART_FUEL_TANK || kind == PART_HIGHEFF_FUEL_TANK) {
        if (CapacityWithout(kind) < sis.fuel) {
            if (!g_optInfiniteFuel)
                return false;
            // With infinite fuel the tank takes its own fuel along instead of being refused, and
            // the level stops at 0.
            const uint32_t drop = kind == PART_FUEL_TANK ? FUEL_TANK_FUEL : HIGHEFF_FUEL_TANK_FUEL;
            sis.fuel = sis.fuel > drop ? sis.fuel - drop : 0;
        }
    }
    RowSlots(row)[slot] = static_cast<uint8_t>(EmptyKindOfRow(row));
    Pay(PartPrice(kind));
    return true;
}

// With the bomb aboard the module row spans slots 10-15, so a step back from 10 lands on 15.
int StepSlot(int row, int slot, int direction)
{
    const int first = RowFirstSlot(row);
    const int span = RowSlotCount(row) - first;
    return first + ((slot - first + direction) % span + span) % span;
}

int StepRow(int row, int direction)
{
    // The lander row is last in the order, so counting three rows instead of four leaves it out of
    // the wrap.
    const int rows = BombInstalled() ? 3 : 4;
    const int i = row - ROW_DRIVE;
    return ROW_DRIVE + ((i + direction) % rows + rows) % rows;
}
