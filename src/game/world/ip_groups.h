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

// The races the flagship parted from in peace, and the view where they
// parted (0 the outer system, else planet number + 1). A meeting sends the
// race's groups back to their planets, where they go on flying their
// circles; after a talk that ends in peace none of them starts a meeting
// with the flagship until it has left that view, so a flagship that stays
// where it was met is not met again and again. A fight sends the race
// after the flagship instead (g_lastEncounterRace) and ends its parting.
// Kept in memory only: a loaded game and a system entered anew have none.
void NotePeacefulParting(unsigned race, uint8_t view);
void ForgetPeacefulParting(unsigned race);
void ForgetPeacefulPartings(void);
// The flagship is in `view`: partings of any other view are forgotten.
void KeepPeacefulPartingsIn(uint8_t view);
// Whether the groups of the race leave the flagship alone in this view.
bool PartedInPeace(unsigned race);

// Gives every group of the race the order: 0 pursue, 255 return, any other
// value leave.
void SetGroupsTask(uint16_t race, uint8_t order);
// Flagship units per frame of a group of the race (its shuffled species'
// speed with the ship seed on); 0 for a race index out of range.
uint16_t IpGroupSpeed(unsigned race);

int SetUpDefaultGroups(SystemVisit* v);
int RestoreDefaultGroups(SystemVisit* v);
int SaveDefaultGroups(SystemVisit* v);
