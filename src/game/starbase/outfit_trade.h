// The outfit screen's trade: fuel bought and sold, parts fitted into and
// taken out of the flagship's slots, landers. Every change is written into
// the flagship and paid from its resource units; every refusal changes
// nothing (the screen plays the refusal sound).
#pragma once

#include <cstdint>

#include "game/state/flagship_parts.h"

// The price of a part in resource units; 0 when it is not offered.
uint32_t PartPrice(int kind);

// The fuel change made for a wanted change (hundredths): as much of it as
// the tanks, the resource units and the fuel aboard allow.
int32_t FuelChangeFor(int32_t wanted);
// Buys or sells fuel; false (nothing changed) when no change is possible.
bool TradeFuel(int32_t wanted);

// The number of slots of a row, and the lowest slot the cursor reaches.
int RowSlotCount(int row);
int RowFirstSlot(int row);
// The kind that a row's part choice starts with.
int RowFirstKind(int row);
// The row a part kind belongs in.
int RowOfKind(int kind);
// What a slot of a row holds (a lander place holds PART_LANDER below the
// lander count, else the empty module kind).
int SlotContents(int row, int slot);
bool SlotFilled(int row, int slot);

// Whether a part kind can be chosen for a slot of a row (offered, in the
// row's kinds, and the weapons only in their slots).
bool PartChoosable(int row, int slot, int kind);
// The next kind of the row's part choice in a direction (+1 or -1),
// wrapping; the kind itself when nothing else can be chosen.
int StepPartChoice(int row, int slot, int kind, int direction);
// The first kind choosable for the slot, or -1.
int FirstPartChoice(int row, int slot);

// Fits the part into the slot, charging its price; false when refused.
bool InstallPart(int row, int slot, int kind);
// Takes the slot's part out, paying its price back; false when refused.
bool RemovePart(int row, int slot);

// The cursor's next slot in a row (+1, -1, wrapping) and the next row
// (+1 down, -1 up), skipping the lander row once the bomb is aboard.
int StepSlot(int row, int slot, int direction);
int StepRow(int row, int direction);
bool BombInstalled(void);
