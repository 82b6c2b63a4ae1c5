// Pieces the flagship's panel screens (cargo, devices, roster) share: the
// panel frame, the number font and the layout unit.
#pragma once

struct Font;

// The panel's frame: the activity label with the custom border or at
// resolution factor 2, else a filled blue bevel box.
void DrawPanelScreenFrame(void);
Font* PanelNumberFont(void);
