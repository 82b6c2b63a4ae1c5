// The shipyard at the starbase: the hangar with its twelve bays, the crew of
// the flagship and of the escort ships, and the ships on offer.
#pragma once

#include <cstdint>

#include "core/runtime/timing.h"
#include "core/color.h"
#include "graphics/frames/geometry.h"

struct MenuLoopState;
struct ShipFragment;
struct StarbaseMenuState;

int DoShipyard(MenuLoopState* state);
void DoShipyardFleet(MenuLoopState* state);
int ShipyardFleetInput(MenuLoopState* state);

// The bay rectangle of a bay 0-11 in the current look.
Rect GetBayRect(int bay);
int ShipyardColumns(void);
int ShipyardRows(void);
// The cursor's next place: a bay index or the crew place (240). `column`
// keeps the column while the cursor is on the crew place.
uint8_t StepShipyardCursor(uint8_t cursor, int dx, int dy, uint8_t* column);
// The list entry after a move of `step` in a list of `count` entries.
int StepShipyardList(int entry, int step, int count);

// One entry of the shipyard's lists: the new ships on offer or the store.
struct ShipyardListEntry {
    char name[31];
    uint16_t race;
    uint32_t price;        // new list: cost x 100; store: the cost
    uint16_t crew, maxCrew;  // store only
};
constexpr int SHIPYARD_LIST_MAX = 200;
// Fills the list (false: the store); the count.
int BuildShipyardList(bool newList, ShipyardListEntry* out, int capacity);
void DrawShipyardListFrame(bool newList, int firstRow, int selected);
void DrawShipyardListRow(const ShipyardListEntry& entry, bool newList, int row, bool highlighted);

void DrawShipyardCrewLeft(void);
void DrawFleetCostGauge(int extra);
void DrawBayCrewLabel(const ShipFragment* ship, const Rect& bay);
// Slides the escort ships into their bays (bay -1: every bay), or one ship
// into its bay; a held key ends the slide.
void SlideShipsIntoBays(StarbaseMenuState* state, int bay, ShipFragment* ship);
// The ship of `bay` slides out of it (on its way to the store or sold).
void SlideShipOutOfBay(int bay, ShipFragment* ship);
int ShipyardSlideSteps(void);
TimeCount ShipyardSlideStepTicks(void);
// The colour of a stored ship's "crew/maximum" in the info box: green when
// full, yellow above half, else red.
Color StoredCrewColour(unsigned crew, unsigned maxCrew);
void AnimateHangarLights(void);
