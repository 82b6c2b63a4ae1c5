// The ships of the group the flagship met in hyperspace, moved into the NPC
// ship queue for the conversation and its battle, and back into the group.
#pragma once

// Puts the ships of the first encounter into the NPC ship queue.
void LoadEncounterShips(void);
// Writes the NPC ship queue back to the first encounter, which is then met:
// it comes back after a while, or, when there was no battle, leaves for good.
void StoreEncounterSurvivors(bool battle);
