// Drawing the world in orbit: where the sphere sits in the space window,
// the orbit and surface-map contexts, the turning sphere with its shield,
// the surface map with the scan sweep, and the animation tick every orbit,
// scan and lander screen calls.
#pragma once

#include "core/color.h"
#include "graphics/frames/geometry.h"

struct GraphicsContext;
struct WorldRender;
struct Stamp;

// The render state of the world in orbit (null outside orbit).
extern WorldRender* g_orbitWorld;
// The orbit context: the space window less the surface-map panel.
extern GraphicsContext* g_orbitContext;

// The sphere's centre in the orbit view (orbit-context coordinates).
Point OrbitPosition(void);
// The orbit context's clip and the surface map's, on the screen.
Rect OrbitViewRect(void);
Rect SurfaceMapRect(int mapWidth);

void CreateOrbitContext(void);
void DestroyOrbitContext(void);
GraphicsContext* GetSurfaceMapContext(void);
// Whether the surface-map context exists (GetSurfaceMapContext makes it).
bool HasSurfaceMapContext(void);
void FreeSurfaceMapContext(void);

// The sphere and its shield at (x, y) of the orbit context, with the
// background behind them first when asked.
void DrawOrbitingWorld(int x, int y, bool withBackground);
// The part of the orbit context that DrawOrbitingWorld at (x, y) covers
// when drawn at `scale` (256 the full size), rounded outwards; empty
// without a world in orbit.
Rect OrbitingWorldRect(int x, int y, int scale);
void DrawOrbitingWorldInPlace(void);
// The surface map: plain (opaque black), or swept in a scan colour down to
// sweepRow.
void DrawSurfaceMap(int sweepRow, Color colour);
// Moves the rotation on when its time has come, redrawing every 14 ticks;
// the game clock runs on the hard difficulty. True when the world was drawn.
bool TickOrbitAnimation(bool lateClock, const Stamp* extraStamp);
// When TickOrbitAnimation next has something to do (a turn of the world, a
// tick of the clock on hard); `fallback` without a world in orbit.
uint32_t OrbitAnimationNextDue(uint32_t fallback);
// How many turns of the world TickOrbitAnimation has drawn: a caller that
// sees the count move across a call knows a frame with the world is drawn.
uint32_t OrbitWorldTurnsDrawn(void);
// The ticks between the world's drawn turns; 0 without a world in orbit.
uint32_t OrbitWorldFrameTicks(void);
// When the world next turns; `fallback` without a world in orbit.
uint32_t OrbitWorldNextTurn(uint32_t fallback);
// The rotation alone, without the game clock (the lander excursion in the
// PC style keeps the world turning beside the surface and runs the clock
// itself).
void TurnOrbitingWorld(void);
// Renders the sphere again for its tint and draws it.
void RedrawWorldRotation(void);
void ApplyScanTintToSphere(void);
