// The neutral bodies of a battle arena: drifting asteroids that break up and
// come back, and the planet with its gravity well and its images.
#pragma once

#include <cstdint>

#include "game/battle/planet_types.h"

struct Element;
struct Frame;

extern Frame* BattlePlanetFrames[3];

Element* SpawnAsteroid(Element* dying);
void AsteroidDeath(Element* asteroid);
void AsteroidPreprocess(Element* asteroid);
void SpawnPlanet(void);
void LoadBattlePlanetFrames(uint8_t planetType);
void FreeBattlePlanetFrames(void);
// The first frame of a creature kind's pictures ("graphics.life.<kind>"),
// or null when the content has none; the caller owns its drawable.
Frame* LoadLifeFormFrames(int kind);
// The orbit music: variant n (0-based) is "music.orbit<n + 1>"; there are
// six with the extra music pack, else five. The caller owns the handle.
struct AudioSample;
AudioSample** LoadOrbitMusic(int n);
int OrbitMusicVariantCount(void);
// A random arena coordinate: the third of three draws, low two bits cleared.
int16_t RandomArenaX(void);
int16_t RandomArenaY(void);
// Whether the obstacles cheat removes asteroids and the planet.
bool ObstaclesRemoved(void);
