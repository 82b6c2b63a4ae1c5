// The outfit screen at the starbase: the flagship picture with its slots,
// the outfit menu, fuel trading and the placement of parts.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct MenuLoopState;
struct Drawable;
struct StarbaseMenuState;

int DoOutfit(MenuLoopState* state);
void DoModulePlacement(MenuLoopState* state);
int ModulePlacementInput(MenuLoopState* state);
// A part or an empty slot at its place in the flagship picture; with
// highlight its outline is filled instead (the cursor).
void DrawFlagshipPart(Drawable* parts, int kind, int slot, bool highlight);
void DrawLanderBay(StarbaseMenuState* state);
// Where lander place 0-9 of the lander bay sits in the flagship picture.
void LanderBayPlace(int place, int* x, int* y);
void DrawPartInfo(StarbaseMenuState* state, int kind);
// The info box of the starbase screens in the status panel (a part, a ship
// on offer): over the menu's box and a unit above it.
Rect StarbaseInfoBoxRect(void);
// The status panel's menu on the starbase screens (DrawMenuItems): the
// info box's place, which reaches a unit above the box the menu clears (as
// the shadow of the menu's help line does), goes back to the panel's grey
// first, so that nothing of an info box or an earlier help line stays.
void DrawStarbaseMenuBox(int menu, int item);
void DrawPartList(void);
void DrawPartListRow(int kind, int row, bool highlighted);
void SelectPartListRow(int index);
void RedrawOutfitShipName(void);
// The tank pictures of the starbase screens at resolution factor 2.
void LoadStarbaseFuelPicture(void);
void FreeStarbaseFuelPicture(void);
// Where slot `slot` of the row of `kind` sits in the flagship picture.
void FlagshipPartPlace(int kind, int slot, int* x, int* y);
