// Alien battle groups inside a star system: the race-wide orders given to
// the groups, the words the encounters and conversations leave for them,
// and the three group slots of an ordinary system's generator set.
#pragma once

#include <cstdint>

#include "game/world/system_place.h"  // g_encounterGroup
#include "game/world/battle_groups.h"  // g_lastEncounterRace

struct SystemVisit;

constexpr unsigned NUM_IP_RACES = 27;

extern uint8_t g_groupOrder;  // GOSTRANE groups: 0 none, 1 leave, 2 pursue

constexpr uint8_t GROUP_ORDER_PURSUE = 0;
constexpr uint8_t GROUP_ORDER_RETURN = 255;
constexpr uint8_t GROUP_ORDER_LEAVE = 1;

// Gives every group of the race the order: 0 pursue, 255 return, any other
// value leave.
void SetGroupsTask(uint16_t race, uint8_t order);
// Flagship units per frame of a group of the race (its shuffled species'
// speed with the ship seed on); 0 for a race index out of range.
uint16_t IpGroupSpeed(unsigned race);

int SetUpDefaultGroups(SystemVisit* v);
int RestoreDefaultGroups(SystemVisit* v);
int SaveDefaultGroups(SystemVisit* v);
