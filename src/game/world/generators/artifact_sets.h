// The generator sets of the systems that hold traders, artifacts, rainbow
// worlds and traps, the table that gives them their plots, and the small
// steps they share.
#pragma once

#include <cstdint>

#include "game/world/system_visit.h"

extern const SystemGeneratorSet SorvaneGeneratorSet;
extern const SystemGeneratorSet HollekBombGeneratorSet;
extern const SystemGeneratorSet AquaHelixGeneratorSet;
extern const SystemGeneratorSet SunDeviceGeneratorSet;
extern const SystemGeneratorSet MevvikGeneratorSet;
extern const SystemGeneratorSet ShipVaultGeneratorSet;
extern const SystemGeneratorSet XandrelWreckGeneratorSet;
extern const SystemGeneratorSet RainbowGeneratorSet;
extern const SystemGeneratorSet WezzetTrapGeneratorSet;

// Fills the plots of these sets in the table of special generator sets.
void RegisterArtifactGeneratorSets(void);

// The number of OMBERLUX groups that wait at a rainbow world on the hard
// difficulty: (random mod 3) + 2 × multiplier − 1, at least 1 and never
// more than the system's interplanetary groups can hold.
unsigned RainbowGroupCount(uint32_t random, uint32_t multiplier);

// True when the game-state key is set.
bool HasKey(const char* key);
// One of three values by the difficulty (0 easy, 1 normal, 2 hard).
uint16_t ByDifficulty(uint16_t easy, uint16_t normal, uint16_t hard);
// A guard encounter ended with a load or the end of the game.
bool EncounterInterrupted(void);
// Sets bits of a game-state mask.
void SetKeyBits(const char* key, uint32_t bits);
// The special planet becomes planet `index`, or the last planet when the
// system has fewer; with `minMoons` the planet gets at least that many.
void KeepSpecialPlanet(SystemVisit* v, uint8_t index, uint8_t minMoons);
// The habitable-zone planet becomes special with a habitable type.
void MakeTemperateSpecial(SystemVisit* v);
// The special planet becomes planet 0 with the type, moons and fixed orbit
// radius (moons < 0: unchanged).
void MakeFixedSpecial(SystemVisit* v, uint8_t type, int moons, int radius);
