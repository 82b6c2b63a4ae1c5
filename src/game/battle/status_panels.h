// The battle status panel: each side's ship status block (species name,
// icon, crew and energy bars, captain name) and the captain window under it
// with its animation and switch-off. Drawn in StatusContext; every call is a
// no-op while the kernel's status context does not exist.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Element;
struct ShipDescriptor;
struct StarShip;

// Top y of each side's block (side 0 the player's, lower half).
extern int16_t StatusBlockTop[2];
void InitStatusBlockTops(void);

// Fills the battle engine's panel hooks with the calls below.
void InstallBattlePanels(void);

void DrawShipStatusBlock(ShipDescriptor* descriptor, StarShip* ship, const Point* shift, int skipFrame);
void ClearShipStatusBox(int top);
void DrawCaptainWindow(StarShip* ship);
// At resolution factor 2: the bevel around the side's status block.
void DrawStatusBlockBevel(StarShip* ship);
void DrawCaptainAnimation(Element* element);
void DrawCaptainStatus(Element* element);
// Stamps a boarding or limpet mark (the element's current frame) at a point
// of the status panel.
void StampStatusMark(const Point* point, Element* mark);

// Applies and draws crew and energy changes of the shown values (the
// descriptor's crew and energy).
void DeltaStatusBars(ShipDescriptor* descriptor, int top, int crewDelta, int energyDelta);
void DrawCrewEnergyCells(ShipDescriptor* descriptor, int top, int crewDelta, int energyDelta);
void DrawCrewNumber(ShipDescriptor* descriptor, int top);
// mode 0: both labels; positive: the energy label; negative: the energy
// label's shape in the low-energy highlight.
void DrawCrewEnergyLabels(int top, int mode);
bool CaptainAnimationPending(const ShipDescriptor* descriptor);

// The pure parts, for tests and for the drawing above.
constexpr int MAX_CREW_CELLS = 42;
struct CellPaint {
    int16_t cell;  // 1-based
    Color colour;
};
// The crew cells that change from `oldCrew` to `newCrew` shown values, in
// drawing order, with the flagship's first-cell marker rule. Returns the
// count (at most `capacity`).
int PlanCrewCells(uint16_t shipFlags, uint16_t oldCrew, uint16_t newCrew, CellPaint* out, int capacity);
int PlanEnergyCells(uint8_t oldEnergy, int delta, CellPaint* out, int capacity);
Rect CrewCellRect(int top, int cell);
Rect EnergyCellRect(int top, int cell);

// One frame of the captain animation: steps the five animation bytes by the
// changed and held control bits and lists the frames to stamp as
// (part, offset) with part 0 turn, 1 thrust, 2 weapon, 3 special. Returns the
// count (0: nothing to draw).
struct CaptainStamp {
    uint8_t part;
    int8_t offset;
};
int StepCaptainAnimation(uint8_t animation[5], uint16_t oldFlags, uint16_t flags, CaptainStamp* out, int capacity);
// The captain window's ship state, kept alike whether or not a panel draws
// it (the ship modules read both, and a battle's two machines must agree):
// one animation step of the element's ship (0 for a platform or no ship),
// and the end of its frame's status, which forgets a dead ship's controls
// and remembers the flags as the last frame's.
int StepCaptainOf(Element* element, CaptainStamp* out, int capacity);
void SettleCaptainStatus(Element* element);

constexpr Color kCrewGreen = Color{0x00, 0xA5, 0x00, 0xFF};
constexpr Color kEnergyRed = Color{0xA5, 0x00, 0x00, 0xFF};
constexpr Color kCrewMarker = Color{0x52, 0x52, 0xFF, 0xFF};
constexpr Color kLowEnergyLabel = Color{0xFF, 0xFF, 0x52, 0xFF};
