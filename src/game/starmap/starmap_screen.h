// The star map screen: the whole universe in the space window with a
// cursor to look at stars, set the destination, mark stars, search, zoom
// and switch between the five map views. Opened from the hyperspace menu
// and the solar-system menus.
#pragma once

struct MenuLoopState;

// True when a destination is set when the map closes.
bool RunStarMapScreen(void);
int DoStarMapInput(MenuLoopState* state);
// The opening animation of the species spheres (known values walked to the
// real ones).
void AnimateStarMapSpheres(void);
// The key legend in the status panel.
void DrawStarMapKeyLegend(void);
