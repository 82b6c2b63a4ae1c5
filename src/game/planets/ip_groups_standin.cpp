/*
 * Three hooks that ignore the visit they get and return 1.
 */
#include "game/planets/ip_groups_standin.h"

int SetUpDefaultGroups(SystemVisit*) { return 1; }
int RestoreDefaultGroups(SystemVisit*) { return 1; }
int SaveDefaultGroups(SystemVisit*) { return 1; }
