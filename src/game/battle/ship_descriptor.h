// Ship descriptors: one species' ship (costs, crew and energy, the
// characteristics that drive flight and weapons, resource keys and loaded
// images and sounds, computer-pilot values and the species callbacks), and
// the master ship list of the 25 fleet species.
#pragma once

#include <cstdint>

#include "game/state/link_queue.h"

struct Element;
struct EvaluationRecord;
struct Frame;
struct StringEntry;
struct SoundBank;
struct ShipDescriptor;
struct AudioSample;
using MusicHandle = AudioSample*;

// Species numbers (index of the code resource keys); 0 is no species.
enum SpeciesId : uint32_t {
    SPECIES_NONE = 0,
    SPECIES_QUENDEL = 1,
    SPECIES_VYLLIX = 2,
    SPECIES_EARTHLING = 3,
    SPECIES_PLIM = 4,
    SPECIES_DRAVVI = 5,
    SPECIES_RINDAK = 6,
    SPECIES_KESSIK = 7,
    SPECIES_NUVARI = 8,
    SPECIES_BROGMASH = 9,
    SPECIES_HOLLEK = 10,
    SPECIES_GANZ = 11,
    SPECIES_CORVATH = 12,
    SPECIES_SORVANE = 13,
    SPECIES_HARNASK = 14,
    SPECIES_GOSTRANE = 15,
    SPECIES_WEZZET = 16,
    SPECIES_OMBERLUX = 17,
    SPECIES_ZIBBIT = 18,
    SPECIES_XANDREL = 19,
    SPECIES_FENLIMBOP = 20,
    SPECIES_LYSSANE = 21,
    SPECIES_TEMURAK = 22,
    SPECIES_TESSARINE = 23,
    SPECIES_BORTAXI = 24,
    SPECIES_KLIPTAK = 25,
    SPECIES_FLAGSHIP = 26,
    SPECIES_VALDECOR = 27,
    SPECIES_DRONE = 28,
};
constexpr uint32_t LAST_SPECIES = 28;
constexpr uint32_t FLEET_SPECIES_COUNT = 25;
// The species' resource words ("ship.<word>.code"), indexed by species.
extern const char* const SpeciesWords[LAST_SPECIES + 1];

// shipFlags bits.
enum : uint16_t {
    SHIPF_SEEKING_WEAPON = 0x0004,
    SHIPF_SEEKING_SPECIAL = 0x0008,
    SHIPF_POINT_DEFENSE = 0x0010,
    SHIPF_IMMEDIATE_WEAPON = 0x0020,
    SHIPF_CREW_IMMUNE = 0x0040,
    SHIPF_FIRES_FORE = 0x0080,
    SHIPF_FIRES_RIGHT = 0x0100,
    SHIPF_FIRES_AFT = 0x0200,
    SHIPF_FIRES_LEFT = 0x0400,
    SHIPF_DONT_CHASE = 0x1000,
    SHIPF_CREW_UNLIMITED = 0x2000,
};

constexpr int MAX_WEAPON_ELEMENTS = 9;

using ShipIntelligenceFun = void (*)(Element* ship, EvaluationRecord* records, int count);
using ShipUninitFun = void (*)(ShipDescriptor* descriptor);
using ShipElementFun = void (*)(Element* ship);
using ShipInitWeaponFun = int (*)(Element* ship, Element* out[MAX_WEAPON_ELEMENTS]);

struct ShipDescriptor {
    const char* shipClass;
    uint16_t shipFlags;
    uint16_t cost;
    uint16_t crew;
    uint16_t maxCrew;
    uint8_t energy;
    uint8_t maxEnergy;
    const char* raceStringsKey;
    const char* iconsKey;
    const char* meleeIconsKey;
    StringEntry* raceStrings;  // entry 0; entry 2 is the species name
    Frame* icons;
    Frame* meleeIcons;
    uint16_t fleetStrength;
    int16_t homeX, homeY;
    uint16_t maxThrust;
    uint16_t thrustIncrement;
    int8_t energyRegeneration;
    uint8_t weaponEnergyCost;
    uint8_t specialEnergyCost;
    uint8_t energyWait;
    uint8_t turnWait;
    uint8_t thrustWait;
    uint8_t weaponWait;
    uint8_t specialWait;
    uint8_t shipMass;
    const char* shipGraphicsKeys[3];
    const char* weaponGraphicsKeys[3];
    const char* specialGraphicsKeys[3];
    const char* captainGraphicsKey;
    Frame* captainBackground;
    Frame* captainTurnFrame;
    Frame* captainThrustFrame;
    Frame* captainWeaponFrame;
    Frame* captainSpecialFrame;
    uint8_t captainAnimation[5];
    const char* dittyKey;
    const char* soundsKey;
    Frame* shipFrames[3];
    Frame* weaponFrames[3];
    Frame* specialFrames[3];
    MusicHandle* ditty;
    SoundBank* sounds;     // entry 0 the weapon sound, entry 1 the special sound
    uint16_t maneuverability;
    uint16_t weaponRange;
    ShipIntelligenceFun intelligence;
    ShipUninitFun uninit;
    ShipElementFun preprocess;
    ShipElementFun postprocess;
    ShipInitWeaponFun initWeapon;
    void* privateData;
    void* codeHandle;  // this descriptor's own allocation
};

// One entry of the master ship list.
struct MasterShip {
    QueueLink link;
    uint32_t speciesId;
    const char* shipClass;
    uint16_t shipFlags;
    uint16_t cost;
    uint16_t crew;
    uint16_t maxCrew;
    uint8_t energy;
    uint8_t maxEnergy;
    const char* raceStringsKey;
    const char* iconsKey;
    const char* meleeIconsKey;
    StringEntry* raceStrings;  // owned
    Frame* icons;              // owned
    Frame* meleeIcons;         // owned
    uint16_t fleetStrength;
    int16_t homeX, homeY;
};

using ShipModuleInit = ShipDescriptor* (*)(void);
constexpr unsigned SHIP_MODULE_COUNT = 28;
// Indexed by SHIP code 0..27; an empty slot is a species not built yet.
extern const ShipModuleInit ShipModuleInitTable[SHIP_MODULE_COUNT];

extern LinkQueue g_masterShipList;
extern int32_t g_masterShipSeed;

bool InstallShipResType(void);
ShipDescriptor* LoadCodeResource(const char* key);
ShipDescriptor* CaptureCodeRes(ShipDescriptor* descriptor, void* ignored, ShipDescriptor** out);
ShipDescriptor* LoadShip(uint32_t speciesId, int loadBattleData);
void FreeShip(ShipDescriptor* descriptor, int freeNames, int freeBattleData);
uint32_t MapShipShuffle(uint32_t speciesId, int reverse);
void BuildShipShuffle(uint8_t permutation[25], uint32_t seed);
extern const uint8_t ShipShuffleSpecies[25];

int LoadMasterShipList(void (*yield)(void));
void FreeMasterShipList(void);
void ReloadMasterShipListIfSeedChanged(void (*yield)(void));
MasterShip* FindMasterShip(uint32_t speciesId);
int MasterShipIndex(uint32_t speciesId);
// The species of the first entry whose class word is `shipClass`; 0xFFFF when
// none.
uint16_t MasterShipSpeciesByClass(const char* shipClass);
uint16_t MasterShipCost(int position);
Frame* MasterShipIcons(int position);
Frame* MasterShipMeleeIcons(int position);
