// The rules of the planet scan screen: what each scan kind looks like, how
// a node flashes in as the sweep passes it, the landing cursor's moves and
// blink, the lander dispatch's cost and refusals, the planet data panel's
// values and texts, and where surface nodes and life forms start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/color.h"
#include "graphics/frames/geometry.h"

struct SurfaceNodeInfo;

enum ScanKind : int { SCAN_MINERALS = 0, SCAN_ENERGY = 1, SCAN_LIFE = 2, SCAN_NONE = 3 };

// Scan menu items.
enum : int {
    SCAN_ITEM_MINERALS = 0,
    SCAN_ITEM_ENERGY = 1,
    SCAN_ITEM_LIFE = 2,
    SCAN_ITEM_LEAVE = 3,
    SCAN_ITEM_ALL = 4,
    SCAN_ITEM_LANDER = 5,
};

struct ScanKindLook {
    Color scan;   // the sweep and the tint
    Color title;
    int titleString;
};
ScanKindLook ScanKindLookOf(int kind);

// The colour of a node c rows (0..7) behind the sweep: white towards the
// kind's own colour.
Color ScannedNodeColor(int c, int kind);

// The 3DO-style sweep: the row it ends at, the ticks between its steps and
// between its redraws.
int ScanSweepEndRow(bool planetTexture, int resolutionFactor);
uint32_t ScanSweepStepTicks(bool planetTexture, int resolutionFactor);
uint32_t ScanSweepRedrawTicks(int resolutionFactor);

// The first selected scan menu item.
int FirstScanMenuItem(bool textMenu3do, bool shielded, bool gasGiant);

// The landing cursor, in lander coordinates (4 per map pixel).
struct LandingCursor {
    int x = 0, y = 0;
    uint32_t nextMove = 0;
    int blinkLevel = 0, blinkStep = -2;
    uint32_t nextBlink = 0;
    int blinkX = -1, blinkY = -1;  // the map point the blink belongs to
};
struct CursorKeys {
    bool up, down, left, right, next;
};
// Moves the cursor when its move time has come; true when it moved.
// x wraps within the map's width; y stops at the map's top and bottom.
bool MoveLandingCursor(LandingCursor& c, const CursorKeys& keys, uint32_t now, int resolutionFactor, int mapWidth);
// The blink's period: a shade step every 52 ticks.
constexpr uint32_t kLandingBlinkTicks = 52;
// Frames drawn anyway (the world's turns): when the next comes, how many
// ticks apart they come (0: none), whether one is drawn now.
struct LandingFrames {
    uint32_t next = 0;
    uint32_t every = 0;
    bool now = false;
};
// Steps the blink; returns the grey level of the cursor silhouette. The
// steps keep to a grid of 52 ticks from the cursor's arrival at its point.
// While frames come at least as often as the steps, every step is drawn in
// one of them: a step due nearer to a frame than to the next is taken in
// it, early or late by at most half a frame, and one that falls due between
// frames waits for the next (one a whole period late is taken at once).
// Otherwise a step is taken once due.
uint8_t BlinkLandingCursor(LandingCursor& c, uint32_t now, const LandingFrames& frames = {});
// When the cursor's loop must wake next: at the next frame, and, unless
// frames come at least as often as shade steps, at the next shade step too.
uint32_t LandingCursorWakeBy(const LandingCursor& c, const LandingFrames& frames);
inline int CursorMapX(const LandingCursor& c) { return c.x >> 2; }
inline int CursorMapY(const LandingCursor& c) { return c.y >> 2; }

// The lander's fuel cost in hundredths of a fuel unit: twice the gravity,
// at most 300.
int LanderCost(int gravity);
enum LanderRefusal : int { LANDER_OK = 0, LANDER_NO_SURFACE, LANDER_NO_FUEL, LANDER_NO_LANDER, LANDER_NO_CREW };
LanderRefusal CheckLanderDispatch(bool shielded, bool gasGiant, int32_t fuel, int cost, int landers, int crew);
// The status line mode of the cost: 5 when the fuel left would not reach
// Sol, 4 when it would with less than 500 to spare, 0 otherwise.
int LanderFuelLineMode(int32_t fuelLeft, int32_t distanceToSol);

std::string FormatHundredths(long value, const char* unit);
std::string FormatDayLength(long value, bool longDay, const char* unit);

// What the planet data panel tells of a world.
struct ScanWorldFacts {
    uint32_t orbitRadius;
    uint16_t atmosphere;  // 65535: gas giant
    int temperature;
    int weather, tectonics;
    int density, radius, gravity;
    int dayLength;
    int tilt;
    int temperatureClass;  // the hazard class of the temperature
};
struct PlanetDataLine {
    int labelString;
    std::string value;
    int hazard;  // 0 none, 1 tectonics, 2 weather, 3 temperature
};
using GameStringFn = const char* (*)(int n);
// The two columns (left then right) of the text panel.
std::vector<PlanetDataLine> PlanetDataLines(const ScanWorldFacts& w, GameStringFn str);
// The icon panel's ten values (left column then right), without labels:
// hundredths followed by the world glyph, the atmosphere of a gas giant as
// infinity, weather and tectonics as "<class>".
std::vector<std::string> PlanetDataIconValues(const ScanWorldFacts& w);
long WorldMassHundredths(int density, int radius);
long DayLengthValue(int dayLength);
Color HazardColor(int kind, const ScanWorldFacts& w);

// Frames of the node icons in "graphics.miscdata".
int MineralFirstFrame(int category);
constexpr int kEnergyFirstFrame = 0;
constexpr int kLifeFirstFrame = 4;
constexpr int kLandingCursorFrame = 105;

// Where a roaming life form starts on the map: two bytes of one random
// value, or at resolution factor 2 the halves of two values.
void LifeStartPoint(uint32_t r1, uint32_t r2, int W, int H, int resolutionFactor, int* x, int* y);

// The creature table: two bytes per kind; a game's copy carries the
// difficulty's changes, the base table never changes.
constexpr int kCreatureKinds = 26;
struct CreatureTable {
    uint8_t kind[kCreatureKinds][2];
};
const CreatureTable& BaseCreatureTable(void);
CreatureTable CreatureTableForDifficulty(int difficulty);
// Whether a creature of this kind roams (a nonzero speed class).
inline bool CreatureRoams(const CreatureTable& t, int kind) { return (t.kind[kind][0] & 0x30) != 0; }

// The three life-form graphics slots of a world: a species gets the first
// free slot the first time it is met; -1 when all three are taken.
struct LifeSlots {
    int species[3] = {-1, -1, -1};
};
int LifeSlotFor(LifeSlots& slots, int species, bool* isNew);

// What the scan screen needs of the world in orbit; the orbit screen fills
// it when the flagship enters orbit.
struct ScanWorld {
    ScanWorldFacts facts;
    bool shielded;
    bool gasGiant;
    std::string typeName;  // as the data panel names the world
    uint32_t takenMask[3];
    // Node n of a kind (0 minerals, 1 energy, 2 life); n = 0xFFFF gives the
    // count. Returns the count, or nonzero when the node exists.
    int (*generateNode)(int kind, int n, SurfaceNodeInfo* node);
    // The category (0..7) of a mineral element.
    int (*elementCategory)(int element);
    // The lander's excursion from a landing point (lander coordinates).
    void (*runLander)(Point landingPoint);
};
extern ScanWorld g_scanWorld;
