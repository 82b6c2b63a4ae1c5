// The rules of a lander excursion that need no screen: hazard chances of a
// world, cargo capacities, where the lander sets down, its speed and its
// shots, the creature table, the damage rule with shields, pickups into the
// lander's holds and the scatter list of a lost lander's cargo.
#pragma once

#include <cstdint>

constexpr int LANDER_FACINGS = 16;
constexpr int SCATTER_ENTRIES = 33;
constexpr int LANDER_CARGO_CATEGORIES = 8;
constexpr int CREATURE_KINDS = 26;
constexpr int LANDER_MAX_CREW = 12;
constexpr int HIT_FLASH_FRAMES = 6;

// Hazard kinds, also the bit numbers of the shield mask.
enum LanderHazard : uint8_t {
    HAZARD_CREATURE = 0,
    HAZARD_EARTHQUAKE = 1,
    HAZARD_LIGHTNING = 2,
    HAZARD_LAVA = 3,
    HAZARD_ORDERED = 4,
};

// Lander sound numbers of the lander sound bank.
enum LanderSound : int8_t {
    LANDER_SOUND_NONE = -1,
    LANDER_SOUND_CREATURE_HIT = 0,
    LANDER_SOUND_QUAKE = 1,
    LANDER_SOUND_LIGHTNING = 2,
    LANDER_SOUND_LAVA = 3,
    LANDER_SOUND_CREW_LOST = 4,
    LANDER_SOUND_SHOT = 5,
    LANDER_SOUND_SHOT_HIT = 6,
    LANDER_SOUND_CREATURE_DEAD = 7,
    LANDER_SOUND_PICKUP = 8,
    LANDER_SOUND_FULL = 9,
    LANDER_SOUND_LAUNCH = 10,
    LANDER_SOUND_TAKEOFF = 11,
    LANDER_SOUND_EXPLOSION = 12,
};

// The two lander styles and what each changes.
struct LanderStyle {
    int speedDivisor;
    int turnWait;
    int shotWait;
    int capacity;   // minerals and biological data
    int mapWidth;   // scan-map pixels at factor 0, window type 0
};
const LanderStyle& LanderStyleOf(bool pcStyle);

// Surface size in units: four per scan-map pixel, shifted by the factor.
int32_t SurfaceWidth(bool pcStyle, int windowType, int factor);
int32_t SurfaceHeight(int factor);

struct HazardChances {
    uint8_t earthquake, lightning, lava;  // out of 256 per frame
};
// How many of 50, 100, 150, 250, 350, 550, 800 the temperature reaches.
int TemperatureHazardClass(int temperature);
HazardChances HazardChancesOf(int tectonics, int weather, int temperature, bool extended);

// Mineral capacity (doubled by the cargo upgrade, never above the free room
// of the hold) and the biological capacity (never doubled).
int LanderMineralCapacity(bool pcStyle, bool improvedCargo, int freeRoom);
int LanderBioCapacity(bool pcStyle);

struct SurfacePoint {
    int16_t x, y;
};
// Where the lander sets down near `chosen`: within 64 << f units each way,
// x wrapped into [0, W), y clamped into [0, H-1].
SurfacePoint LandingSpot(SurfacePoint chosen, int factor, int32_t width, int32_t height, uint32_t r1,
                         uint32_t r2);

// The lander's per-frame velocity components for a facing (32nds of a unit).
void LanderVelocityOf(int facing, int factor, bool improvedSpeed, bool pcStyle, int32_t* vx, int32_t* vy);
// A shot's velocity components for a facing, before the lander's own motion.
void LanderShotVelocityOf(int facing, int factor, int32_t* vx, int32_t* vy);
int LanderShotWait(bool pcStyle, bool improvedShot);

// One creature kind of the table, decoded.
struct CreatureTraits {
    uint8_t behaviour;   // 0 and 3 approach, 1 flees, 2 ignores
    uint8_t awareness;   // percent chance per decision to notice
    uint8_t speedClass;  // 0 immobile
    uint8_t attack;      // chance in 128 per contact frame
    uint8_t hitPoints;
    uint8_t bioValue;    // 0: shots do not hurt it
};
// `difficulty` 2 makes kind 23 tougher, 1 makes kind 25 milder.
CreatureTraits CreatureTraitsOf(int kind, int difficulty);
// Units per frame of a speed class at factor 0.
int CreatureSpeed(int speedClass);

// One hit against the lander.
struct LanderHitResult {
    int crew;
    bool shielded;  // the hit was turned away
    int hitFlash;
    int8_t sound;
};
// `roll` is a random value; shielded hits pass when roll mod 100 > 94.
// godMode above 1 turns every hit that gets through into a shielded one.
LanderHitResult LanderHit(int crew, int kind, uint32_t shieldMask, int godMode, uint32_t roll);

// The scatter list of the lander's mineral pickups. Entries past its size are
// not recorded (their minerals are lost with the lander, not scattered).
struct ScatterList {
    uint8_t count;
    uint8_t elements[SCATTER_ENTRIES];
    uint16_t amounts[SCATTER_ENTRIES];
};
bool AddScatterEntry(ScatterList* list, uint8_t element, uint16_t amount);
// The node number of the j-th scattered lump when the world has n mineral
// nodes; -1 past the last of the 32 node slots, where no node can be made
// (a number there would stand for a node the world already has).
int ScatterNodeNumber(int nodeCount, int j);
// The amount a lump leaves, 25..75 percent of the entry; 0 when it leaves
// nothing. `roll` chooses the percentage.
int ScatterAmount(uint16_t entryAmount, uint32_t roll);
// Picture size of a lump of `amount`: 1, 2 or 3.
int ScatterSize(int amount);

// The lander's holds during one excursion.
struct LanderHolds {
    uint16_t mineralLoad;
    uint16_t mineralCapacity;
    uint16_t bioLoad;
    uint16_t bioCapacity;
    uint16_t categoryLoads[LANDER_CARGO_CATEGORIES];
    ScatterList scatter;
};

struct PickupResult {
    int take;        // units taken into the hold
    bool usedUp;     // the node is finished and goes to its take slot
    int remainder;   // what the node keeps when it stays
    int8_t sound;
};
// A mineral node of `amount` units of `element` (category `category`).
PickupResult PickUpMineral(LanderHolds* holds, uint8_t element, uint8_t category, int amount, bool partialPickup);
// A creature's canister of `bio` units.
PickupResult PickUpBio(LanderHolds* holds, int bio, bool partialPickup);

// Picture step of a mineral node of `amount` units: shrinks below 23 and 16.
int MineralSizeStep(int amount);
