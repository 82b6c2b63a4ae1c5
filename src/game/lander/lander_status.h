// The lander as the flagship's panels show it: the lander picture with its
// upgrades, shields and free-room gauge in the status panel (the outfit
// screen, and the scan screen in the 3DO lander style), and the PC-style
// lander box beside the surface map with its own context.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct GraphicsContext;

// Bits of the flags argument of DrawLanderStatus: the shields are the low
// four bits, as "LANDER_SHIELDS" holds them.
constexpr uint8_t LANDER_STATUS_SHIELDS = 0x0F;
constexpr uint8_t LANDER_STATUS_SPEED = 0x10;
constexpr uint8_t LANDER_STATUS_CARGO = 0x20;
constexpr uint8_t LANDER_STATUS_SHOT = 0x40;
constexpr uint8_t LANDER_STATUS_GIVEN = 0x80;  // the flags are given, not read from the game

// The lander area of the status panel (status-panel coordinates).
Rect LanderStatusArea(void);
// The lander box on the screen (PC lander style): left of the surface map,
// at the bottom of the space window.
Rect LanderBoxRect(void);

// Height in pixels of the black bar that covers the top of the free-room
// gauge, 0 when the lander can fill all of its hold. `room` is the free
// room of the storage bays; the capacity is the style's (64 PC, 50 3DO),
// doubled by the improved cargo hold. Never more than `limit`.
int LanderGaugeCoverHeight(bool pcStyle, int room, bool improvedCargo, int factor, int limit);
// Rows (one per unit, each 1 << factor high) of the lander box's striped
// bar, 0 for none; never more than the box's 67 units.
int LanderBoxBarRows(bool pcStyle, int room, bool improvedCargo);
// Whether the lander box shows a lander: landers aboard, not hidden and a
// world in orbit that a lander can reach (not shielded, not a gas giant).
bool LanderBoxShowsLander(int landers, bool hide, bool shielded, int planetType);

// The lander picture in the status panel. `flags` 0 reads the game (the
// landers aboard, "LANDER_SHIELDS", "IMPROVED_LANDER_CARGO"); otherwise
// the flags name the shields and upgrades to show (with
// LANDER_STATUS_GIVEN set at least) and the lander shows in any case.
void DrawLanderStatus(uint8_t flags);
// The PC-style lander box: emptied, then, unless hidden and when a lander
// can land on the world in orbit, the lander with its gauge and shields.
void DrawLanderBox(bool hide);
// The crew-loading picture: in the status panel (3DO lander style) or the
// lander box (PC), before the crew boards; and each upgrade picture
// (0 shot, 1 speed, 2 cargo) as the crew has boarded.
void DrawLanderLoadingPicture(void);
void DrawLanderLoadingUpgrade(int which);
// The gauge row (counted up from the gauge's bottom, 0 the lowest) that a
// load reaches: one row per unit, minerals two units a row in the improved
// hold; never past the style's capacity.
int LanderGaugeRows(bool pcStyle, int load, bool mineral, bool improvedCargo);
// The mineral or biological gauge of the excursion grows from the old load
// to the new one, one gauge unit picture per row.
void DrawLanderGaugeGrowth(bool mineral, int oldLoad, int newLoad);
// The context crew slots and gauge units of the excursion are drawn in,
// with the offset of the lander's picture within it.
GraphicsContext* LanderPanelContext(Point* origin);

GraphicsContext* GetLanderBoxContext(bool* created);
void CreateLanderBoxContext(void);
void FreeLanderBoxContext(void);
