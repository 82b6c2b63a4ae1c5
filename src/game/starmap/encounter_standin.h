// Stand-in for the encounters around a conversation until they exist: no
// battle side is built, the alert always chooses to talk, no battle is
// fought, and encounters hold no ships.
#pragma once

#include <cstdint>

void BuildBattleSide(int side);
// Nonzero to fight.
int RunEncounterAlert(void);
void RunEncounterBattle(void);
void EndEncounter(void);
// Puts the ships of the first encounter into the NPC ship queue.
void LoadEncounterShips(void);
// Writes the NPC ship queue back to the first encounter (battle: a battle
// was fought).
void StoreEncounterSurvivors(bool battle);
