// Drawing a solar system: the visit's pictures and colour tables, where each
// sun, planet and moon is drawn and with which picture, the drawing order,
// and the orbit lines over the star backdrop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/ui/space_backdrop.h"
#include "game/world/system_visit.h"

struct StringTable;
#include "media/sound/music_speech.h"

extern Frame* g_sunFrames;
extern Frame* g_flagshipFrames;
extern Frame* g_planetFrames;
extern Frame* g_shieldedPlanetFrames;
extern StringEntry* g_sunColorTables;
extern StringEntry* g_planetColorTables;
extern Frame* g_orbitLayer;
extern MusicHandle* g_systemMusic;

void LoadSystemGraphics(void);
void FreeSolarSysGraphics(void);
// Composes the sun pictures for the star's colour.
void ComposeSunFrames(void);

void PositionWorld(WorldDesc* world);
void PositionPlanets(void);
void PositionMoons(void);
void SortDrawOrder(void);
// The pictures of the system PrepareSystem has just made: the worlds'
// pictures of before let go of, the sun's picture for its size, the orbit
// colours brightened over a nebula, the drawing order.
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
// Draws the view as it stands: orbit layer, worlds and the flagship.
void DrawIpFrame(void);
// A flight frame's picture: drawn as DrawIpFrame when anything in it differs
// from the last one drawn (a world, a group or the flagship moved or turned,
// the view changed), else left as it is; true when drawn. Spinning textured
// worlds and an animated sun are drawn every frame.
bool DrawIpFrameIfChanged(void);
// The next DrawIpFrameIfChanged draws (something else drew over the view).
void ForgetIpFrame(void);

