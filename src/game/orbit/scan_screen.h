// The planet scan screen: the scan menu (minerals, energy, life, all three,
// the lander, leave), the sweep or tinted map, the nodes flashing in, the
// planet data panel, and the blinking landing cursor that picks where the
// lander goes down. The surface nodes are display elements from orbit entry
// until the orbit ends.
#pragma once

#include <cstdint>
#include <string>

#include "game/battle/surface_node_elements.h"
#include "game/world/planet_scan.h"
#include "game/world/surface_nodes.h"
#include "graphics/frames/geometry.h"

struct MenuLoopState;
struct Frame;

// The node elements of the world in orbit (the display list is emptied).
void PlaceWorldNodes(void);
// Appends the element of mineral node n (a node settled during the last
// excursion) when the world has it and it is not taken.
void PlaceMineralNode(int n);
// Frees the scan screen's pictures, the saved cursor area and the nodes'
// life-form graphics; the orbit screen calls it when the orbit ends.
void FreeScanScreen(void);

void RunScanScreen(void);
int HandleScanMenu(MenuLoopState* state);
int ChooseLandingSite(MenuLoopState* state);

// Marks and draws the nodes of a kind the sweep has passed (row in map
// pixels); the shown nodes' icons once the sweep is 8 rows past.
void DrawScannedNodes(int row, int kind);
// The icons of every shown node (with the plain map).
void DrawShownNodes(void);
void DrawPlanetDataText(void);
// The same values over the icon panel (frame 20, or 24 with the coarse-scan
// option 3, of the orbit objects picture).
void DrawPlanetDataIcons(void);
// The one of the two that bit 0 of "config.iconicscan" picks.
void DrawPlanetDataPanel(void);
void SaveCursorBackground(void);
void ShowLandingSite(const Point* landerPoint);

// For tests: the landing cursor and the menu item the screen left on.
LandingCursor& ScanLandingCursor(void);
int LastScanMenuItem(void);
