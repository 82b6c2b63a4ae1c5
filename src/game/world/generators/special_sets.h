// The generator sets of the special systems, and the table that gives each
// plot its set.
#pragma once

#include <cstdint>

#include "game/world/system_visit.h"

extern const SystemGeneratorSet RindakGeneratorSet;
extern const SystemGeneratorSet GanzGeneratorSet;
extern const SystemGeneratorSet ColonyGeneratorSet;
extern const SystemGeneratorSet KessikGeneratorSet;
extern const SystemGeneratorSet FenlimbopGeneratorSet;
extern const SystemGeneratorSet FenlimbopScoutGeneratorSet;
extern const SystemGeneratorSet ZibbitGeneratorSet;
extern const SystemGeneratorSet VyllixGeneratorSet;
extern const SystemGeneratorSet LyssaneGeneratorSet;
extern const SystemGeneratorSet QuolvaneseGeneratorSet;
extern const SystemGeneratorSet OmberluxGeneratorSet;
extern const SystemGeneratorSet HarnaskGeneratorSet;
extern const SystemGeneratorSet DravviGeneratorSet;
extern const SystemGeneratorSet NuvariGeneratorSet;
extern const SystemGeneratorSet CorvathGeneratorSet;
extern const SystemGeneratorSet GostraneGeneratorSet;
extern const SystemGeneratorSet TessarineGeneratorSet;
extern const SystemGeneratorSet PlatformGeneratorSet;

// The platform's guards: the race of its first twelve groups, of the last
// four, and of the talk at the platform, by "TEMU_RAK_FRENZY" and the
// extended game.
uint16_t PlatformMainRace(void);
uint16_t PlatformSecondRace(void);
uint16_t PlatformConversation(void);
// Gives the first sixteen interplanetary groups their places on the guard
// ring around the planet at the flagship-unit location, all keeping to it.
void PlaceGuardRing(uint32_t planetLocation, uint8_t specialPlanet);
// The flagship's location pushed out to 3000 units from the planet, on the
// line from the planet through its old place.
uint32_t PushedAwayFrom(uint32_t planetLocation, uint32_t flagshipLocation);
// The planet of a XANDREL or TEMU-RAK base: the first with at most one
// moon (given moons when it has none), else the outermost; a star without
// planets is given one. Sets the special planet and moon and returns it.
uint8_t ChooseBasePlanet(SystemVisit* v);

// The fuel after the hypnotised flight of `distance` to the XANDREL: less
// the flight and 50, unless fuel is infinite; below 500 it becomes 500,
// 600, 700, 800 or 900 by the random value.
uint32_t FuelAfterHypnosis(uint32_t fuel, uint32_t distance, bool infiniteFuel, uint32_t random);

// The hypnotised captain's flagship wakes in hyperspace at the place of the
// ZIBBIT fleet, a forced XANDREL encounter at the head of the encounter
// queue, fifteen days later, the flight's fuel spent (the fade before and
// the title after are the caller's).
void CarryHypnotisedFlagshipOff(void);

// Fills the table of special generator sets by plot id.
void RegisterSpecialGeneratorSets(void);
