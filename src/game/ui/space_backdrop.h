// The star backdrop of the space window: the stars scattered from a random
// generator over a window-sized picture, with the star's nebula laid over
// them, and the small pieces of off-screen picture drawing it is made with.
#pragma once

#include <cstdint>

#include "graphics/frames/geometry.h"

struct Frame;
struct GraphicsContext;
struct RandomGen;

// The orbit background set: the backdrop's stars and the small pictures the
// system view, the orbit, the scan and the discovery report draw from it.
extern Frame* g_orbitObjects;
// The current star's nebula, or null.
extern Frame* g_nebulaFrame;
// The backdrop built on entering a system, or null.
extern Frame* g_systemBackdrop;

// The first frame of a picture resource; null when the key is not defined.
Frame* LoadFirst(const char* key);
// Deletes the drawable the frame belongs to and clears the pointer.
void FreeFrame(Frame** f);
// Draws a frame at a point (nothing for null).
void StampFrame(Frame* f, Point p);
// A new picture the size of the space window.
Frame* SpaceWindowPicture(void);
// Draws into an off-screen picture until the returned context is restored
// by EndPictureDrawing.
GraphicsContext* BeginPictureDrawing(Frame* f);
void EndPictureDrawing(GraphicsContext* old);

void StampSystemBackdrop(void);

// Where the backdrop stars of a window-sized picture go, for this many
// stars drawn from `random`; the picture itself is built by
// BuildSystemBackdrop.
Point BackdropStarPoint(uint32_t r, int windowWidth, int windowHeight);
// A new window-sized picture of the stars drawn from `random` and the
// nebula; without a generator the picture is left as it is made. For an
// encounter `random` is not used: the stars come from a generator of its
// own seeded from the star (or the flagship's place on the star map), with
// no nebula, or the picture is the plain segue when nebulae are off.
Frame* BuildSystemBackdrop(RandomGen* random, int forEncounter);
Frame* LoadNebula(uint32_t packedPoint);
// The nebula decision of LoadNebula without loading: the file index, or -1
// for none, from a list of `count` nebula files; `always` gives the file
// even where the decision shows none (a star seen from hyperspace).
int NebulaIndexFor(uint32_t packedPoint, int count, bool always = false);
