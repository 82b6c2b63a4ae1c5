// Making a star system from its seed: the planets and moons, the physical
// data of a world, its surface nodes, the small random pickers the special
// systems combine, and the driver that runs on every entry. The order and
// number of random draws are fixed: the same star always yields the same
// worlds, on every machine.
#pragma once

#include <cstdint>

#include "game/world/system_visit.h"

// Orbit-radius limits of planets.
constexpr int16_t MAX_PLANET_RADIUS = 7935;

WorldDesc* PrepareSystem(void);
void FillOrbits(SystemVisit* v, uint8_t count, WorldDesc* first, int typesGiven);
void SetOrbitSpeed(WorldDesc* w, int isMoon, uint16_t r);
// A planet's angular speed on an orbit of this radius (one turn a year at
// 512 and slower outwards, as radius^1.5).
double PlanetOrbitSpeed(double radius);
uint8_t AssignMoonCounts(SystemVisit* v);
void GenerateMoons(SystemVisit* v, WorldDesc* planet);
void GenerateWorldData(WorldData* d, const WorldDesc* world);
void RandomSurfaceLocation(SurfaceNode* node);
uint16_t GenerateMinerals(WorldData* d, uint16_t n, SurfaceNode* node);
uint16_t GenerateMineralsWith(WorldData* d, uint16_t n, SurfaceNode* node, uint8_t forcedCount,
                              uint8_t forcedElement, uint8_t forcedQuality);
uint16_t GenerateLife(WorldData* d, uint16_t n, SurfaceNode* node);
uint16_t GenerateLifeOf(WorldData* d, const int8_t* species, uint16_t n, SurfaceNode* node);
uint16_t GenerateEnergy(WorldData* d, int which, uint16_t count, uint16_t kind, uint16_t n, SurfaceNode* node);
uint16_t MakeOneEnergyNode(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
uint16_t MakeSixteenEnergyNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
int MakeNodeRecord(SurfaceNode* node, uint16_t kind, uint16_t amount, uint32_t location);
uint16_t ComputeGravity(const int16_t* tiltField);

// The orbit-line colour of a planet by its temperature.
Color OrbitColorOfTemperature(int16_t temperature);

// Pickers.
uint8_t RandomPlanetType(unsigned flags);
uint8_t RandomGemType(void);
uint8_t RandomDustType(void);
uint8_t RandomTemperateType(void);
uint8_t RandomGasGiantType(void);
uint8_t RandomPlanetCount(unsigned min);
uint8_t RandomPlanetAfter(unsigned index);
uint8_t RandomMoonIndex(const WorldDesc* world);
void MakeGasGiantSpecial(SystemVisit* v);
uint8_t PlaceTemperatePlanet(SystemVisit* v);
int PullInnerPlanetIn(SystemVisit* v);

// The default generator set and its functions.
extern const SystemGeneratorSet DefaultGeneratorSet;
const SystemGeneratorSet* GetSystemGeneratorSet(uint8_t plotId);
// The table of special sets by plot id 1..69 (entry 0 is id 1); a special
// system replaces its entries.
extern const SystemGeneratorSet* SpecialGeneratorSets[69];
int MakeDefaultPlanets(SystemVisit* v);
int MakeDefaultMoons(SystemVisit* v, WorldDesc* planet);
int MakeDefaultName(SystemVisit* v, WorldDesc* planet);
int MakeDefaultWorldData(SystemVisit* v, WorldDesc* world);
uint16_t MakeDefaultMinerals(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
uint16_t MakeDefaultLife(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
uint16_t MakeNoNodes(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
int KeepNode(SystemVisit* v, WorldDesc* world, uint16_t n);
int TakeNoNode(SystemVisit* v, WorldDesc* world, uint16_t n);
