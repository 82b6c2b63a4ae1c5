// Drawing a solar system: the visit's pictures and colour tables, where each
// sun, planet and moon is drawn and with which picture, the drawing order,
// the orbit lines and the star backdrop with its nebula.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/world/system_visit.h"

struct StringTable;
#include "media/sound/music_speech.h"

extern Frame* g_sunFrames;
extern Frame* g_flagshipFrames;
extern Frame* g_planetFrames;
extern Frame* g_shieldedPlanetFrames;
extern Frame* g_orbitObjects;
extern StringEntry* g_sunColorTables;
extern StringEntry* g_planetColorTables;
extern Frame* g_nebulaFrame;
extern Frame* g_systemBackdrop;
extern Frame* g_orbitLayer;
extern MusicHandle* g_systemMusic;

void LoadSystemGraphics(void);
void FreeSolarSysGraphics(void);
// Composes the sun pictures for the star's colour.
void ComposeSunFrames(void);

void PositionWorld(WorldDesc* world);
// With the nine-column planet pictures of planet style 2 each world has a
// picture of its own: freed here (nothing otherwise).
void FreeOwnWorldPicture(WorldDesc* world);
void PositionPlanets(void);
void PositionMoons(void);
void SortDrawOrder(void);
// The pictures of the system PrepareSystem has just made: the sun's picture
// for its size, the orbit colours brightened over a nebula, the drawing
// order.
void PrepareSystemPictures(void);
void DrawOuterWorlds(void);
void DrawInnerWorlds(void);
void DrawOrbitLayer(void);
void DrawOuterSystem(void);
void DrawInnerSystem(void);
// The whole view drawn at once; RedrawIpView cross-fades to it from what
// the screen showed.
void DrawIpView(void);
void RedrawIpView(void);
void StampSystemBackdrop(void);
// Draws the view as it stands: orbit layer, worlds and the flagship.
void DrawIpFrame(void);
// A flight frame's picture: drawn as DrawIpFrame when anything in it differs
// from the last one drawn (a world, a group or the flagship moved or turned,
// the view changed), else left as it is; true when drawn. Spinning textured
// worlds and an animated sun are drawn every frame.
bool DrawIpFrameIfChanged(void);
// The next DrawIpFrameIfChanged draws (something else drew over the view).
void ForgetIpFrame(void);

// Where the backdrop stars of a window-sized picture go, for this many
// stars drawn from `random`; the picture itself is built by
// BuildSystemBackdrop.
Point BackdropStarPoint(uint32_t r, int windowWidth, int windowHeight);
Frame* BuildSystemBackdrop(int forEncounter);
Frame* LoadNebula(uint32_t packedPoint);
// The nebula decision of LoadNebula without loading: the file index, or -1
// for none, from a list of `count` nebula files; `always` gives the file
// even where the decision shows none (a star seen from hyperspace).
int NebulaIndexFor(uint32_t packedPoint, int count, bool always = false);
