// The home star system: nine planets of fixed types, radii and moons with
// their own names and physical data, the home starbase as a moon of the
// third planet, a captive on the ninth and the abandoned moon base.
#pragma once

#include "game/world/system_visit.h"

extern const SystemGeneratorSet SolGeneratorSet;

// After a lander excursion: when the captive on the ninth planet was found
// ("FOUND_PLUTO_KESSIK" 1), his ship (one KESSIK ship, crew 1, captain name
// 21) starts an encounter at once, the system's groups stored and the orbit
// place saved. True when it started.
bool StartCastawayEncounter(void);
