// The images shared by every battle and flight in space (stars, scenery,
// explosion debris, blasts, asteroids), reference-counted by their users.
#pragma once

#include <cstdint>

struct Frame;

extern Frame* StarsFrame;
extern Frame* SceneryFrame;
extern Frame* StarsMiscFrames[3];
extern Frame* BoomFrames[3];
extern Frame* BlastFrames[3];
extern Frame* AsteroidFrames[3];
extern uint8_t g_spaceGraphicsRefs;
// Set when a changed window type asks for the space images to be loaded again.
extern bool g_spaceGraphicsReloadPending;

int LoadFrameTriple(Frame* triple[3], const char* key1, const char* key2, const char* key3);
int FreeFrameTriple(Frame* triple[3]);
int LoadSpaceGraphics(void);
int FreeSpaceGraphics(void);
// The last frame of "graphics.stars": lasers' collision image and trail points.
Frame* LastStarFrame(void);
