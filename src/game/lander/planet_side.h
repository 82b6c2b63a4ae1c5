// The lander excursion on the screen: crew boarding the lander, the descent,
// the player's frames on the surface with its drawing, the ascent, and the
// write-back of the cargo, the crew and the nodes taken to the flagship and
// the world in orbit.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct MenuLoopState;
struct SurfaceWorld;
struct SurfaceScene;

// Where the surface shows on the screen: the PC lander style's box of
// 56 by 53 units inside the status panel's radar frame, or the orbit view
// (3DO style).
Rect LanderViewRect(bool pcStyle);
// Where the pickup message's amount line starts in the view: in the PC
// box at (28, 8) units, in the 3DO view above the pickup point (x, y).
Point LanderMessagePoint(bool pcStyle, int32_t x, int32_t y);
// The pickup message's colour with `framesLeft` of its 32 frames to go.
Color LanderMessageColour(int framesLeft);
// One excursion from the landing point the scan screen chose (surface
// units). Needs a lander aboard.
void RunPlanetSide(Point landingPoint);
// The excursion the scan screen starts: the lander's pictures with its
// upgrades, then the excursion.
void RunLanderExcursion(Point landingPoint);
// The excursion's input function: 0 ends it.
int DoPlanetSide(MenuLoopState* state);
// One surface frame: moves the lander, runs the surface and draws it, the
// lander `drop` pixels above the ground.
void ScrollPlanetSide(int16_t dx, int16_t dy, int32_t drop);
// `count` hits ordered by a special system, `interval` ticks apart, while
// the lander has crew; whether crew is left. Without an excursion, false.
bool DamageLanderRepeatedly(int count, uint32_t interval);
// The running excursion's surface (null outside one).
SurfaceWorld* CurrentSurface(void);
// Frees the creature, canister and mineral pictures the surface loaded on
// first use (an excursion frees them when it ends).
void FreeSurfacePictures(void);
// Draws the surface as it stands into the current context's view of
// `viewWidth` by `viewHeight` pixels.
void DrawSurfaceView(const SurfaceWorld* w, int viewWidth, int viewHeight, int32_t drop);
// The same view in the current context's clip, drawn in one batch only
// where it differs from `shown` (whole when that is unknown), which then
// holds what the view shows; the pixels drawn (0: nothing changed).
int DrawSurfaceViewChanges(const SurfaceWorld* w, int viewWidth, int viewHeight, int32_t drop, SurfaceScene* shown);
