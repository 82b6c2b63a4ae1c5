// Stand-in for the ship groups inside solar systems until they exist: no
// group is set up, restored or saved, and none flies.
#pragma once

struct SystemVisit;

int SetUpDefaultGroups(SystemVisit* v);
int RestoreDefaultGroups(SystemVisit* v);
int SaveDefaultGroups(SystemVisit* v);
