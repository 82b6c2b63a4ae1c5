// Plugs hyperspace flight and the encounter bookkeeping into the battle
// engine's hooks and services.
#pragma once

void InstallStarmapServices(void);
