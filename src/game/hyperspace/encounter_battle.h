// The battle of a meeting: the battle-planet choice, the two battle sides
// filled from the escort fleet and the alien group, the battle itself and
// its aftermath (losses, the victory tally, body count and slaughter mode).
#pragma once

#include <cstdint>

struct StarShip;

// Race index of the group being fought; 0xFFFF when none.
extern uint16_t EncounterRace;

void BuildBattleSide(int side);
bool IsFleetEndless(int side);
// Writes a ship's crew back into its fleet entry: the escort in the bay
// the ship's fleet index names (side 0), or the alien ship at that place
// of the group (side 1). Nothing happens for a ship without an entry.
void StoreBattleShipCrew(StarShip* ship);
void RunEncounterBattle(void);
void EndEncounter(void);
// The strength a race keeps in slaughter mode after `destroyed` of its ships
// died: unchanged for endless fleets and the races slaughter mode spares;
// the race dies at 0.
void ApplySlaughterLoss(uint16_t race, unsigned destroyed);
// The salvage value of one destroyed ship of the race.
uint16_t TallyShipValue(uint16_t race);
