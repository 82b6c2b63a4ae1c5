// The flagship's status panel outside battle: the ship picture with its
// modules, drives and jets, the escorts around it, the names, the fuel and
// crew numbers, the landers and the storage-bay gauge. Every change of the
// flagship's crew, fuel and resource units goes through UpdateSisGauges.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/state/flagship_parts.h"
#include "graphics/frames/geometry.h"

struct Frame;

// 0x7FFF in a delta redraws that item without changing it; all three
// nonzero with one of them 0x7FFF redraws the whole panel.
constexpr int16_t SIS_REDRAW = 0x7FFF;
void UpdateSisGauges(int16_t crewDelta, int32_t fuelDelta, int16_t resUnitDelta);
// Bit 0x08 redraws the whole panel, bit 0x04 the menu box.
void RefreshSisDisplay(int flags);

void DrawSisShipName(int inPanel, int noBorderPiece);
void DrawSisCaptainName(int noBorderPiece);
void DrawSisLanders(void);
void DrawSisStorageBays(int clear);
void GetSisNumberRect(Rect* out, int lower);

// The i-th escort's place in the panel (0..11, in panel units): the top left
// corner of its picture, whatever the picture's hot spot.
constexpr int NUM_ESCORT_SPOTS = 12;
Point EscortSpot(int i);
// Stamps an escort picture (its icon, or the roster's picture of it) with
// its top left corner at spot i; `filled` draws its silhouette in `colour`.
void StampEscortPicture(Frame* picture, Point spot, bool filled, Color colour);

uint16_t GetSisCrew(void);
uint16_t CrewPodCapacity(void);
uint16_t StorageBayCapacity(void);
uint32_t FuelTankCapacity(void);

// The fuel number as the panel shows it ("∞" with infinite fuel; whole
// units, or "%.2f" / "%.1f" with the whole-fuel option).
void FormatSisFuel(char* out, size_t size, uint32_t fuel);
// Whether a fuel change from `oldFuel` shows a different number.
bool SisFuelShownChanged(uint32_t oldFuel, uint32_t newFuel);

// Tests and the kernel's own callers watch the gauge updates here (null:
// none); called with the deltas before they are applied.
using SisGaugesObserver = void (*)(int16_t crewDelta, int32_t fuelDelta, int16_t resUnitDelta);
void SetSisGaugesObserver(SisGaugesObserver observer);
