// The solar-system visit: one record describes the system the flagship is
// in, its sun, its planets, the moons of the planet it is near and the world
// in orbit. Worlds are never stored; every visit makes them again from the
// star's seed, so these records only live while the flagship is inside.
#pragma once

#include <cstdint>

#include "core/color.h"
#include "graphics/frames/geometry.h"

struct StarRecord;
struct StringEntry;
struct Font;
struct Frame;
struct RandomGen;
struct SystemVisit;

constexpr int MAX_PLANETS = 16;
constexpr int MAX_MOONS = 4;
constexpr int NUM_PLANET_TYPES = 59;
constexpr int NUM_ELEMENTS = 133;
constexpr int MAX_NODES = 32;
constexpr uint16_t ALL_NODES = 65535;
constexpr uint8_t FIRST_GAS_GIANT = 50;
constexpr uint8_t SHIELDED_WORLD = 0x80;
constexpr uint8_t NO_SPECIAL_WORLD = 255;

enum PlanetSizeClass : uint8_t { SMALL_ROCKY_WORLD = 0, MEDIUM_ROCKY_WORLD = 1, GAS_GIANT = 2 };
enum NodeKind : uint8_t { MINERAL_NODES = 0, ENERGY_NODES = 1, LIFE_NODES = 2 };

struct Deposit {
    uint8_t element;  // 255 = empty entry
    uint8_t qualityAndMax;  // quality << 4 | max nodes
};

struct PlanetType {
    uint8_t sizeTopoColumn;  // bits 0-1 size class, 2-3 topography, 4-7 picture column
    uint8_t tectonicsBase;
    uint8_t airClass;  // low nibble density class, high nibble atmosphere class (15 = none)
    Deposit deposits[8];
    const char* colorTableKey;
    const char* xlatTableKey;
    uint16_t surfaceParams[4];
};

inline uint8_t PlanetSizeClassOf(const PlanetType& t) { return t.sizeTopoColumn & 3; }
inline uint8_t PlanetTopographyOf(const PlanetType& t) { return (t.sizeTopoColumn >> 2) & 3; }
inline uint8_t PlanetImageColumnOf(const PlanetType& t) { return t.sizeTopoColumn >> 4; }
inline bool HasAtmosphere(const PlanetType& t) { return t.airClass < 48; }

struct SurfaceNode {
    int16_t x, y;  // surface-map pixels, already scaled
    uint16_t amountAndSize;  // high byte amount (mineral loads), low byte picture size 0..2
    uint16_t kind;
};

struct WorldData {
    uint8_t starSize;
    uint8_t starEnergy;
    uint16_t intensity;
    int16_t tilt;
    uint16_t tectonics;
    uint16_t weather;
    uint16_t density;
    uint16_t radius;
    uint16_t gravity;
    int16_t temperature;
    uint16_t dayLength;
    uint16_t atmosphere;
    int16_t lifeChance;
    int32_t orbitRadius;
    const PlanetType* planetType;
    uint32_t mineralSeed;
    uint32_t energySeed;
    uint32_t lifeSeed;
    uint32_t takenMask[3];
    uint8_t nodeState[3][MAX_NODES];
};

struct WorldDesc {
    uint32_t seed;
    uint8_t type;  // sun: star size
    uint8_t moonCount;  // sun: planet count
    int16_t orbitRadius;  // sun: the view radius
    int16_t x, y;
    Color color;
    int16_t drawNext;
    Point displayPoint;
    WorldDesc* parent;
    uint16_t sizeIndex;
    uint16_t angle;
    uint8_t spin[16];
    double orbitSpeed;
    double spinSpeed;
    uint8_t specialPlanet;
    uint8_t specialMoon;
};

// The 13 functions that make and run one kind of system.
struct SystemGeneratorSet {
    int (*setUpGroups)(SystemVisit* v);
    int (*restoreGroups)(SystemVisit* v);
    int (*saveGroups)(SystemVisit* v);
    int (*makePlanets)(SystemVisit* v);
    int (*makeMoons)(SystemVisit* v, WorldDesc* planet);
    int (*makeName)(SystemVisit* v, WorldDesc* planet);
    int (*makeWorldData)(SystemVisit* v, WorldDesc* world);
    uint16_t (*makeMineralNodes)(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
    uint16_t (*makeEnergyNodes)(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
    uint16_t (*makeLifeNodes)(SystemVisit* v, WorldDesc* world, uint16_t n, SurfaceNode* node);
    int (*takeMineral)(SystemVisit* v, WorldDesc* world, uint16_t n);
    int (*takeEnergy)(SystemVisit* v, WorldDesc* world, uint16_t n);
    int (*takeLife)(SystemVisit* v, WorldDesc* world, uint16_t n);
};

// A mineral node that a lost lander's scattered cargo left on a world: it
// stays there, under its own node number, for the rest of the visit.
struct SettledNode {
    uint8_t planet, moon;  // the world: planet number, moon number or 255
    uint8_t node;          // node number, past the world's own nodes
    uint8_t element;
    uint8_t amount;        // mineral loads
    int16_t mapX, mapY;    // surface-map pixels, already scaled
};
constexpr int MAX_SETTLED_NODES = 32;

struct SystemVisit {
    uint32_t musicStarted;
    int16_t contactCode;
    WorldDesc sun;
    WorldDesc planets[MAX_PLANETS];
    WorldDesc moons[MAX_MOONS];
    WorldDesc* shownWorlds;
    WorldDesc* nearWorld;
    int16_t drawFirst, drawLast;
    uint8_t turnCountdown;
    uint8_t turnWait;
    uint8_t thrustCountdown;
    uint8_t maxSpeed;
    StringEntry* planetXlatTable;
    uint8_t* planetXlatData;
    StringEntry* planetColorTable;
    WorldData worldData;
    StringEntry* reportText;
    Font* landerFont;
    Frame* landerFontEffect;
    const SystemGeneratorSet* generators;
    Frame* orbitImages[6];
    Frame* topoFrame;
    uint32_t inOrbit;
    Frame* extraImages[3];
    // Set by a special world's data slot when the flagship does not enter
    // orbit there (an arrival report, a conversation); cleared before it.
    uint8_t noOrbit;
    // Set by a special world's data slot for the screen that called it, and
    // cleared before it: a guard encounter on arrival drew over the space
    // window, whose bevel is to be drawn again; the hypnotised flagship was
    // carried off to hyperspace, and the title is to show where it woke.
    uint8_t bevelStale;
    uint8_t carriedOff;
    SettledNode settled[MAX_SETTLED_NODES];
    uint8_t settledCount;
};

extern SystemVisit* g_systemVisit;
extern RandomGen* g_systemRandom;
extern const PlanetType* g_planetTypes;
extern const uint8_t* g_elementCategories;

// The read-only tables behind g_planetTypes and g_elementCategories.
extern const PlanetType PlanetTypeTable[NUM_PLANET_TYPES];
extern const uint8_t ElementCategoryTable[NUM_ELEMENTS];

// Points g_planetTypes and g_elementCategories at their tables.
void InitPlanetTables(void);

bool MatchWorld(const SystemVisit* v, const WorldDesc* w, uint8_t planet, uint8_t moon);
bool IsPlanetWorld(const SystemVisit* v, const WorldDesc* w);
bool IsMoonWorld(const SystemVisit* v, const WorldDesc* w);
uint16_t PlanetNumber(const SystemVisit* v, const WorldDesc* w);
uint16_t MoonNumber(const SystemVisit* v, const WorldDesc* w);
char MoonLetter(const SystemVisit* v, const WorldDesc* w);
bool IsInSystem(void);
bool IsInOrbit(void);
bool IsInnerSystem(void);

// The world in orbit of the current visit is a moon; its number (0 when not).
bool IsMoonWorld(void);
int MoonNumber(void);

bool IsNodeTaken(const WorldData* d, uint8_t kind, uint8_t node);
uint32_t MarkNodeTaken(WorldData* d, uint8_t kind, uint8_t node);
void ClearNodeTaken(WorldData* d, uint8_t kind, uint8_t node);
uint16_t CountNodesTaken(const WorldData* d, uint8_t kind);

// The star's x and y as one word (x low), plus the custom seed when the seed
// type is above 1.
uint32_t SeedOfStar(const StarRecord* star);

// The planet or moon in orbit of the current visit, as the state files
// number it; false outside a system or when no world is near.
struct WorldScanPlace;
bool CurrentWorldPlace(WorldScanPlace* place);
