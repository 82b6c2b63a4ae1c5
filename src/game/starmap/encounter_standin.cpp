/*
 * Every body is empty except RunEncounterAlert, whose 0 means no fight.
 */
#include "game/starmap/encounter_standin.h"

void BuildBattleSide(int) {}
int RunEncounterAlert(void) { return 0; }
void RunEncounterBattle(void) {}
void EndEncounter(void) {}
void LoadEncounterShips(void) {}
void StoreEncounterSurvivors(bool) {}
